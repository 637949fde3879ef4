#!/usr/bin/env python3
"""Draws the tool's 16-colour icon (a blue shield with a white medical cross) at 32x32 and 16x16,
and writes resources/sample.xpm (GTK) and resources/sample.ico (Windows, 4 bits per pixel); and
the same picture, smoothed, as the hicolor PNG icons of the Linux packages,
resources/icons/tavrin-doctor-SIZE.png for SIZE 16 to 256."""
import struct
import sys
import zlib
from pathlib import Path

PALETTE = [  # index: (r, g, b); 0 is transparent in the XPM and masked in the ICO
    (0, 0, 0), (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (0, 255, 255), (255, 255, 255)]
TRANSPARENT, OUTLINE, SHIELD, LIGHT, CROSS = 0, 5, 13, 14, 15


PNG_SIZES = (16, 32, 48, 64, 128, 256)
SAMPLES = 4  # per pixel and axis, for the smoothed PNG edges


def colour_at(cx, cy):
    """The palette index at a point of the 32x32 design."""
    # Shield: straight top half, rounded point at the bottom.
    half = 13 if cy < 18 else 13 * max(0.0, 1 - ((cy - 18) / 12.5) ** 1.6)
    inside = 2 <= cy <= 30.5 and abs(cx - 16) <= half
    if not inside:
        return TRANSPARENT
    edge = abs(cx - 16) > half - 1.6 or cy < 3.4 or cy > 29.3
    colour = OUTLINE if edge else (LIGHT if cx < 12 and cy < 14 else SHIELD)
    if (abs(cx - 16) <= 2.6 and 7 <= cy <= 23) or (abs(cy - 15) <= 2.6 and 8 <= cx <= 24):
        colour = CROSS
    return colour


def draw(size):
    s = size / 32.0
    return [[colour_at((x + 0.5) / s, (y + 0.5) / s) for x in range(size)] for y in range(size)]


def draw_rgba(size):
    """The design at size pixels, each the average of SAMPLES x SAMPLES points."""
    s = size / 32.0
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    p = colour_at((x + (sx + 0.5) / SAMPLES) / s, (y + (sy + 0.5) / SAMPLES) / s)
                    if p != TRANSPARENT:
                        pr, pg, pb = PALETTE[p]
                        r, g, b, a = r + pr, g + pg, b + pb, a + 1
            n = SAMPLES * SAMPLES
            row += bytes((r // a, g // a, b // a, 255 * a // n) if a else (0, 0, 0, 0))
        rows.append(bytes(row))
    return rows


def png(rows):
    """An 8-bit RGBA PNG, no ancillary chunks (so the bytes depend on the pixels alone)."""
    size = len(rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def xpm(pixels, name):
    chars = " .+@#$%&*=-;>,')"
    used = sorted({p for row in pixels for p in row})
    lines = [f'"{len(pixels[0])} {len(pixels)} {len(used)} 1",']
    for p in used:
        colour = "None" if p == TRANSPARENT else "#%02X%02X%02X" % PALETTE[p]
        lines.append(f'"{chars[p]} c {colour}",')
    rows = ['"' + "".join(chars[p] for p in row) + '"' for row in pixels]
    body = "\n".join(lines + [r + "," for r in rows[:-1]] + [rows[-1]])
    return f"/* XPM */\nstatic const char* const {name}_xpm[] = {{\n{body}}};\n"


def ico_image(pixels):
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    xor_rows, and_rows = [], []
    for row in reversed(pixels):  # bottom-up
        nibbles = bytearray((row[i] << 4) | row[i + 1] for i in range(0, size, 2))
        xor_rows.append(bytes(nibbles) + b"\0" * ((-len(nibbles)) % 4))
        bits = 0
        for x, p in enumerate(row):
            bits |= (p == TRANSPARENT) << (size - 1 - x)
        mask = bits.to_bytes(size // 8, "big")
        and_rows.append(mask + b"\0" * ((-len(mask)) % 4))
    return header + palette + b"".join(xor_rows) + b"".join(and_rows)


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for pixels in images:
        blob = ico_image(pixels)
        size = len(pixels)
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    return out + b"".join(blobs)


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    big, small = draw(32), draw(16)
    (root / "resources" / "sample.xpm").write_text(xpm(big, "sample"))
    (root / "resources" / "sample16.xpm").write_text(xpm(small, "sample16"))
    (root / "resources" / "sample.ico").write_bytes(ico([big, small]))
    icons = root / "resources" / "icons"
    icons.mkdir(exist_ok=True)
    for size in PNG_SIZES:
        (icons / f"tavrin-doctor-{size}.png").write_bytes(png(draw_rgba(size)))


if __name__ == "__main__":
    main()
