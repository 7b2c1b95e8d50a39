"""The application's icon at the sizes a web app manifest asks for: the
picture tool's own where it draws that size, else made from the largest it
draws. The icon is drawn smooth (gradients, antialiased edges), not as pixel
art, so it is resampled with a Lanczos filter (alpha premultiplied, so the
transparent corners bleed no colour), not by nearest neighbour.

    icons.py ICON_DIR DRAWN_SIZES OUT_DIR SIZE...

DRAWN_SIZES is the list of sizes the picture tool draws, as icon_N.png in
ICON_DIR, separated by semicolons.
"""

import os
import shutil
import sys

from PIL import Image


def main():
    icons, drawn, folder, *sizes = sys.argv[1:]
    drawn = sorted(int(size) for size in drawn.split(";"))
    os.makedirs(folder, exist_ok=True)
    for size in map(int, sizes):
        target = os.path.join(folder, f"icon_{size}.png")
        if size in drawn:
            shutil.copyfile(os.path.join(icons, f"icon_{size}.png"), target)
            continue
        with Image.open(os.path.join(icons, f"icon_{drawn[-1]}.png")) as icon:
            made = icon.convert("RGBa").resize((size, size), Image.Resampling.LANCZOS).convert("RGBA")
        made.save(target, optimize=True)


if __name__ == "__main__":
    main()
