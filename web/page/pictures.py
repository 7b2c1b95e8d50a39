"""The window's pictures for the page: each BMP of assets/ as a PNG whose
bottom-left colour is transparent, as the window loads them.

    python3 pictures.py OUT_DIR BMP...
"""

import os
import sys

from PIL import Image


def convert(bmp, out_dir):
    with Image.open(bmp) as picture:
        rgb = picture.convert("RGB")
    # The window keys out the colour of the bottom-left pixel; keyed pixels
    # are transparent black, as the window's premultiplied copy.
    key = rgb.getpixel((0, rgb.height - 1))
    rgba = Image.new("RGBA", rgb.size)
    rgba.putdata([(0, 0, 0, 0) if pixel == key else (*pixel, 255) for pixel in rgb.getdata()])
    path = os.path.join(out_dir, os.path.splitext(os.path.basename(bmp))[0] + ".png")
    rgba.save(path + "~", format="PNG", optimize=True)
    os.replace(path + "~", path)


def main(argv):
    if len(argv) < 3:
        sys.exit("usage: pictures.py OUT_DIR BMP...")
    os.makedirs(argv[1], exist_ok=True)
    for bmp in argv[2:]:
        convert(bmp, argv[1])


if __name__ == "__main__":
    main(sys.argv)
