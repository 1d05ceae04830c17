#!/usr/bin/env bash
# Installs the build under a prefix holding a blank and a '$' and checks what the
# desktop finds there: a valid desktop entry whose Exec names the installed
# program and that claims no file types, the icon in every size, the PCL XL
# file type, help.html beside the program.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/pix mora \$1/usr"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "$*" >&2; exit 1; }
entry="$prefix/share/applications/pixmora-converter.desktop"
[ -f "$entry" ] || fail "no desktop entry at $entry"

report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"

value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Name)" = "Pixmora Converter" ] || fail "Name: $(value Name)"
[ "$(value Type)" = "Application" ] || fail "Type: $(value Type)"
# The program opens no file it is handed, so the entry offers to open none.
grep -q '^MimeType=' "$entry" && fail "MimeType promises files the program cannot open: $(value MimeType)"
grep -q '^Exec=.*%[fFuU]' "$entry" && fail "Exec takes files the program cannot open: $(value Exec)"

# Exec read the way a desktop reads it: string escapes first, then the quoting.
program=$(python3 - "$(value Exec)" <<'PY'
import sys
value = sys.argv[1]
# The string escapes of a desktop entry value.
unescaped, i = "", 0
while i < len(value):
    if value[i] == "\\" and i + 1 < len(value):
        unescaped += {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(value[i + 1], "\\" + value[i + 1])
        i += 2
    else:
        unescaped += value[i]
        i += 1
# The first argument: when quoted, a backslash escapes '"', '`', '$' and a backslash.
if unescaped.startswith('"'):
    arg, i = "", 1
    while unescaped[i] != '"':
        if unescaped[i] == "\\" and unescaped[i + 1] in '"`$\\':
            i += 1
        arg += unescaped[i]
        i += 1
else:
    arg = unescaped.split(" ")[0]
print(arg)
PY
)
[ "$program" = "$prefix/bin/morapix" ] || fail "Exec names '$program', not '$prefix/bin/morapix'"
[ -x "$program" ] || fail "Exec's program is not there: $program"
[ -f "$(dirname "$(readlink -f "$program")")/help.html" ] || fail "no help.html beside the program"

icon=$(value Icon)
for size in 16 32 48 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || fail "no icon $png"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not ${size}x${size}"
done

# The file type is a valid shared-mime-info package that claims both extensions.
update-mime-database "$prefix/share/mime" || fail "update-mime-database refused the package"
for ext in pxl px3; do
  grep -q "application/vnd.hp-pclxl:\*\.$ext\$" "$prefix/share/mime/globs2" || fail "*.$ext is not PCL XL"
done
