#!/usr/bin/python3
"""Generate gearspan's picture resources.

    resources/background.jpg   800 x 640 landscape, baseline JFIF (via cjpeg)
    resources/gearspan-32.png  32 x 32 application icon, 16-colour palette
    resources/gearspan.svg     the same gear, scalable

Pure standard-library Python; the only external tool is cjpeg from
libjpeg-turbo-progs. Every random choice comes from fixed seeds, so running
the script again reproduces the committed files.

Usage: scripts/make_resources.py [--out DIR]   (DIR defaults to resources/)
"""

import argparse
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

# ---------------------------------------------------------------------------
# Background picture
# ---------------------------------------------------------------------------

WIDTH, HEIGHT = 800, 640
PHOTO_SEED = 20261220
JPEG_QUALITY = 85


def smooth(t):
    """Smoothstep weight used between lattice points of the value noise."""
    return t * t * (3.0 - 2.0 * t)


def value_noise(width, height, cell_x, cell_y, rng):
    """Smooth value noise in [-1, 1], as a list of rows.

    Random values on a lattice cell_x by cell_y pixels apart, blended with a
    smoothstep weight first along x, then along y (separable, so each octave
    costs about two passes over the image).
    """
    grid_w = int(width / cell_x) + 3
    grid_h = int(height / cell_y) + 3
    lattice = [[rng.uniform(-1.0, 1.0) for _ in range(grid_w)] for _ in range(grid_h)]
    # Offsetting the sample grid randomly keeps lattice lines of different
    # layers from lining up.
    off_x, off_y = rng.random(), rng.random()
    cols = []
    for x in range(width):
        gx = x / cell_x + off_x
        i = int(gx)
        cols.append((i, smooth(gx - i)))
    along_x = []
    for row in lattice:
        along_x.append([row[i] + (row[i + 1] - row[i]) * w for i, w in cols])
    rows = []
    for y in range(height):
        gy = y / cell_y + off_y
        j = int(gy)
        w = smooth(gy - j)
        top, bottom = along_x[j], along_x[j + 1]
        rows.append([a + (b - a) * w for a, b in zip(top, bottom)])
    return rows


def fractal_noise(width, height, cell_x, cell_y, octaves, rng, gain=0.5):
    """Sum of value-noise octaves, each at half the cell size of the last."""
    total = [[0.0] * width for _ in range(height)]
    amplitude, norm = 1.0, 0.0
    for _ in range(octaves):
        layer = value_noise(width, height, max(cell_x, 1.0), max(cell_y, 1.0), rng)
        for out_row, row in zip(total, layer):
            for x, v in enumerate(row):
                out_row[x] += amplitude * v
        norm += amplitude
        amplitude *= gain
        cell_x /= 2.0
        cell_y /= 2.0
    return [[v / norm for v in row] for row in total]


