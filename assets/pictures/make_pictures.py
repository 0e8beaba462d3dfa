#!/usr/bin/env python3
"""Draws the pictures of the credits and about windows with ImageMagick.

    assets/pictures/make_pictures.py      (needs `convert`, ImageMagick 6)

Every picture is an 8-bit greyscale PNG of a fixed size:

    credits.png    125 x 261  the product name written upward, for the credits
    logo.png       349 x 168  product name and version, for the about window
    contact1.png   217 x  86  first contact card (about window, right)
    contact2.png   212 x  68  second contact card (about window, left)
    tile.png       137 x 101  the grey texture tiled behind the about window

and the program's icon, a globe in a browser window in the same greys:

    icon.svg                  the scalable icon (written as text)
    icon-16.png ... icon-128.png  the icon at 16, 32, 48, 64 and 128 pixels,
                              rendered from icon.svg with rsvg-convert
                              (librsvg2-bin); these are in colour (RGBA)

The contact cards carry the two e-mail addresses on their second line, where
the about window's hot spots lie; the addresses are read from
src/info/contacts.h so that the pictures and the mail links agree. The
output is the same on every run (fixed random seed, no time stamps), so the
committed PNGs only change when this script does.
"""
import pathlib
import re
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
CONTACTS = HERE.parent.parent / "src" / "info" / "contacts.h"

SANS = "DejaVu-Sans"
SANS_BOLD = "DejaVu-Sans-Bold"
SERIF_BOLD = "DejaVu-Serif-Bold"

# Written last on every picture: greyscale, 8 bits, nothing that varies.
OUTPUT = ["-colorspace", "Gray", "-strip",
          "-define", "png:color-type=0", "-define", "png:bit-depth=8",
          "-define", "png:exclude-chunks=date,time"]


def contact_addresses():
    text = CONTACTS.read_text()
    found = dict(re.findall(r'(k\w+ContactAddress)\s*=\s*"([^"]+)"', text))
    return found["kFirstContactAddress"], found["kSecondContactAddress"]


def convert(name, args, size):
    out = HERE / name
    subprocess.run(["convert", *args, *OUTPUT, str(out)], check=True)
    got = subprocess.run(["identify", "-format", "%wx%h", str(out)], check=True,
                         capture_output=True, text=True).stdout
    if got != size:
        sys.exit(f"{name}: {got}, expected {size}")
    print(f"{name} {got}")


def credits_picture():
    # Dark backdrop fading to black at the right, where the text rolls, with
    # the product name reading upward and a thin rule beside it. The window
    # shows rows 24 to 260 (the picture box starts above the client area), so
    # the writing is centred on those.
    convert("credits.png", [
        "-size", "261x125", "gradient:grey26-black", "-rotate", "-90",
        "(", "+size", "-background", "none", "-fill", "grey88", "-font", SANS_BOLD, "-pointsize", "30",
        "-kerning", "4", "label:TARNWICK", "-rotate", "-90", ")",
        "-gravity", "center", "-geometry", "-22+12", "-composite",
        "(", "+size", "-background", "none", "-fill", "grey62", "-font", SANS, "-pointsize", "11",
        "-kerning", "2", "label:a small web browser", "-rotate", "-90", ")",
        "-gravity", "center", "-geometry", "+14+12", "-composite",
        "-fill", "grey40", "-draw", "rectangle 96,44 96,240",
    ], "125x261")


def logo():
    convert("logo.png", [
        "-size", "349x168", "radial-gradient:grey92-grey58",
        "-fill", "grey35", "-draw", "rectangle 0,0 348,2", "-draw", "rectangle 0,165 348,167",
        "-gravity", "north",
        "-font", SERIF_BOLD, "-pointsize", "58",
        "-fill", "grey70", "-annotate", "+3+23", "Tarnwick",
        "-fill", "grey12", "-annotate", "+0+20", "Tarnwick",
        "-fill", "grey30", "-draw", "rectangle 74,100 274,101",
        "-font", SANS, "-pointsize", "15", "-fill", "grey18",
        "-annotate", "+0+110", "Web Browser",
        "-pointsize", "12", "-fill", "grey28",
        "-annotate", "+0+134", "Version 1.0",
    ], "349x168")


