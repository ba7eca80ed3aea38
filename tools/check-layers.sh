#!/usr/bin/env bash
# Fails when a source file includes across a line the code never crosses, or names a project
# header without its folder (which would hide where a dependency goes).
#   data/      never includes ui/ or the desktop seam (platform/Desktop.h, platform/QtDesktop.h)
#   platform/  never includes ui/ or data/
#   ui/info/   never includes ui/main/
#   i18n/      never includes ui/
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"
status=0
forbid() { # folder, pattern of included paths, what the rule says
    local hits
    hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($2)" "$1" \
        --include='*.cpp' --include='*.h' || true)
    if [ -n "$hits" ]; then
        echo "$3:"
        echo "$hits"
        status=1
    fi
}
forbid data 'ui/|platform/(Qt)?Desktop\.h' "data/ includes the window or the desktop seam"
forbid platform 'ui/|data/' "platform/ includes ui/ or data/"
forbid ui/info 'ui/main/' "ui/info/ includes ui/main/"
forbid i18n 'ui/' "i18n/ includes ui/"
unqualified=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+\.h"' \
    app data i18n platform ui tests bench --include='*.cpp' --include='*.h' || true)
if [ -n "$unqualified" ]; then
    echo "project headers named without their folder:"
    echo "$unqualified"
    status=1
fi
[ "$status" -eq 0 ] && echo "layers: no forbidden include"
exit "$status"
