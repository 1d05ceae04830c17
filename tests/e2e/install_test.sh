#!/usr/bin/env bash
# Installs the build into a scratch prefix and converts the bundled sample with
# the installed program, reached through its link in bin/: the program must
# find librendix.so, the interpreter program, the fonts and help.html beside
# itself.
set -euo pipefail
build=$1
sample=$2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
cmake --install "$build" --prefix "$dest/usr" >/dev/null
folder=$(dirname "$(readlink -f "$dest/usr/bin/morapixcli")")
for f in librendix.so morapix-interpreter help.html fonts/NimbusMono-Regular.ttf; do
  [ -e "$folder/$f" ] || { echo "missing beside the program: $f" >&2; exit 1; }
done
"$dest/usr/bin/morapixcli" -i "$sample" -o "$dest/out" -t png -x 72 -y 72 -g off
[ "$(ls "$dest/out")" = "$(printf 'sample_0001.png\nsample_0002.png\nsample_0003.png\nsample_0004.png')" ] || {
  echo "unexpected output: $(ls "$dest/out")" >&2
  exit 1
}
