#!/usr/bin/env bash
# Builds everything and converts the bundled sample (a four-page PCL file made
# by tools/pclgen at build time) into PNG images, then says where they went.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

tools/build.sh

sample="$PWD/$BUILD_DIR/bin/sample/sample.pcl"
out="$PWD/$BUILD_DIR/sample-output"
mkdir -p "$out"
"$BUILD_DIR/bin/morapixcli" -i "$sample" -o "$out" -t png -w -g off
echo
echo "Converted $sample"
echo "The images are in $out:"
ls -1 "$out"
