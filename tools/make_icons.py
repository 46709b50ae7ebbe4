#!/usr/bin/env python3
"""Makes the game's icons from its own glyph table and palette: the filled smiley of code page
437 (character 2 of the 8x8 set) in yellow on a black screen framed in light grey, the colours
the runtime draws with (entries 14, 0 and 7 of its standard palette).

Usage: tools/make_icons.py OUTPUT_FOLDER SIZE...   (writes OUTPUT_FOLDER/SIZExSIZE.png)
       tools/make_icons.py --cpp OUTPUT.cpp SIZE...  (the same icons as the window's icon data,
                                                     `kGameIcon`, in the layout of _NET_WM_ICON)
"""
import pathlib
import re
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
GLYPHS = ROOT / "runtime" / "screen" / "glyph_data.cpp"
PALETTES = ROOT / "runtime" / "screen" / "palettes.cpp"

SMILEY = 2
FACE, SCREEN, FRAME = 14, 0, 7


def c_array(path, name):
    """The numbers of the C array `name` in the source file at path."""
    match = re.search(name + r"\[[^\]]*\]\s*=\s*\{(.*?)\};", path.read_text(), re.S)
    if not match:
        sys.exit(f"{path}: no array {name}")
    body = re.sub(r"//[^\n]*", "", match.group(1))
    return [int(v, 0) for v in re.findall(r"0x[0-9A-Fa-f]+|\d+", body)]


def glyph(code):
    bits = c_array(GLYPHS, "kGlyphBits8x8")
    if len(bits) != 256 * 8:
        sys.exit(f"{GLYPHS}: the 8x8 set has {len(bits)} bytes")
    rows = bits[code * 8:(code + 1) * 8]
    return [[(row >> (7 - x)) & 1 for x in range(8)] for row in rows]


def colours():
    cga = c_array(PALETTES, "kCga")
    if len(cga) != 16:
        sys.exit(f"{PALETTES}: kCga has {len(cga)} entries")
    return [((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 0xFF) for c in cga]


def inside_rounded(x, y, left, right, radius):
    """Whether pixel (x, y) lies in the square [left, right) with corners of the given radius."""
    if not (left <= x < right and left <= y < right):
        return False
    cx = min(max(x + 0.5, left + radius), right - radius)
    cy = min(max(y + 0.5, left + radius), right - radius)
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius


def icon(size, face, palette):
    margin = size // 16
    frame = max(1, size // 32)
    radius = size / 8
    inner = size - 2 * margin - 2 * frame
    scale = max(1, int(inner * 0.8) // 8)
    origin = (size - 8 * scale) // 2
    clear = (0, 0, 0, 0)
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            if not inside_rounded(x, y, margin, size - margin, radius):
                row.append(clear)
            elif not inside_rounded(x, y, margin + frame, size - margin - frame, radius - frame):
                row.append(palette[FRAME])
            else:
                gx, gy = (x - origin) // scale, (y - origin) // scale
                lit = 0 <= gx < 8 and 0 <= gy < 8 and face[gy][gx]
                row.append(palette[FACE] if lit else palette[SCREEN])
        pixels.append(row)
    return pixels


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def cpp(images):
    """C++ source of the icons as width, height and 0xAARRGGBB pixels, one image after another."""
    values = []
    for pixels in images:
        values += [len(pixels[0]), len(pixels)]
        values += [a << 24 | r << 16 | g << 8 | b for row in pixels for (r, g, b, a) in row]
    lines = ["// The game's window icon, drawn by tools/make_icons.py from the glyph table and palette.",
             "#include <cstddef>", "#include <cstdint>", "",
             f"extern const uint32_t kGameIcon[{len(values)}];",
             f"extern const size_t kGameIconCount = {len(values)};",
             f"const uint32_t kGameIcon[{len(values)}] = {{"]
    for i in range(0, len(values), 8):
        lines.append("    " + ", ".join(f"0x{v:08X}" for v in values[i:i + 8]) + ",")
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip())
    face, palette = glyph(SMILEY), colours()
    if sys.argv[1] == "--cpp":
        if len(sys.argv) < 4:
            sys.exit(__doc__.strip())
        images = [icon(size, face, palette) for size in map(int, sys.argv[3:])]
        pathlib.Path(sys.argv[2]).write_text(cpp(images))
        return
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for size in map(int, sys.argv[2:]):
        (out / f"{size}x{size}.png").write_bytes(png(icon(size, face, palette)))


if __name__ == "__main__":
    main()
