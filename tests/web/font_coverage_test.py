#!/usr/bin/env python3
"""Every glyph the screen can show, code page 437 as the program maps it, must be in the font
the page draws with: the web build's copy, or before the web build the Debian font it copies.

Usage: font_coverage_test.py <veloran_web_reference> <site folder>
"""
import os
import subprocess
import sys

SKIP = 77
SYSTEM_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"


def main():
    reference, site = sys.argv[1], sys.argv[2]
    try:
        from fontTools.ttLib import TTFont
    except ImportError:
        # Debian's python3-fonttools belongs to Debian's interpreter, which may not be first
        # on PATH.
        debian = "/usr/bin/python3"
        if os.path.exists(debian) and os.path.realpath(sys.executable) != os.path.realpath(debian):
            os.execv(debian, [debian, *sys.argv])
        print("fontTools missing (python3-fonttools): skipped")
        return SKIP
    font_path = os.path.join(site, "DejaVuSansMono.ttf")
    if not os.path.exists(font_path):
        font_path = SYSTEM_FONT
    if not os.path.exists(font_path):
        print("no font (fonts-dejavu-core): skipped")
        return SKIP
    glyphs = [int(line) for line in subprocess.check_output([reference, "--glyphs"], text=True).split()]
    if len(glyphs) != 256:
        print(f"expected 256 glyphs, the program gave {len(glyphs)}")
        return 1
    cmap = TTFont(font_path).getBestCmap()
    blank = {0x00, 0x20, 0xFF}  # drawn as nothing
    missing = [(code, f"U+{glyphs[code]:04X}") for code in range(256)
               if code not in blank and glyphs[code] not in cmap]
    if missing:
        print(f"{font_path} lacks {len(missing)} glyphs: {missing}")
        return 1
    print(f"{font_path}: all {256 - len(blank)} visible glyphs of code page 437 present")
    return 0


if __name__ == "__main__":
    sys.exit(main())
