#!/usr/bin/python3
"""Writes the MAINICON icon: one 32 x 32 image with a 16-colour palette (4 bits a pixel)
and its transparency mask, from the 32 x 32 PNG of resources/.

ImageMagick's convert reads the PNG and hands over its RGBA pixels; the icon file itself is
written here, so its layout (one image, 4 bits a pixel, no PNG inside) is what Windows'
oldest icon loaders read too. A pixel is opaque where its alpha is at least half.

Usage: make_icon.py CONVERT IN.png OUT.ico
"""

import struct
import subprocess
import sys

SIZE = 32


def main():
    convert, source, target = sys.argv[1:4]
    rgba = subprocess.run([convert, source, "-depth", "8", "rgba:-"],
                          check=True, capture_output=True).stdout
    if len(rgba) != SIZE * SIZE * 4:
        sys.exit(f"make_icon.py: {source} is not {SIZE} x {SIZE}")
    pixels = [rgba[i:i + 4] for i in range(0, len(rgba), 4)]
    opaque = [p[3] >= 128 for p in pixels]

    # The palette in order of first appearance; transparent pixels take entry 0, black.
    palette = [(0, 0, 0)]
    index = []
    for p, shown in zip(pixels, opaque):
        colour = (p[0], p[1], p[2]) if shown else (0, 0, 0)
        if colour not in palette:
            palette.append(colour)
        index.append(palette.index(colour))
    if len(palette) > 16:
        sys.exit(f"make_icon.py: {source} has {len(palette)} colours, more than 16")
    palette += [(0, 0, 0)] * (16 - len(palette))

    # Rows bottom-up: 4-bit colour indices (16 bytes a row), then the AND mask, one bit a
    # pixel, set where transparent (4 bytes a row, already a multiple of 4).
    xor_rows, and_rows = [], []
    for y in reversed(range(SIZE)):
        row = index[y * SIZE:(y + 1) * SIZE]
        xor_rows.append(bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2)))
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (0 if opaque[y * SIZE + x] else 1)
        and_rows.append(bits.to_bytes(SIZE // 8, "big"))
    image = (struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0, 0, 0, 0, 16, 0)
             + b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
             + b"".join(xor_rows) + b"".join(and_rows))
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    with open(target, "wb") as out:
        out.write(header + entry + image)


if __name__ == "__main__":
    main()
