#!/usr/bin/env bash
# Configures and builds into build/ (after installing what is missing): the targets named, or
# everything (the program, the tests and the benchmark).
#   bash tools/build.sh [TARGET ...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build build -j"$(nproc)" "${targets[@]}"