def card(name, size, lines):
    """A light card with a dark edge. `lines`: (font, pointsize, x, y, text)."""
    w, h = size
    args = ["-size", f"{w}x{h}", "gradient:grey90-grey78",
            "-fill", "none", "-stroke", "grey35", "-draw", f"rectangle 0,0 {w - 1},{h - 1}",
            "-stroke", "none", "-gravity", "northwest"]
    for font, points, x, y, text in lines:
        args += ["-font", font, "-pointsize", str(points), "-fill", "grey10",
                 "-annotate", f"+{x}+{y}", text]
    convert(name, args, f"{w}x{h}")


def contact_cards():
    first, second = contact_addresses()
    # The about window's hot spot over the first card's e-mail line covers
    # x 40..209, y 16..33 of the card; over the second card's, x 48..217,
    # y 32..49. Each e-mail line sits inside its hot spot.
    card("contact1.png", (217, 86), [
        (SANS_BOLD, 11, 8, 3, "Author of Tarnwick"),
        (SANS, 11, 42, 19, first),
        (SANS, 10, 42, 40, "Ideas, praise and bug reports"),
        (SANS, 10, 42, 54, "are always welcome."),
    ])
    card("contact2.png", (212, 68), [
        (SANS_BOLD, 13, 8, 9, "Help with Tarnwick"),
        (SANS, 11, 50, 35, second),
        (SANS, 10, 50, 51, "Questions about using it"),
    ])


def tile():
    # A soft fractal texture, the same every run.
    convert("tile.png", [
        "-seed", "1749", "-size", "137x101", "plasma:grey45-grey75",
        "-colorspace", "Gray", "-blur", "0x1.2", "-level", "20%,90%",
    ], "137x101")


ICON_SIZES = (16, 32, 48, 64, 128)

# A window frame with a dark title strip and a light page, and a globe on the
# page. Drawn on a 128-unit square; the strokes are thick enough to survive
# the 16-pixel rendering.
ICON_SVG = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
  <defs>
    <linearGradient id="page" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#f2f2f2"/>
      <stop offset="1" stop-color="#c8c8c8"/>
    </linearGradient>
    <radialGradient id="globe" cx="0.38" cy="0.34" r="0.75">
      <stop offset="0" stop-color="#9a9a9a"/>
      <stop offset="1" stop-color="#3c3c3c"/>
    </radialGradient>
  </defs>
  <rect x="6" y="12" width="116" height="104" rx="10" fill="#262626"/>
  <rect x="12" y="32" width="104" height="78" rx="4" fill="url(#page)"/>
  <circle cx="20" cy="22" r="4" fill="#9e9e9e"/>
  <circle cx="33" cy="22" r="4" fill="#9e9e9e"/>
  <rect x="44" y="18" width="70" height="8" rx="4" fill="#595959"/>
  <g transform="translate(64 71)">
    <circle r="32" fill="url(#globe)" stroke="#1f1f1f" stroke-width="3"/>
    <g fill="none" stroke="#e0e0e0" stroke-width="3">
      <ellipse rx="13" ry="32"/>
      <line x1="0" y1="-32" x2="0" y2="32"/>
      <line x1="-32" y1="0" x2="32" y2="0"/>
      <path d="M -27 -17 Q 0 -10 27 -17"/>
      <path d="M -27 17 Q 0 10 27 17"/>
    </g>
  </g>
</svg>
"""


def icon():
    svg = HERE / "icon.svg"
    svg.write_text(ICON_SVG)
    for size in ICON_SIZES:
        out = HERE / f"icon-{size}.png"
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(out), str(svg)],
                       check=True)
        print(f"{out.name} {size}x{size}")


if __name__ == "__main__":
    credits_picture()
    logo()
    contact_cards()
    tile()
    icon()
