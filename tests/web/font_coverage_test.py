#!/usr/bin/env python3
"""The page's font holds exactly the glyphs the screen can show, code page 437 as the program
maps it: every one of them, and nothing more (the web build cuts the font down to them).

Usage: font_coverage_test.py <veloran_web_reference> <site folder>
"""
import glob
import os
import subprocess
import sys

SKIP = 77


def main():
    reference, site = sys.argv[1], sys.argv[2]
    try:
        from fontTools.ttLib import TTFont
        import brotli  # noqa: F401  (fontTools reads WOFF2 through it)
    except ImportError:
        # Debian's python3-fonttools and python3-brotli belong to Debian's interpreter, which
        # may not be first on PATH.
        debian = "/usr/bin/python3"
        if os.path.exists(debian) and os.path.realpath(sys.executable) != os.path.realpath(debian):
            os.execv(debian, [debian, *sys.argv])
        print("fontTools or brotli missing (python3-fonttools, python3-brotli): skipped")
        return SKIP
    fonts = glob.glob(os.path.join(site, "DejaVuSansMono-*.woff2"))
    if not fonts:
        print(f"no font in {site}: skipped (cmake --workflow --preset web builds it)")
        return SKIP
    if len(fonts) > 1:
        print(f"more than one font in the site: {fonts}")
        return 1
    glyphs = [int(line) for line in subprocess.check_output([reference, "--glyphs"], text=True).split()]
    if len(glyphs) != 256:
        print(f"expected 256 glyphs, the program gave {len(glyphs)}")
        return 1
    cmap = set(TTFont(fonts[0]).getBestCmap())
    shown = set(glyphs)
    missing = sorted(f"U+{u:04X}" for u in shown - cmap)
    extra = sorted(f"U+{u:04X}" for u in cmap - shown)
    if missing or extra:
        print(f"{fonts[0]} lacks {missing} and holds {len(extra)} more: {extra[:20]}")
        return 1
    print(f"{fonts[0]}: the {len(shown)} code points the screen shows, no more")
    return 0


if __name__ == "__main__":
    sys.exit(main())
