#!/usr/bin/env bash
# Builds the program and starts it. Its catalogue and language files are kept beside the
# executable (build/app/); the name lists in the current directory.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/build.sh"
exec "$root/build/app/Fascicolario"
