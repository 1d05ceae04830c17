#!/usr/bin/python3
"""Generates GhostPCL's resident PCL fonts as TrueType files.

GhostPCL matches each file of its font folder against its resident font table
(pcl/pl/plftable.c) by PostScript name, the third name of each table entry.
Debian ships none of those files, so one TrueType file per distinct name is
converted here from the closest face of Debian's URW base35 fonts (CFF
OpenType): cubic outlines become TrueType quadratics through fontTools' cu2qu
pen. Two things GhostPCL needs:
  - the PostScript name sits at index 6 of the name table (it reads that
    record, it does not search for nameID 6);
  - symbol faces carry a cmap entry at U+F0xx for symbol code xx.

Usage: make_fonts.py PLFTABLE_C BASE35_DIR OUT_DIR
"""
import multiprocessing
import os
import re
import sys

from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._n_a_m_e import NameRecord

# base35 families: (bold, italic) -> file name without ".otf"
FAMILIES = {
    "mono": {(0, 0): "NimbusMonoPS-Regular", (1, 0): "NimbusMonoPS-Bold",
             (0, 1): "NimbusMonoPS-Italic", (1, 1): "NimbusMonoPS-BoldItalic"},
    "roman": {(0, 0): "NimbusRoman-Regular", (1, 0): "NimbusRoman-Bold",
              (0, 1): "NimbusRoman-Italic", (1, 1): "NimbusRoman-BoldItalic"},
    "sans": {(0, 0): "NimbusSans-Regular", (1, 0): "NimbusSans-Bold",
             (0, 1): "NimbusSans-Italic", (1, 1): "NimbusSans-BoldItalic"},
    "narrow": {(0, 0): "NimbusSansNarrow-Regular", (1, 0): "NimbusSansNarrow-Bold",
               (0, 1): "NimbusSansNarrow-Oblique", (1, 1): "NimbusSansNarrow-BoldOblique"},
    "palatino": {(0, 0): "P052-Roman", (1, 0): "P052-Bold",
                 (0, 1): "P052-Italic", (1, 1): "P052-BoldItalic"},
    "schoolbook": {(0, 0): "C059-Roman", (1, 0): "C059-Bold",
                   (0, 1): "C059-Italic", (1, 1): "C059-BdIta"},
    "gothic": {(0, 0): "URWGothic-Book", (1, 0): "URWGothic-Demi",
               (0, 1): "URWGothic-BookOblique", (1, 1): "URWGothic-DemiOblique"},
    "bookman": {(0, 0): "URWBookman-Light", (1, 0): "URWBookman-Demi",
                (0, 1): "URWBookman-LightItalic", (1, 1): "URWBookman-DemiItalic"},
    "script": {style: "Z003-MediumItalic" for style in [(0, 0), (1, 0), (0, 1), (1, 1)]},
    "symbol": {style: "StandardSymbolsPS" for style in [(0, 0), (1, 0), (0, 1), (1, 1)]},
    "dingbats": {style: "D050000L" for style in [(0, 0), (1, 0), (0, 1), (1, 1)]},
}

# URW name prefix -> base35 family; the longest matching prefix wins.
PREFIXES = {
    "NimbusMonoPS": "mono", "NimbusMono": "mono", "LetterGothic": "mono",
    "ArtLinePrinter": "mono",
    "NimbusRomanNo4": "roman", "NimbusRomanNo9": "roman", "NimbusRoman": "roman",
    "NimbusSansNo2": "sans", "NimbusSansNarrow": "narrow", "NimbusSans": "sans",
    "URWClassicSansCond": "narrow", "URWClassicSans": "sans", "URWClassico": "sans",
    "AntiqueOlive": "sans",
    "Garamond": "palatino", "P052": "palatino",
    "C011Condensed": "schoolbook", "C059": "schoolbook",
    "Algiers": "gothic", "URWGothic": "gothic", "URWBookman": "bookman",
    "C093": "script", "Mauritius": "script", "Z003": "script",
    "Symbols": "symbol", "StandardSymbolsPS": "symbol",
    "URWDings": "dingbats", "D050000L": "dingbats",
}
SYMBOL_FAMILIES = {"symbol", "dingbats"}


# Style and stroke-weight words of the table's entries.
ITALIC_STYLES = {"ITALIC", "CONDENSEDITALIC"}
BOLD_WEIGHTS = {"TWOBOLD", "BOLD", "EXBOLD"}  # demi and heavier


