#!/usr/bin/env bash
# Builds the BMP reader's libFuzzer target with clang (sanitizers on) in
# build-fuzz/ and runs it for SECONDS (default 180) on a seed corpus of page
# images made by rendix_encode. Not part of CI.
set -euo pipefail
cd "$(dirname "$0")/../.."
FUZZ_SECONDS=${SECONDS_TO_RUN:-180}
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
command -v clang++ >/dev/null || { echo "clang++ is needed (Debian package clang)" >&2; exit 1; }
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g"
cmake -S . -B "$BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DPIXMORA_BUILD_FUZZERS=ON -DPIXMORA_BUILD_TESTS=OFF -DPIXMORA_BUILD_DESKTOP=OFF >/dev/null
cmake --build "$BUILD" --target bmp_reader_fuzzer rendix_encode -j "$(nproc)"
corpus="$BUILD/bmp-corpus"
mkdir -p "$corpus"
"$BUILD/bin/rendix_encode" page "$corpus/seed-page.bmp" 31 17 300
"$BUILD/bin/rendix_encode" page "$corpus/seed-row.bmp" 5 1 96
ASAN_OPTIONS=detect_leaks=1 "$BUILD/bin/bmp_reader_fuzzer" "$corpus" \
  -max_total_time="$FUZZ_SECONDS" -max_len=4096 -print_final_stats=1
