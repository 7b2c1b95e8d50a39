"""The window's pictures for the page: each BMP of assets/ as a PNG whose
bottom-left colour is transparent, as the window loads them; Python's own
library only, so that the web build needs nothing more.

    python3 pictures.py OUT_DIR BMP...
"""

import os
import struct
import sys
import zlib


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise ValueError(f"{path}: not a BMP")
    offset = struct.unpack_from("<I", data, 10)[0]
    header = struct.unpack_from("<I", data, 14)[0]
    width, height, planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if header < 40 or bits != 24 or compression != 0:
        raise ValueError(f"{path}: only uncompressed 24-bit BMPs are read")
    bottom_up = height > 0
    height = abs(height)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        stored = height - 1 - y if bottom_up else y
        start = offset + stored * stride
        bgr = data[start : start + width * 3]
        rows.append([(bgr[i + 2], bgr[i + 1], bgr[i]) for i in range(0, len(bgr), 3)])
    return width, height, rows


def write_png(path, width, height, rgba_rows):
    raw = b"".join(b"\0" + bytes(row) for row in rgba_rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    png = (b"\x89PNG\r\n\x1a\n" +
           chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path + "~", "wb") as f:
        f.write(png)
    os.replace(path + "~", path)


def convert(bmp, out_dir):
    width, height, rows = read_bmp(bmp)
    # The window keys out the colour of the bottom-left pixel.
    key = rows[-1][0]
    rgba_rows = []
    for row in rows:
        line = bytearray()
        for pixel in row:
            line += bytes(pixel) + (b"\0" if pixel == key else b"\xff")
        # Keyed pixels are transparent black, as the window's premultiplied copy.
        for i in range(0, len(line), 4):
            if line[i + 3] == 0:
                line[i : i + 3] = b"\0\0\0"
        rgba_rows.append(line)
    name = os.path.splitext(os.path.basename(bmp))[0] + ".png"
    write_png(os.path.join(out_dir, name), width, height, rgba_rows)


def main(argv):
    if len(argv) < 3:
        sys.exit("usage: pictures.py OUT_DIR BMP...")
    os.makedirs(argv[1], exist_ok=True)
    for bmp in argv[2:]:
        convert(bmp, argv[1])


if __name__ == "__main__":
    main(sys.argv)
