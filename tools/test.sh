#!/usr/bin/env bash
# Builds everything and runs every test. Arguments go to cmake's configure step
# (tools/build.sh); BUILD_DIR picks the build folder; TEST_EXCLUDE is a ctest
# pattern of tests to leave out.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh "$@"
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)" ${TEST_EXCLUDE:+-E "$TEST_EXCLUDE"}
