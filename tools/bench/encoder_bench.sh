#!/usr/bin/env bash
# Times librendix against ImageMagick's convert on one 300 dpi Letter page
# (2550 x 3300, 24-bit BMP): wall time (best of RUNS) and peak resident
# memory, from /usr/bin/time -v.
#   tools/bench/encoder_bench.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${1:-build}
RUNS=${RUNS:-3}
ENCODE="$BUILD_DIR/bin/rendix_encode"
CONVERT=/usr/bin/convert
[ -x "$ENCODE" ] || { echo "build rendix_encode first ($ENCODE)" >&2; exit 1; }
[ -x "$CONVERT" ] || { echo "ImageMagick's $CONVERT is missing" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
page="$work/page.bmp"
"$ENCODE" page "$page" 2550 3300 300
raster_mib=$(awk 'BEGIN { printf "%.1f", 2550 * 3300 * 3 / 1048576 }')

# measure OUT_FILE COMMAND...: prints "seconds peak_kib" (best time, its peak)
measure() {
  local best="" peak=""
  for _ in $(seq "$RUNS"); do
    /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>&1
    local t m
    t=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$work/time.txt")
    m=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; peak=$m; fi
  done
  echo "$best $peak"
}

printf '300 dpi Letter page, 2550 x 3300, raster %s MiB; best of %s runs\n\n' "$raster_mib" "$RUNS"
printf '| output | rendix s | convert s | speed-up | rendix peak MiB | convert peak MiB | rendix peak / raster |\n'
printf '|---|---|---|---|---|---|---|\n'
run_case() {
  local name=$1 ext=$2 rendix_opts=$3 convert_opts=$4
  # shellcheck disable=SC2086
  read -r rt rm < <(measure "$ENCODE" encode "$work/r.$ext" "$page" $rendix_opts)
  # shellcheck disable=SC2086
  read -r ct cm < <(measure "$CONVERT" "$page" $convert_opts "$work/c.$ext")
  awk -v n="$name" -v rt="$rt" -v ct="$ct" -v rm="$rm" -v cm="$cm" -v r="$raster_mib" 'BEGIN {
    printf "| %s | %.2f | %.2f | %.1fx | %.1f | %.1f | %.2f |\n", n, rt, ct, ct / (rt > 0 ? rt : 0.01), rm / 1024, cm / 1024, rm / 1024 / r }'
}
run_case "PNG 24-bit"        png "5=5"                 ""
run_case "JPEG q75"          jpg "5=4 9=75"            "-quality 75"
run_case "TIFF LZW 24-bit"   tif "5=7 10=1"            "-compress LZW"
run_case "TIFF G4 (1-bit)"   tif "5=7 10=5 6=1"        "-monochrome -compress Group4"
run_case "GIF 256 colours"   gif "5=6 6=8"             ""

# Multi-page TIFF: pages are converted and written one at a time, so peak
# memory stays that of one page however many pages the file holds.
pages=()
for _ in $(seq 30); do pages+=("$page"); done
read -r mt mm < <(measure "$ENCODE" encode "$work/multi.tif" "${pages[@]}" 5=7 10=1 11=1)
awk -v t="$mt" -v m="$mm" -v r="$raster_mib" 'BEGIN {
  printf "\nMulti-page TIFF LZW, 30 pages: rendix %.2f s, peak %.1f MiB (%.2f x one page raster)\n", t, m / 1024, m / 1024 / r }'

# The same pages appended one at a time (rendixAppendImage), as a converter
# does while the interpreter renders the next pages: each page is written
# during its call, and the time per page should match the run above.
read -r at am < <(measure "$ENCODE" append "$work/appended.tif" "${pages[@]}" 10=1)
awk -v t="$at" -v m="$am" -v r="$raster_mib" 'BEGIN {
  printf "Multi-page TIFF LZW, 30 pages appended: rendix %.2f s, peak %.1f MiB (%.2f x one page raster)\n", t, m / 1024, m / 1024 / r }'
