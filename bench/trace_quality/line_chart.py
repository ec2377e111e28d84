"""Whether straight lines come out as strokes: recall, direction and the odd share.

A chart of straight dark lines on white, 1, 2, 3, 6 and 12 px wide, every 15 degrees, each at ten
offsets a tenth of a cell apart, converted by zumbrel-convert at widths 60, 100 and 160 in both
width kinds. Per mode:
  recall     the share of the cells a line crosses that hold a non-blank character (a line lying
             within a fifth of a cell of a border may be drawn on either side of it);
  direction  the share of those characters from the line's direction family;
and, on the line pictures of the likeness benchmark (Shapes, Edges), the odd share: non-blank
characters that are neither strokes nor fill from the palette.
  line_chart.py --convert PATH --cache DIR [--pictures DIR] [--widths 60,100,160] [--modes ...]
"""
import argparse
import math
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import numpy as np
from PIL import Image

from measure import grid

PICTURE_W, PICTURE_H = 1600, 480
LINE_WIDTHS = [1, 2, 3, 6, 12]
ANGLES = list(range(0, 180, 15))
OFFSETS = 10

# Direction families: the strokes a text artist draws each direction with.
FAMILIES = {
    "horizontal": set("_-~ｰ=＿￣ー─＝－‐━"),
    "vertical": set("|!｜│┃"),
    "rising": set("/ﾉ／ノｿ´,ｨ"),
    "falling": set("＼ヽ丶`｀ﾍ､、ﾐヾ"),
}
CENTRES = {"horizontal": 0, "rising": 45, "vertical": 90, "falling": 135}
STROKES = set("|/_-~'`,.:;()<>[]^=+!ｰﾉｲﾍｿﾚｼﾐ､｡･＿￣／＼｜（）〈〉「」ノヽ⌒ー─│´｀丶〃ミ彡、。・：＝＜＞∧∨■")
BLANK = set(" 　")


def families_for(angle):
    """The families that count as the direction of a line at this angle (within 30 degrees)."""
    out = set()
    for name, centre in CENTRES.items():
        gap = abs(angle - centre) % 180
        gap = min(gap, 180 - gap)
        if gap <= 30:
            out |= FAMILIES[name]
    return out


def line_picture(angle, width, point):
    """A dark line of the given width through point at angle (0 horizontal, 45 rising)."""
    yy, xx = np.mgrid[0:PICTURE_H, 0:PICTURE_W].astype(np.float32) + 0.5
    t = math.radians(angle)
    # Distance of each pixel centre from the line; coverage of a pixel by a band of that width,
    # with one pixel of anti-aliasing.
    dist = np.abs(-(xx - point[0]) * math.sin(t) - (yy - point[1]) * math.cos(t))
    cover = np.clip(width / 2 + 0.5 - dist, 0, 1)
    return (255 * (1 - cover)).astype(np.uint8)


