#!/usr/bin/env bash
# Benchmark: our RunInterpreter (through build/bin/pclrender) against the plain
# gpcl6 of the same GhostPCL build, rendering the same multi-page document to
# bmp16m at 150 and 300 dpi. Prints the mean times and their ratio (goal <= 1.05).
# Usage: tools/bench/interpreter.sh [BUILD_DIR]   (after tools/build.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-${BUILD_DIR:-build}}
pclrender=$build/bin/pclrender
gpcl6=$(sed -n 's/^GHOSTPCL_GPCL6:INTERNAL=//p' "$build/CMakeCache.txt")
[ -x "$pclrender" ] && [ -x "$gpcl6" ] || { echo "build first: tools/build.sh" >&2; exit 1; }

# Pages go to memory where possible, so that disk writes do not drown the difference.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
# 20 pages: text in four typefaces, a filled rectangle and an HP-GL/2 plot each.
python3 - "$work/doc.pcl" <<'PY'
import sys
page = (b"\x1b(8U\x1b(s0p10h12v0s0b4099T\x1b*p150x300YCourier text line %d\r\n"
        b"\x1b(s1p24v0s3b4101T\x1b*p150x450YCG Times bold line\r\n"
        b"\x1b(s1p18v1s0b4148T\x1b*p150x600YUnivers italic line\r\n"
        b"\x1b(s1p14v0s0b16602T\x1b*p150x750YArial line\r\n"
        b"\x1b*p300x1000Y\x1b*c900a300b0P"
        b"\x1b%%0BIN;SP1;PU1000,6000;PD3000,6000,3000,8000,1000,8000,1000,6000;PU;\x1b%%0A\f")
doc = b"\x1bE" + b"".join(page % i for i in range(1, 21)) + b"\x1bE"
open(sys.argv[1], "wb").write(doc)
PY

run_args() { echo "-dNOPAUSE -sDEVICE=bmp16m -r$1 -sOutputFile=$work/out_%04d.bmp $work/doc.pcl"; }
mean() {  # mean wall time in seconds of: runs command...
  local runs=$1; shift
  local start end
  start=$(date +%s.%N)
  for _ in $(seq "$runs"); do "$@" >/dev/null 2>&1; done
  end=$(date +%s.%N)
  python3 -c "import sys; print((float(sys.argv[2]) - float(sys.argv[1])) / int(sys.argv[3]))" "$start" "$end" "$runs"
}

for dpi in 150 300; do
  args=$(run_args "$dpi")
  if command -v hyperfine >/dev/null; then
    hyperfine --warmup 1 --runs 10 --export-json "$work/h.json" \
      -n gpcl6 "env PCLFONTSOURCE=$build/bin/fonts/ $gpcl6 $args" \
      -n RunInterpreter "$pclrender $args" >&2
    read -r plain ours < <(python3 -c "import json,sys; r=json.load(open(sys.argv[1]))['results']; print(r[0]['mean'], r[1]['mean'])" "$work/h.json")
  else
    # shellcheck disable=SC2086
    plain=$(mean 10 env PCLFONTSOURCE="$build/bin/fonts/" "$gpcl6" $args)
    # shellcheck disable=SC2086
    ours=$(mean 10 "$pclrender" $args)
  fi
  python3 -c "import sys; d, p, o = sys.argv[1:]; print(f'{d} dpi: gpcl6 {float(p):.3f} s, RunInterpreter {float(o):.3f} s, ratio {float(o) / float(p):.3f}')" \
    "$dpi" "$plain" "$ours"
done
