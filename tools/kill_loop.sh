#!/usr/bin/env bash
# Kills morapixcli at random moments while it converts, then checks what the
# stopped runs left: never a file under an output's name that holds nothing,
# no hidden partial file after a stop signal, and a following run that takes
# the first free names as if nothing had happened. Not part of the test suite
# (it takes minutes). Usage: tools/kill_loop.sh [ROUNDS] [BUILD_DIR]
set -uo pipefail
rounds=${1:-40}
build=${2:-build}
bin=$(cd "$(dirname "$0")/.." && pwd)/$build/bin
work=$(mktemp -d /tmp/pixmora-kill-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$bin/pclgen" "$work/doc.pcl" --pages 40 --dense >/dev/null || exit 2
failures=0
killed=0
fail() { echo "round $1: $2"; failures=$((failures + 1)); }

for round in $(seq 1 "$rounds"); do
    out="$work/out$round"
    mkdir -p "$out"
    signal=$([ $((RANDOM % 2)) -eq 0 ] && echo KILL || echo TERM)
    args=(-i "$work/doc.pcl" -o "$out" -g off)
    [ $((RANDOM % 2)) -eq 0 ] && args+=(-t TIF -m) || args+=(-t PNG)
    TMPDIR="$work" "$bin/morapixcli" "${args[@]}" 2>/dev/null &
    pid=$!
    sleep "0.$(printf '%03d' $((RANDOM % 1000)))"
    kill -s "$signal" "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ $? -gt 128 ] && killed=$((killed + 1))
    while IFS= read -r -d '' file; do
        fail "$round" "$signal left an empty output $(basename "$file")"
    done < <(find "$out" -maxdepth 1 -type f -empty ! -name '.*' -print0)
    if [ "$signal" = TERM ] && [ -n "$(find "$out" -maxdepth 1 -name '.*' -print -quit)" ]; then
        fail "$round" "TERM left hidden files: $(ls -A "$out" | grep '^\.' | tr '\n' ' ')"
    fi
    # The next run sweeps the dead run's claims and writes whole outputs.
    TMPDIR="$work" "$bin/morapixcli" "${args[@]}" 2>/dev/null || fail "$round" "the next run failed"
    [ -z "$(find "$out" -maxdepth 1 -name '.*.claim' -print -quit)" ] || fail "$round" "a claim outlived its run"
    [ -z "$(find "$out" -maxdepth 1 -type f -empty -print -quit)" ] || fail "$round" "an empty file after the next run"
done
echo "$rounds rounds, $killed stopped mid-run, $failures faults"
[ "$failures" -eq 0 ]
