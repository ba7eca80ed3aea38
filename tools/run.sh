#!/usr/bin/env bash
# Builds the program and starts it in its own folder (build/app/), where it keeps its catalogue
# and language files and, since it reads them from the folder it is started in, its name lists.
# Empty lists are made there when missing, so that a first start opens without an error; lists
# already there are left as they are. Only the program is built: the tests and the benchmark are
# the test command's.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<'TEXT'
Fascicolario is a desktop program: it needs a desktop session to show its window, and here there
is none (neither DISPLAY nor WAYLAND_DISPLAY is set). Start this command from a terminal of the
desktop, or, to build everything and run every test without a desktop:

    bash tools/test.sh
TEXT
    exit 1
fi
bash "$root/tools/build.sh" Fascicolario
cd "$root/build/app"
for list in ctg dst; do
    [ -e "$list" ] || [ -L "$list" ] || : >"$list"
done
exec ./Fascicolario
