#!/usr/bin/env bash
# Builds the interpreter entry's libFuzzer target with clang (address and
# undefined-behaviour sanitizers) in build-fuzz/ and runs it for SECONDS_TO_RUN
# (default 180) on seeds made by pclgen. The pages go to a 256 MiB tmpfs in a
# mount namespace of its own, so no input can fill a real disk. Not part of CI.
set -euo pipefail
cd "$(dirname "$0")/../.."
FUZZ_SECONDS=${SECONDS_TO_RUN:-180}
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
command -v clang++ >/dev/null || { echo "clang++ is needed (Debian package clang)" >&2; exit 1; }
ghostpcl_prefix=$(third_party/ghostpcl/build.sh | tail -n 1)
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g"
cmake -S . -B "$BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DGHOSTPCL_ROOT="$ghostpcl_prefix" \
  -DPIXMORA_BUILD_FUZZERS=ON -DPIXMORA_BUILD_TESTS=OFF -DPIXMORA_BUILD_DESKTOP=OFF >/dev/null
cmake --build "$BUILD" --target interpreter_fuzzer pclgen -j "$(nproc)"
corpus="$BUILD/interpreter-corpus"
mkdir -p "$corpus"
"$BUILD/bin/pclgen" "$corpus/seed-plain.pcl" --pages 2
"$BUILD/bin/pclgen" "$corpus/seed-pjl.pcl" --pages 1 --pjl
"$BUILD/bin/pclgen" "$corpus/seed-dense.pcl" --pages 1 --dense
scratch=$(mktemp -d)
trap 'rmdir "$scratch"' EXIT
unshare -rm sh -c 'mount -t tmpfs -o size=256m pixmora-fuzz "$1" && shift && exec "$@"' sh "$scratch" \
  env TMPDIR="$scratch" ASAN_OPTIONS=detect_leaks=0 "$BUILD/bin/interpreter_fuzzer" "$corpus" \
  -max_total_time="$FUZZ_SECONDS" -max_len=8192 -timeout=60 -rss_limit_mb=3072 -print_final_stats=1
