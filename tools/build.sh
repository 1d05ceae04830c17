#!/usr/bin/env bash
# Builds everything: installs the Debian packages when missing, then configures
# and builds with CMake. The configure step builds GhostPCL and the resident
# fonts (cmake/GhostPCL.cmake, cached outside the clone; unchanged inputs make it
# instant). Arguments go to cmake's configure step; BUILD_DIR picks the build
# folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

tools/install-deps.sh

# GhostPCL comes from the configure step unless an argument names a prefix
# (this clears one a build folder may hold from an earlier configure).
cmake -S . -B "$BUILD_DIR" -DGHOSTPCL_ROOT= "$@" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
