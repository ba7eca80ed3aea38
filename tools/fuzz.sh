#!/usr/bin/env bash
# Fuzzes the list-file reader, then the readers of the files' text (RTF, the office documents'
# XML), with libFuzzer, each for a bounded time (default 60 s).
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
cmake --build build-fuzz -j"$(nproc)" --target fuzz_namelist fuzz_contenttext
corpus=build-fuzz/corpus-namelist
mkdir -p "$corpus"
printf 'Alfa\r\nBeta\r\n' >"$corpus/crlf"
printf 'a\nb\r\rc\n\rd' >"$corpus/mixed"
printf '\xef\xbb\xbfuno\r\ndue\0tre' >"$corpus/bom-zero"
build-fuzz/tests/fuzz/fuzz_namelist -max_total_time="${1:-60}" -max_len=4096 "$corpus"

corpus=build-fuzz/corpus-contenttext
mkdir -p "$corpus"
printf '\x00{\\fonttbl{\\f0 Arial;}}{\\*\\gen x}caff\\\x27e8 \\u8364? \\uc2\\u-3937??\\par }' >"$corpus/rtf"
printf '\x01<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:p><w:r><w:t>mort</w:t></w:r><w:r><w:tab/><w:t>gage</w:t></w:r></w:p></w:document>' >"$corpus/docx"
printf '\x04<o xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><text:p>a<text:s/>b<text:span>c</text:span></text:p></o>' >"$corpus/odf"
build-fuzz/tests/fuzz/fuzz_contenttext -max_total_time="${1:-60}" -max_len=4096 "$corpus"