def resident_fonts(plftable_c):
    """(URW name, bold, italic) of every distinct URW name of the resident
    font table, in table order. Weight and slant are the table's own (its
    style and stroke-weight fields), never guessed from the name."""
    text = open(plftable_c, encoding="latin-1").read()
    entries = re.findall(
        r'\{\s*"[^"]*"\s*,\s*"[^"]*"\s*,\s*"([^"]*)"\s*\}.*?'
        r'\{[^{}]*\{[^{}]*\}\s*,\s*[^,]*,\s*(\w+)\s*,\s*(\w+)\s*,', text, re.S)
    fonts, seen = [], set()
    for urw, style, weight in entries:
        if urw and urw not in seen:
            seen.add(urw)
            fonts.append((urw, weight in BOLD_WEIGHTS, style in ITALIC_STYLES))
    return fonts


def source_face(urw_name, bold, italic):
    """(family key, base35 file name) of the closest face for a URW name."""
    prefix = max((p for p in PREFIXES if urw_name.startswith(p)), key=len, default=None)
    if prefix is None:
        raise SystemExit(f"no base35 face for resident font {urw_name}")
    family = PREFIXES[prefix]
    return family, FAMILIES[family][(int(bold), int(italic))]


def to_truetype(font):
    """Replaces the CFF outlines of font by TrueType quadratic outlines."""
    order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(None)
        glyph_set[name].draw(Cu2QuPen(pen, max_err=1.0, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()
    del font["CFF "]
    for tag in ("VORG",):
        if tag in font:
            del font[tag]
    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    font["maxp"].tableVersion = 0x00010000
    for field in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs",
                  "maxInstructionDefs", "maxStackElements", "maxSizeOfInstructions",
                  "maxComponentElements"):
        setattr(font["maxp"], field, 0)
    font["maxp"].maxZones = 1
    font["head"].glyphDataFormat = 0
    font["post"].formatType = 2.0
    font["post"].extraNames = []
    font["post"].mapping = {}
    font.sfntVersion = "\x00\x01\x00\x00"


def set_names(font, urw_name):
    """Name table with records 0..6 only, so that index 6 is the PostScript name."""
    family, _, style = urw_name.partition("-")
    style = style or "Regular"
    old = font["name"]
    copyright_text = old.getDebugName(0) or ""
    texts = [copyright_text, family, style, urw_name, f"{family} {style}",
             old.getDebugName(5) or "Version 1.0", urw_name]
    records = []
    for name_id, text in enumerate(texts):
        record = NameRecord()
        record.nameID, record.platformID, record.platEncID, record.langID = name_id, 3, 1, 0x409
        record.string = text
        records.append(record)
    old.names = records


def add_symbol_codes(font):
    """Adds U+F0xx for every symbol code xx the font maps."""
    codes = {code: glyph for code, glyph in font["cmap"].getBestCmap().items() if code < 0x100}
    for table in font["cmap"].tables:
        if table.isUnicode():
            for code, glyph in codes.items():
                table.cmap[0xF000 + code] = glyph


def convert(job):
    (urw_name, bold, italic), base35_dir, out_dir = job
    family, face = source_face(urw_name, bold, italic)
    font = TTFont(os.path.join(base35_dir, face + ".otf"))
    to_truetype(font)
    set_names(font, urw_name)
    if family in SYMBOL_FAMILIES:
        add_symbol_codes(font)
    target = os.path.join(out_dir, urw_name + ".ttf")
    font.save(target + ".tmp")
    os.replace(target + ".tmp", target)
    return urw_name, face


def main(argv):
    if len(argv) != 4:
        raise SystemExit(__doc__)
    plftable_c, base35_dir, out_dir = argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    fonts = resident_fonts(plftable_c)
    if len(fonts) != len(set(re.findall(r'"(\w+-?\w*)"\s*\}', open(plftable_c, encoding="latin-1").read()))):
        raise SystemExit("the resident font table did not read as expected")
    jobs = [(font, base35_dir, out_dir) for font in fonts]
    with multiprocessing.Pool() as pool:
        for urw_name, face in pool.imap_unordered(convert, jobs):
            print(f"{urw_name}.ttf <- {face}", file=sys.stderr)
    print(f"{len(jobs)} resident fonts in {out_dir}", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv)