def chart(folder, columns, full):
    """The chart's pictures for one text width and kind: name -> (angle, width, point)."""
    e, d, f, lines = grid(PICTURE_W, PICTURE_H, columns, full)
    os.makedirs(folder, exist_ok=True)
    items = {}
    # A cell corner near the middle; offsets move the line across a cell.
    cx, cy = round(e / 2) * d, (lines // 2) * f
    for width in LINE_WIDTHS:
        for angle in ANGLES:
            for k in range(OFFSETS):
                s = k / OFFSETS
                point = (cx + s * d, cy + s * f)
                name = f"l{width}-a{angle}-o{k}"
                path = os.path.join(folder, name + ".png")
                if not os.path.exists(path):
                    Image.fromarray(line_picture(angle, width, point), "L").save(path + ".tmp.png")
                    os.replace(path + ".tmp.png", path)
                items[name] = (angle, width, point)
    return items


def crossed(angle, point, e, d, f, lines):
    """Cells whose middle part the line's centre runs through, with the neighbours it lies near:
    {(line, col): {(line, col), neighbour...}}."""
    t = math.radians(angle)
    dx, dy = math.cos(t), -math.sin(t)
    out = {}
    length = 4 * (PICTURE_W + PICTURE_H)
    steps = int(length)  # one sample a pixel along the line
    for i in range(steps):
        s = i - length / 2
        x, y = point[0] + s * dx, point[1] + s * dy
        if not (0 <= x < PICTURE_W and 0 <= y < PICTURE_H):
            continue
        col, row = int(x / d), int(y / f)
        if col >= e or row >= lines:
            continue
        u, v = x / d - col, y / f - row
        out.setdefault((row, col), set()).add((row, col))
        near = out[(row, col)]
        if u < 0.2 and col > 0:
            near.add((row, col - 1))
        if u > 0.8 and col + 1 < e:
            near.add((row, col + 1))
        if v < 0.2 and row > 0:
            near.add((row - 1, col))
        if v > 0.8 and row + 1 < lines:
            near.add((row + 1, col))
    # A cell the line only clips at a corner does not count: at least a fifth of a cell along it.
    counts = {}
    for i in range(steps):
        s = i - length / 2
        x, y = point[0] + s * dx, point[1] + s * dy
        if 0 <= x < PICTURE_W and 0 <= y < PICTURE_H:
            key = (int(y / f), int(x / d))
            counts[key] = counts.get(key, 0) + 1
    return {k: v for k, v in out.items() if counts.get(k, 0) >= 0.2 * min(d, f)}


def narrow(c):
    return ord(c) < 0x80 or 0xFF61 <= ord(c) <= 0xFF9F


def cells_of(text, full):
    """Each line's cells; in half-width text a full-width character (a diagonal drawn over two
    cells) stands in both of its cells."""
    rows = text.rstrip("\n").split("\n")
    out = []
    for r in rows:
        cells, i = [], 0
        while i < len(r):
            c = r[i]
            if full and narrow(c):  # a pair of half-width characters
                cells.append(r[i:i + 2])
                i += 2
            else:
                cells += [c] if full or narrow(c) else [c, c]
                i += 1
        out.append(cells)
    return out


def run(tool, pictures, columns, full, mode, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    args = [tool, "-w", str(columns), "--utf8", "--output-dir", out_dir]
    if full:
        args.append("-z")
    args += ["--mode", mode]
    r = subprocess.run(args + pictures, capture_output=True)
    if r.returncode != 0:
        sys.exit(f"{' '.join(args[:8])}: {r.stderr.decode(errors='replace')}")


def judge(text, item, columns, full):
    angle, width, point = item
    e, d, f, lines = grid(PICTURE_W, PICTURE_H, columns, full)
    cells = cells_of(text, full)
    fam = families_for(angle)
    drawn = total = right = 0
    for (row, col), near in crossed(angle, point, e, d, f, lines).items():
        total += 1
        chars = [cells[r][c] for r, c in sorted(near) if r < len(cells) and c < len(cells[r])]
        marks = [ch for ch in chars if ch.strip(" 　")]
        if marks:
            drawn += 1
            if any(any(c in fam for c in m) for m in marks):
                right += 1
    return drawn, total, right


def odd_share(text, palette):
    chars = [c for c in text if c not in BLANK and c not in "\n\r"]
    odd = [c for c in chars if c not in STROKES and c not in palette]
    return len(odd), len(chars)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--convert", required=True)
    ap.add_argument("--cache", required=True)
    ap.add_argument("--pictures", help="the likeness benchmark's pictures, for the odd share")
    ap.add_argument("--widths", default="60,100,160")
    ap.add_argument("--modes", default="tone,trace,mix")
    ap.add_argument("--palette", default="", help="characters counted as palette fill")
    args = ap.parse_args()
    widths = [int(w) for w in args.widths.split(",")]
    modes = args.modes.split(",")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    os.environ.update(env)
    palette = set(args.palette)
    if not palette:
        # The tool's default palettes.
        palette = set("#@%&X27/1:. 圏国◎○＊＋：．　")
    results = {}
    for full in (False, True):
        kind = "full" if full else "half"
        for columns in widths:
            folder = os.path.join(args.cache, "chart", f"{kind}-{columns}")
            items = chart(folder, columns, full)
            paths = [os.path.join(folder, n + ".png") for n in items]
            for mode in modes:
                out = os.path.join(args.cache, "chart-out", f"{kind}-{columns}-{mode}")
                run(args.convert, paths, columns, full, mode, out)
                for name, item in items.items():
                    with open(os.path.join(out, name + ".txt"), encoding="utf-8", errors="replace") as fh:
                        text = fh.read().replace("\r", "")
                    results[(kind, columns, mode, name)] = judge(text, item, columns, full)
    # Tables: recall by line width, direction for horizontal/vertical, diagonal and all angles.
    print(f"{'mode':6} {'kind':5} " + " ".join(f"rec{w:>2}px" for w in LINE_WIDTHS) +
          "  dir-hv  dir-diag  dir-all")
    for mode in modes:
        for kind in ("half", "full"):
            rec = []
            for w in LINE_WIDTHS:
                d = t = 0
                for (k, c, m, n), (dd, tt, rr) in results.items():
                    if k == kind and m == mode and n.startswith(f"l{w}-"):
                        d += dd
                        t += tt
                rec.append(d / t if t else float("nan"))

            def direction(angles):
                d = r = 0
                for (k, c, m, n), (dd, tt, rr) in results.items():
                    a = int(n.split("-a")[1].split("-")[0])
                    if k == kind and m == mode and a in angles:
                        d += dd
                        r += rr
                return r / d if d else float("nan")
            print(f"{mode:6} {kind:5} " + " ".join(f"{x:7.3f}" for x in rec) +
                  f"  {direction({0, 90}):6.3f}  {direction({45, 135}):8.3f}  {direction(set(ANGLES)):7.3f}")
    if args.pictures:
        print("\nodd share on the line pictures (non-blank characters neither strokes nor palette)")
        for mode in modes:
            for full in (False, True):
                odd = total = 0
                for columns in widths:
                    out = os.path.join(args.cache, "lines-out", f"{full}-{columns}-{mode}")
                    pics = [os.path.join(args.pictures, n + ".png") for n in ("Shapes", "Edges")]
                    run(args.convert, pics, columns, full, mode, out)
                    for n in ("Shapes", "Edges"):
                        with open(os.path.join(out, n + ".txt"), encoding="utf-8", errors="replace") as fh:
                            o, t = odd_share(fh.read(), palette)
                        odd += o
                        total += t
                print(f"{mode:6} {'full' if full else 'half':5} {odd / total if total else 0:.3f}")


if __name__ == "__main__":
    main()
