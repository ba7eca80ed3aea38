#!/usr/bin/env bash
# Fuzzes the list-file reader with libFuzzer for a bounded time (default 60 s).
#   bash tools/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
if ! command -v clang++ >/dev/null || ! dpkg-query -W libclang-rt-14-dev >/dev/null 2>&1; then
    [ "$(id -u)" -eq 0 ] || { echo "needs clang and libclang-rt-14-dev" >&2; exit 1; }
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang libclang-rt-14-dev >/dev/null
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DFASC_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_namelist
corpus=build-fuzz/corpus-namelist
mkdir -p "$corpus"
printf 'Alfa\r\nBeta\r\n' >"$corpus/crlf"
printf 'a\nb\r\rc\n\rd' >"$corpus/mixed"
printf '\xef\xbb\xbfuno\r\ndue\0tre' >"$corpus/bom-zero"
build-fuzz/tests/fuzz/fuzz_namelist -max_total_time="${1:-60}" -max_len=4096 "$corpus"
