#!/usr/bin/env bash
# Builds everything: Debian packages when missing, GhostPCL (cached outside the
# clone), the resident fonts, the libraries and programs. BUILD_DIR picks the
# build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

tools/install-deps.sh

cmake_args=()
if [ -x third_party/ghostpcl/build.sh ]; then
  ghostpcl_prefix=$(third_party/ghostpcl/build.sh | tail -n 1)
  cmake_args+=("-DGHOSTPCL_ROOT=${ghostpcl_prefix}")
fi

cmake -S . -B "$BUILD_DIR" "${cmake_args[@]}" "$@" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