def mix(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def clamp01(t):
    return 0.0 if t < 0.0 else 1.0 if t > 1.0 else t


def ramp(edge0, edge1, t):
    """Smoothstep from 0 at edge0 to 1 at edge1."""
    return smooth(clamp01((t - edge0) / (edge1 - edge0)))


# Colours, roughly as a camera on a clear spring afternoon would see them.
SKY_ZENITH = (58, 112, 190)
SKY_HORIZON = (176, 204, 230)
CLOUD_LIT = (250, 250, 250)
CLOUD_SHADE = (196, 204, 216)
FAR_HILLS = (118, 146, 150)
HILL_LIGHT = (196, 200, 84)
HILL_DARK = (132, 150, 52)
HEDGE = (44, 66, 34)
SOIL_LIGHT = (150, 108, 72)
SOIL_DARK = (88, 58, 36)
CROP_LIGHT = (118, 176, 62)
CROP_DARK = (50, 104, 34)


def horizon_line(x, ridge):
    """Top of the hazy far hills: a low ridge across the whole picture."""
    return 208.0 + 10.0 * math.sin(x / 140.0 + 0.4) + 6.0 * math.sin(x / 47.0 + 1.7) + 5.0 * ridge


def hill_line(x):
    """Top of the yellow-green hill, cresting left of centre."""
    return (262.0 - 44.0 * math.exp(-((x - 210.0) / 230.0) ** 2)
            + 18.0 * math.exp(-((x - 690.0) / 120.0) ** 2) + 4.0 * math.sin(x / 61.0))


def soil_line(x):
    """Hedge between the hill and the ploughed field; it dips toward the right."""
    return 336.0 + 0.06 * (x - 200.0) + 10.0 * math.sin(x / 150.0 + 2.2)


def crop_line(x):
    """Near edge of the ploughed soil, where the young crop starts."""
    return 462.0 - 0.05 * (x - 400.0) + 14.0 * math.sin(x / 190.0 + 0.8)


def render_landscape():
    rng = random.Random(PHOTO_SEED)
    w, h = WIDTH, HEIGHT
    clouds = fractal_noise(w, h, 260.0, 90.0, 5, rng)
    broad = fractal_noise(w, h, 180.0, 120.0, 4, rng)
    fine = fractal_noise(w, h, 10.0, 6.0, 2, rng)
    leaves = fractal_noise(w, h, 5.0, 4.0, 2, rng)
    ridge = value_noise(w, 1, 23.0, 1.0, rng)[0]
    hedge_bumps = value_noise(w, 1, 7.0, 1.0, rng)[0]

    horizon = [horizon_line(x, ridge[x]) for x in range(w)]
    hill = [hill_line(x) for x in range(w)]
    soil = [soil_line(x) + 2.5 * hedge_bumps[x] for x in range(w)]
    crop = [crop_line(x) for x in range(w)]

    # Furrows and crop rows run toward the viewer and meet at a point above
    # the horizon, right of the picture's centre.
    vanish_x, vanish_y = 560.0, 150.0
    furrows_per_radian = 34.0
    rows_per_radian = 15.0

    pixels = bytearray(w * h * 3)
    grain = random.Random(PHOTO_SEED + 1)
    centre_x, centre_y = w / 2.0, h / 2.0
    max_r2 = centre_x * centre_x + centre_y * centre_y
    pos = 0
    for y in range(h):
        cloud_row, broad_row, fine_row, leaf_row = clouds[y], broad[y], fine[y], leaves[y]
        dy = y - vanish_y
        for x in range(w):
            b = broad_row[x]
            f = fine_row[x]
            if y < horizon[x]:
                # Sky: deeper blue overhead, paler toward the horizon, with
                # soft fair-weather clouds that thin out near the horizon.
                t = (y / horizon[x]) ** 0.8
                colour = mix(SKY_ZENITH, SKY_HORIZON, t)
                cover = ramp(0.08, 0.55, cloud_row[x] + 0.15 * b) * (1.0 - 0.7 * t)
                if cover > 0.0:
                    cloud = mix(CLOUD_LIT, CLOUD_SHADE, clamp01(0.5 - cloud_row[x] + 0.4 * t))
                    colour = mix(colour, cloud, 0.85 * cover)
            elif y < hill[x]:
                # Far hills, blue with distance.
                t = (y - horizon[x]) / max(hill[x] - horizon[x], 1.0)
                colour = mix(FAR_HILLS, SKY_HORIZON, 0.35 - 0.2 * t + 0.1 * b)
                if y > hill[x] - 4.0 - 3.0 * hedge_bumps[x]:
                    colour = mix(colour, HEDGE, 0.45)  # trees along the hill top
            elif y < soil[x] - 3.0:
                # The yellow-green hill: sunlit near the crest, a little darker
                # where it falls away, mottled by grass patches.
                # Faint strips of the last mowing follow the hill's contour.
                t = (y - hill[x]) / max(soil[x] - hill[x], 1.0)
                strip = math.sin(2.0 * math.pi * (4.5 * t + 0.004 * x) + 3.0 * b)
                light = clamp01(0.85 - 0.55 * t + 0.35 * b + 0.14 * f + 0.06 * strip)
                colour = mix(HILL_DARK, HILL_LIGHT, light)
            elif y < soil[x] + 4.0 + 2.0 * hedge_bumps[x]:
                # Hedge between hill and field.
                colour = mix(HEDGE, HILL_DARK, clamp01(0.25 + 0.5 * f))
            elif y < crop[x]:
                # Ploughed soil: dark furrows alternating with lit ridges,
                # with clods breaking up the lines.
                u = (x - vanish_x) / dy
                furrow = 0.5 + 0.5 * math.sin(2.0 * math.pi * furrows_per_radian * u)
                depth = (y - soil[x]) / max(crop[x] - soil[x], 1.0)
                contrast = 0.25 + 0.35 * depth
                light = clamp01(0.55 + contrast * (furrow - 0.5) * 2.0 + 0.25 * f + 0.2 * b)
                colour = mix(SOIL_DARK, SOIL_LIGHT, light)
            else:
                # Young crop in rows over dark soil, coarser close to the lens.
                u = (x - vanish_x) / dy
                row = 0.5 + 0.5 * math.cos(2.0 * math.pi * rows_per_radian * u)
                near = (y - crop[x]) / (h - crop[x])
                leaf = leaf_row[x]
                green = clamp01((row - 0.35 + 0.5 * leaf + 0.25 * near) * 3.0)
                ground = mix(SOIL_DARK, SOIL_LIGHT, clamp01(0.4 + 0.4 * f))
                plant = mix(CROP_DARK, CROP_LIGHT, clamp01(0.55 + 0.7 * leaf + 0.2 * b))
                colour = mix(ground, plant, green)

            # A gentle lens vignette and film grain make it read as a photo.
            dx, dyc = x - centre_x, y - centre_y
            shade = 1.0 - 0.16 * (dx * dx + dyc * dyc) / max_r2
            noise = grain.gauss(0.0, 1.6)
            for c in colour:
                v = int(c * shade + noise + 0.5)
                pixels[pos] = 0 if v < 0 else 255 if v > 255 else v
                pos += 1
    return bytes(pixels)


def write_background(path):
    pixels = render_landscape()
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "background.ppm")
        with open(ppm, "wb") as out:
            out.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
            out.write(pixels)
        # -baseline keeps 8-bit quantisation tables (a plain baseline JFIF
        # file); -optimize only builds better Huffman tables, still baseline.
        try:
            subprocess.run(["cjpeg", "-baseline", "-quality", str(JPEG_QUALITY), "-optimize",
                            "-outfile", path, ppm], check=True)
        except FileNotFoundError:
            sys.exit("make_resources.py: cjpeg not found (Debian package libjpeg-turbo-progs)")
    check_baseline_jfif(path)


