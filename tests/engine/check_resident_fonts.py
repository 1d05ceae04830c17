#!/usr/bin/python3
"""Checks each resident font file against the interpreter's font table.

For every entry of the table (pcl/pl/plftable.c) the font file named after its
URW name must exist, and the face it was made from must have the entry's
weight and slant as the face itself records them (OS/2 weight class and
italic bit). Faces that exist in one style only (script, symbol, dingbats)
are checked for existence alone.

Usage: check_resident_fonts.py PLFTABLE_C FONT_DIR
"""
import os
import re
import sys

from fontTools.ttLib import TTFont

ONE_STYLE_ONLY = ("C093", "Mauritius", "Z003", "Symbols", "StandardSymbolsPS", "URWDings", "D050000L")


def table_entries(path):
    """(URW name, typeface, bold, italic) for each entry, from its style and
    stroke-weight fields."""
    text = open(path, encoding="latin-1").read()
    pattern = (r'\{\s*"[^"]*"\s*,\s*"[^"]*"\s*,\s*"([^"]+)"\s*\}\s*,'   # the three names
               r'\s*\{[^{}]*\}\s*,'                                       # the 16-character name
               r'\s*\{[^{}]*\{[^{}]*\}\s*,\s*[^,]*,\s*(\w+)\s*,\s*(\w+)\s*,\s*(\d+)')  # ..., style, weight, typeface
    for urw, style, weight, typeface in re.findall(pattern, text):
        yield urw, int(typeface), weight in ("TWOBOLD", "BOLD", "EXBOLD"), "ITALIC" in style


def main(argv):
    table, fonts = argv[1:3]
    entries = list(table_entries(table))
    failures = []
    if len(entries) < 80:
        failures.append(f"only {len(entries)} entries read from {table}")
    for urw, typeface, bold, italic in entries:
        path = os.path.join(fonts, urw + ".ttf")
        if not os.path.exists(path):
            failures.append(f"{urw}: no font file")
            continue
        if urw.startswith(ONE_STYLE_ONLY):
            continue
        font = TTFont(path)
        is_bold = font["OS/2"].usWeightClass >= 600
        is_italic = bool(font["OS/2"].fsSelection & 1) or bool(font["head"].macStyle & 2)
        if (is_bold, is_italic) != (bold, italic):
            failures.append(f"{urw} (typeface {typeface}): the table says bold={bold} italic={italic}, "
                            f"the font is bold={is_bold} italic={is_italic}")
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(entries)} table entries checked", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
