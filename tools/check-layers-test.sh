#!/usr/bin/env bash
# Shows that tools/check-layers.sh catches each kind of crossing: a line is added to one file of
# a scratch copy of the sources, and the check must then fail, naming that file; without it, the
# check must pass.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for folder in app data i18n platform ui bench tests; do
    cp -r "$root/$folder" "$scratch/"
done
check() { bash "$root/tools/check-layers.sh" "$scratch"; }

if ! out=$(check); then
    echo "the scratch copy fails as it is:"
    echo "$out"
    exit 1
fi

status=0
# file of the copy | the line added to it
while IFS='|' read -r file line; do
    [ -n "$file" ] || continue
    cp "$scratch/$file" "$scratch/$file.orig"
    printf '%s\n' "$line" >>"$scratch/$file"
    if out=$(check); then
        echo "not caught: \"$line\" in $file"
        status=1
    elif ! grep -q "^$file:" <<<"$out"; then
        echo "caught, but not named: \"$line\" in $file:"
        echo "$out"
        status=1
    fi
    mv "$scratch/$file.orig" "$scratch/$file"
done <<'CASES'
ui/common/Widgets.cpp|#include "ui/main/Unit1.h"
data/RecordRules.cpp|#include "i18n/Messages.h"
platform/Fonts.cpp|# include <data/RecordStore.h>
platform/Fonts.cpp|#include"ui/common/Widgets.h"
data/RecordRules.cpp|#include "ui/main/Unit1.h"
data/RecordRules.cpp|  #  include "platform/Desktop.h"
data/RecordRules.cpp|#include <platform/QtDesktop.h>
i18n/Messages.cpp|#include "data/Fields.h"
i18n/Messages.cpp|#include "ui/common/Widgets.h"
ui/info/Infosw.cpp|#include "ui/main/Unit1.h"
ui/info/Infosw.cpp|#include "data/RecordStore.h"
bench/fasc_bench.cpp|#include "tests/Session.h"
ui/main/Unit1.cpp|#include "../../data/RecordStore.h"
ui/main/Unit1.cpp|#include "RecordStore.h"
CASES

# a source file in a folder the code map does not name
mkdir -p "$scratch/ui/view"
echo '#include "ui/main/Unit1.h"' >"$scratch/ui/view/Grid.cpp"
if check >/dev/null; then
    echo "not caught: a file in ui/view/, a folder the code map does not name"
    status=1
fi

[ "$status" -eq 0 ] && echo "layering check: every kind of crossing is caught"
exit "$status"