def check_baseline_jfif(path):
    """Fail unless the file is a JFIF baseline JPEG of WIDTH x HEIGHT, 3 x 8-bit components.

    The window's decoder is only promised that much, so a change of encoder
    options must not slip through unnoticed.
    """
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"\xff\xd8" or data[6:11] != b"JFIF\0":
        sys.exit(f"{path}: not a JFIF file")
    pos = 2
    while pos + 4 <= len(data) and data[pos] == 0xFF:
        marker = data[pos + 1]
        length = struct.unpack(">H", data[pos + 2:pos + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            precision, height, width, components = struct.unpack(">BHHB", data[pos + 4:pos + 10])
            if (marker, precision, width, height, components) != (0xC0, 8, WIDTH, HEIGHT, 3):
                sys.exit(f"{path}: frame SOF{marker - 0xC0}, {precision}-bit, {width}x{height}, "
                         f"{components} components; wanted baseline 8-bit {WIDTH}x{HEIGHT}, 3")
            return
        pos += 2 + length
    sys.exit(f"{path}: no frame header")


# ---------------------------------------------------------------------------
# Icon: an involute spur gear
# ---------------------------------------------------------------------------

ICON_SIZE = 32
TEETH = 12
PRESSURE_ANGLE = math.radians(20.0)
# Module 1 in gear units; the icon scales it so the tip circle nearly fills
# the 32-pixel square.
PITCH_RADIUS = TEETH / 2.0
BASE_RADIUS = PITCH_RADIUS * math.cos(PRESSURE_ANGLE)
TIP_RADIUS = PITCH_RADIUS + 1.0
ROOT_RADIUS = PITCH_RADIUS - 1.25
WEB_OUTER = ROOT_RADIUS - 0.9   # recessed web between rim and hub
WEB_INNER = 2.9
BORE_RADIUS = 1.6
SCALE = 15.4 / TIP_RADIUS       # pixels per gear unit
CENTRE = ICON_SIZE / 2.0


def involute(angle):
    return math.tan(angle) - angle


def flank_half_angle(radius):
    """Half the angular thickness of a tooth at a radius on its involute flank.

    At the pitch circle a tooth is half a pitch thick, pi/(2z) each side of
    its centre line; the flank's polar angle changes with inv(alpha) as the
    radius moves away from the pitch circle.
    """
    alpha_r = math.acos(min(1.0, BASE_RADIUS / radius))
    return math.pi / (2 * TEETH) + involute(PRESSURE_ANGLE) - involute(alpha_r)


TIP_HALF = flank_half_angle(TIP_RADIUS)
BASE_HALF = flank_half_angle(BASE_RADIUS)


def outline_radius(theta):
    """Radius of the gear's outline in direction theta (the outline is star-shaped)."""
    pitch = 2.0 * math.pi / TEETH
    off = abs((theta % pitch) - pitch / 2.0)  # teeth centred at pitch/2 + n*pitch
    if off <= TIP_HALF:
        return TIP_RADIUS
    if off > BASE_HALF:
        return ROOT_RADIUS   # gap; below the base circle the flank is radial
    lo, hi = BASE_RADIUS, TIP_RADIUS
    for _ in range(40):      # flank_half_angle falls as the radius grows
        mid = 0.5 * (lo + hi)
        if flank_half_angle(mid) > off:
            lo = mid
        else:
            hi = mid
    return 0.5 * (lo + hi)


def gear_outline_points():
    """Closed outline of the gear in gear units, tooth by tooth, counter-clockwise."""
    pitch = 2.0 * math.pi / TEETH
    steps = 8
    radii = [BASE_RADIUS + (TIP_RADIUS - BASE_RADIUS) * (i / steps) ** 1.5 for i in range(steps + 1)]
    points = []
    for n in range(TEETH):
        centre = pitch / 2.0 + n * pitch
        root_start = centre - pitch / 2.0
        points.append((ROOT_RADIUS, root_start + 0.0))
        points.append((ROOT_RADIUS, centre - BASE_HALF))
        for r in radii:                       # leading flank, root to tip
            points.append((r, centre - flank_half_angle(r)))
        for r in reversed(radii):             # trailing flank, tip to root
            points.append((r, centre + flank_half_angle(r)))
        points.append((ROOT_RADIUS, centre + BASE_HALF))
    return [(r * math.cos(a), r * math.sin(a)) for r, a in points]


# Steel-blue shading, lit from the upper left; the light runs along the
# diagonal from (4, 4) to (28, 28) in icon pixels.
SHADES = [(206, 222, 240), (160, 184, 212), (118, 144, 180), (82, 106, 144), (52, 70, 104)]
LIGHT_FROM, LIGHT_TO = (4.0, 4.0), (28.0, 28.0)
WEB_DARKER = 1      # the recessed web sits one shade darker than the rim


def light_position(px, py):
    """0 at the lit corner, 1 at the shaded one, as an SVG linear gradient would."""
    ax, ay = LIGHT_FROM
    bx, by = LIGHT_TO
    vx, vy = bx - ax, by - ay
    return clamp01(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy))


def icon_palette():
    """16 entries: transparent, then five shades at full, 2/3 and 1/3 coverage."""
    entries = [((0, 0, 0), 0)]
    for alpha in (255, 170, 85):
        for shade in SHADES:
            entries.append((shade, alpha))
    return entries


def render_icon():
    sub = 6  # sub-samples per pixel along each axis
    indices = []
    for py in range(ICON_SIZE):
        for px in range(ICON_SIZE):
            covered, shade_sum = 0, 0.0
            for sy in range(sub):
                for sx in range(sub):
                    x = px + (sx + 0.5) / sub
                    y = py + (sy + 0.5) / sub
                    gx, gy = (x - CENTRE) / SCALE, (CENTRE - y) / SCALE
                    r = math.hypot(gx, gy)
                    if r <= BORE_RADIUS or r >= outline_radius(math.atan2(gy, gx)):
                        continue
                    level = light_position(x, y) * (len(SHADES) - 1)
                    if WEB_INNER < r < WEB_OUTER:
                        level += WEB_DARKER
                    covered += 1
                    shade_sum += level
            coverage = covered / (sub * sub)
            if coverage < 1.0 / 6.0:
                indices.append(0)
                continue
            shade = min(len(SHADES) - 1, int(shade_sum / covered + 0.5))
            alpha_step = 0 if coverage > 5.0 / 6.0 else 1 if coverage > 0.5 else 2
            indices.append(1 + alpha_step * len(SHADES) + shade)
    return indices


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_icon_png(path):
    palette = icon_palette()
    assert len(palette) == 16
    indices = render_icon()
    raw = bytearray()
    for y in range(ICON_SIZE):
        raw.append(0)  # filter type None
        row = indices[y * ICON_SIZE:(y + 1) * ICON_SIZE]
        for i in range(0, ICON_SIZE, 2):  # two 4-bit indices per byte, high nibble first
            raw.append((row[i] << 4) | row[i + 1])
    png = b"\x89PNG\r\n\x1a\n"
    png += png_chunk(b"IHDR", struct.pack(">IIBBBBB", ICON_SIZE, ICON_SIZE, 4, 3, 0, 0, 0))
    png += png_chunk(b"PLTE", b"".join(bytes(rgb) for rgb, _ in palette))
    png += png_chunk(b"tRNS", bytes(alpha for _, alpha in palette))
    png += png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += png_chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def svg_circle_path(radius):
    """A circle as two arcs, in icon pixels around the centre."""
    r = radius * SCALE
    return ("M %.3f %.3f A %.3f %.3f 0 1 0 %.3f %.3f A %.3f %.3f 0 1 0 %.3f %.3f Z"
            % (CENTRE + r, CENTRE, r, r, CENTRE - r, CENTRE, r, r, CENTRE + r, CENTRE))


def write_icon_svg(path):
    outline = gear_outline_points()
    # Gear units have y up; SVG has y down.
    coords = ["%.3f %.3f" % (CENTRE + gx * SCALE, CENTRE - gy * SCALE) for gx, gy in outline]
    gear_path = "M " + " L ".join(coords) + " Z " + svg_circle_path(BORE_RADIUS)
    web_path = svg_circle_path(WEB_OUTER) + " " + svg_circle_path(WEB_INNER)
    stops = "\n".join(
        '      <stop offset="%.2f" stop-color="#%02x%02x%02x"/>' % ((i / (len(SHADES) - 1),) + shade)
        for i, shade in enumerate(SHADES))
    svg = f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <title>gearspan</title>
  <defs>
    <linearGradient id="steel" gradientUnits="userSpaceOnUse" x1="{LIGHT_FROM[0]}" y1="{LIGHT_FROM[1]}" x2="{LIGHT_TO[0]}" y2="{LIGHT_TO[1]}">
{stops}
    </linearGradient>
  </defs>
  <path fill="url(#steel)" fill-rule="evenodd" d="{gear_path}"/>
  <path fill="#1c2a44" fill-opacity="0.22" fill-rule="evenodd" d="{web_path}"/>
</svg>
"""
    with open(path, "w", encoding="utf-8") as out:
        out.write(svg)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, os.pardir, "resources"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    write_background(os.path.join(args.out, "background.jpg"))
    write_icon_png(os.path.join(args.out, "gearspan-32.png"))
    write_icon_svg(os.path.join(args.out, "gearspan.svg"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
