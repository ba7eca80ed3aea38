#!/usr/bin/env bash
# Builds the program and starts it in its own folder (build/app/), where it keeps its catalogue
# and language files and, since it reads them from the folder it is started in, its name lists.
# Empty lists are made there when missing, so that a first start opens without an error; lists
# already there are left as they are.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/build.sh"
cd "$root/build/app"
for list in ctg dst; do
    [ -e "$list" ] || [ -L "$list" ] || : >"$list"
done
exec ./Fascicolario
