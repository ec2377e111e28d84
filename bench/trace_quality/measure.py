"""Likeness of text art to its picture: zumbrel-convert in each mode beside chafa and jp2a.

Every text is drawn with zumbrel-convert's glyphs (its own --render, or the glyph atlas for the
other tools' texts). The drawing and the picture's level (R+G+B)/3 are box-averaged to one value
per character cell ("cell"), to 2x2 values per cell ("2x2"), to 2x2 values on a grid shifted by
half a block ("shift"), and to the drawing's own pixels ("pixel"): a text that only matches the
measure's own grid scores high on "2x2" and low on the other two. The drawing's tones are fitted
to the picture's by least squares (a*x+b, a >= 0); then SSIM with Gaussian weights, sigma 1.0 on
the cell grid and 1.5 on the others. A full-width cell is two half-width cells wide and as tall as
wide in the picture; the other tools fill it with two half-width characters (or one wide one).
"""
import argparse
import datetime
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image
from skimage.metrics import structural_similarity

from atlas import Atlas

LINES = ["Shapes", "Edges"]
PHOTOS = ["Aqua", "Dune", "YellowFlower", "LadyBird"]
KINDS = ["half", "full"]
MEASURES = ["cell", "2x2", "shift", "pixel"]
MODES = ["tone", "trace", "mix"]

# chafa without colours, dark ink on white paper; symbol sets whose characters mostly have codes
# in code page 932, the tool's own metrics or the text's font (--glyph-file), with and without
# dithering. The best of them per row is reported.
IPA = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
CHAFA = {
    "ascii": ["--symbols", "ascii"],
    "ascii,font": ["--symbols", "ascii", "--glyph-file", IPA],
    "ascii+border,font": ["--symbols", "ascii+border-inverted", "--glyph-file", IPA],
    "ascii,font,diffusion": ["--symbols", "ascii", "--glyph-file", IPA, "--dither", "diffusion"],
    "ascii+wide,font": ["--symbols", "ascii+wide-inverted", "--glyph-file", IPA],
    "wide,font": ["--symbols", "wide+space", "--glyph-file", IPA],
}
ANSI = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]")


def grid(width, height, columns, full):
    """Cells per line, cell width and height in picture pixels, and lines, as the run cuts them."""
    e = columns // 2 if full else columns
    d = width / e
    f = d if full else 2 * d
    lines, y = 0, 0.0
    while np.float32(y) < height:
        lines += 1
        y += f
    return e, d, f, lines


def level(path):
    a = np.asarray(Image.open(path).convert("RGB"), np.int32)
    return ((a[..., 0] + a[..., 1] + a[..., 2]) // 3).astype(np.float32) / 255


def boxed(a, nx, ny):
    return np.asarray(Image.fromarray(a.astype(np.float32), "F").resize((nx, ny), Image.BOX), np.float32)


def shifted(a):
    """2x2 blocks of a grid four values a cell, moved by half a block (a quarter of a cell)."""
    a = a[1:-1, 1:-1]
    h, w = a.shape[0] // 2 * 2, a.shape[1] // 2 * 2
    a = a[:h, :w]
    return (a[0::2, 0::2] + a[1::2, 0::2] + a[0::2, 1::2] + a[1::2, 1::2]) / 4


def fitted_ssim(drawing, picture, sigma):
    """SSIM of the drawing's tones, fitted linearly to the picture's, against the picture."""
    x = np.stack([drawing.ravel(), np.ones(drawing.size, np.float32)], 1)
    (a, b), *_ = np.linalg.lstsq(x, picture.ravel(), rcond=None)
    fitted = np.clip(max(a, 0.0) * drawing + b, 0, 1)
    return float(structural_similarity(picture, fitted, data_range=1.0, gaussian_weights=True, sigma=sigma,
                                       use_sample_covariance=False))


class Picture:
    def __init__(self, path):
        self.name = os.path.splitext(os.path.basename(path))[0]
        self.path = path
        self.level = level(path)
        self._refs = {}

    def reference(self, e, f, lines, per_cell):
        """The level box-averaged over the text's grid (rows past the picture repeat its last)."""
        key = (e, f, lines, per_cell)
        if key not in self._refs:
            a = self.level
            rows = int(round(lines * f))
            if rows > a.shape[0]:
                a = np.concatenate([a, np.repeat(a[-1:], rows - a.shape[0], 0)])
            self._refs[key] = boxed(a[:rows], e * per_cell, lines * per_cell)
        return self._refs[key]

    def pixels(self, f, lines, shape):
        """The level box-averaged to the drawing's own pixels."""
        key = ("pixels", f, lines, shape)
        if key not in self._refs:
            a = self.level
            rows = int(round(lines * f))
            if rows > a.shape[0]:
                a = np.concatenate([a, np.repeat(a[-1:], rows - a.shape[0], 0)])
            self._refs[key] = boxed(a[:rows], shape[1], shape[0])
        return self._refs[key]

    def score(self, drawing, columns, full):
        h, w = self.level.shape
        e, _, f, lines = grid(w, h, columns, full)
        return {
            "cell": fitted_ssim(boxed(drawing, e, lines), self.reference(e, f, lines, 1), 1.0),
            "2x2": fitted_ssim(boxed(drawing, 2 * e, 2 * lines), self.reference(e, f, lines, 2), 1.5),
            "shift": fitted_ssim(shifted(boxed(drawing, 4 * e, 4 * lines)),
                                 shifted(self.reference(e, f, lines, 4)), 1.5),
            "pixel": fitted_ssim(drawing, self.pixels(f, lines, drawing.shape), 1.5),
        }


def rendered(path):
    return np.asarray(Image.open(path).convert("RGB"), np.float32).mean(-1) / 255


def tool_modes(tool, env):
    """The modes the tool knows: tone only before --mode existed."""
    out = subprocess.run([tool, "--help"], env=env, capture_output=True, text=True).stdout
    return MODES if "--mode" in out else ["tone"]


def run_tool(tool, env, pictures, columns, full, mode, out_dir, modes):
    os.makedirs(out_dir, exist_ok=True)
    args = [tool, "-w", str(columns), "--utf8", "--output-dir", out_dir, "--render", "png"]
    if full:
        args.append("-z")
    if modes != ["tone"]:
        args += ["--mode", mode]
    r = subprocess.run(args + [p.path for p in pictures], env=env, capture_output=True)
    if r.returncode != 0:
        raise SystemExit(f"{' '.join(args)}: {r.stderr.decode(errors='replace')}")


def cached_text(cache, name, args):
    """A tool's text, kept in the cache: chafa's and jp2a's output does not change between runs."""
    path = os.path.join(cache, name + "-" + hashlib.sha1("\0".join(args).encode()).hexdigest()[:12] + ".txt")
    if not os.path.exists(path):
        r = subprocess.run(args, capture_output=True, check=True)
        with open(f"{path}.{os.getpid()}", "wb") as f:
            f.write(r.stdout)
        os.replace(f"{path}.{os.getpid()}", path)
    with open(path, encoding="utf-8", errors="replace") as f:
        return ANSI.sub("", f.read()).replace("\r", "").rstrip("\n").split("\n")


def other_texts(picture, columns, rows, cache):
    """{setting: lines} of chafa's settings and jp2a, columns half-width cells by rows lines."""
    texts = {}
    for name, extra in CHAFA.items():
        args = ["chafa", "-f", "symbols", "-c", "none", "--fg", "black", "--bg", "white",
                "--polite", "on", "--animate", "off", "-w", "9", "--stretch", "--size", f"{columns}x{rows}"]
        texts["chafa " + name] = cached_text(cache, "chafa", args + extra + [picture.path])
    texts["jp2a"] = cached_text(cache, "jp2a", ["jp2a", "--background=light", f"--size={columns}x{rows}",
                                                picture.path])
    return texts


def source_of(tool):
    """The tool's path and the commit checked out where it was built, when that is a git tree."""
    r = subprocess.run(["git", "-C", os.path.dirname(tool), "log", "-1", "--oneline", "--no-decorate"],
                       capture_output=True, text=True)
    return f"{tool}" + (f" (built in a tree at {r.stdout.strip()})" if r.returncode == 0 else "")


def cpu_times(tool, env, photo, modes, runs):
    """Median CPU time (user + system) of the whole tool per mode at width 200, runs interleaved
    so that a busy machine slows every mode alike."""
    samples = {m: [] for m in modes}
    for i in range(runs + 1):
        for m in modes:
            args = [tool, "-w", "200", "--utf8", "-o", os.devnull, photo]
            if modes != ["tone"]:
                args[1:1] = ["--mode", m]
            pid = os.posix_spawn(args[0], args, env)
            _, status, usage = os.wait4(pid, 0)
            if status != 0:
                raise SystemExit(f"failed: {' '.join(args)}")
            if i:  # the first round warms the page cache and the loader
                samples[m].append(usage.ru_utime + usage.ru_stime)
    return {m: float(np.median(v)) for m, v in samples.items()}


def mean(values):
    values = list(values)
    return sum(values) / len(values) if values else float("nan")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--convert", required=True)
    ap.add_argument("--pictures", required=True)
    ap.add_argument("--cache", required=True, help="folder for the other tools' texts and the runs")
    ap.add_argument("--atlas", required=True, help="the glyph atlas file of the tool's rendering")
    ap.add_argument("--widths", default="60,100,160")
    ap.add_argument("--report", help="also write the tables as Markdown to this file")
    ap.add_argument("--label", default="", help="what was measured, for the report")
    ap.add_argument("--no-others", action="store_true", help="measure zumbrel-convert only")
    ap.add_argument("--cost-runs", type=int, default=5, help="runs per mode of the cost measure (0: none)")
    ap.add_argument("--cost-photo", default="/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg")
    a = ap.parse_args()

    widths = [int(w) for w in a.widths.split(",")]
    tool = os.path.abspath(a.convert)
    runtime = os.path.join(a.cache, "xdg")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    texts = os.path.join(a.cache, "texts")
    os.makedirs(texts, exist_ok=True)
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="offscreen")
    modes = tool_modes(tool, env)
    pictures = [Picture(os.path.join(a.pictures, n + ".png")) for n in LINES + PHOTOS]
    # Runs may overlap (a watcher and a person): each works in its own folder, the last kept.
    work = tempfile.mkdtemp(prefix="run-", dir=a.cache)

    # scores[(kind, source, picture, width)] = {"cell": .., "2x2": ..}
    scores, notes = {}, []
    checked = [0, 0]
    atlas = Atlas(tool, env, a.atlas) if not a.no_others else None
    for kind in KINDS:
        full = kind == "full"
        for w in widths:
            for mode in modes:
                out = os.path.join(work, f"{kind}-{w}-{mode}")
                run_tool(tool, env, pictures, w, full, mode, out, modes)
                for p in pictures:
                    drawing = rendered(os.path.join(out, p.name + ".png"))
                    scores[(kind, mode, p.name, w)] = p.score(drawing, w, full)
                    if atlas is not None:
                        # The atlas must draw the tool's own text as its --render does.
                        with open(os.path.join(out, p.name + ".txt"), encoding="utf-8") as f:
                            lines = f.read().rstrip("\n").split("\n")
                        if atlas.ensure("".join(lines)):
                            atlas.save()
                        mine, _ = atlas.draw(lines, w)
                        checked[0] += 1
                        checked[1] += mine.shape == drawing.shape and float(np.abs(mine - drawing).max()) < 1e-6
            if atlas is None:
                continue
            for p in pictures:
                h, wd = p.level.shape
                e, _, _, rows = grid(wd, h, w, full)
                for name, lines in other_texts(p, 2 * e if full else e, rows, texts).items():
                    if atlas.ensure("".join(lines)):
                        atlas.save()
                    drawing, blanks = atlas.draw(lines, 2 * e if full else e)
                    s = p.score(drawing, w, full)
                    s["blank"] = blanks
                    s["chars"] = sum(len(x) for x in lines)
                    scores[(kind, name, p.name, w)] = s

    sources = modes + ([] if atlas is None else sorted({k[1] for k in scores} - set(MODES)))
    cost = cpu_times(tool, env, a.cost_photo, modes, a.cost_runs) if a.cost_runs else {}
    report = tables(scores, sources, widths, modes, cost)
    if atlas is not None:
        missing = sorted(c for c in atlas.missing)
        if missing:
            notes.append(f"{len(missing)} characters of the other tools' texts have no code in code page 932 "
                         "and are drawn blank, such as " + " ".join(f"{c} U+{ord(c):04X}" for c in missing[:12]))
        notes.append(f"glyph atlas check: {checked[1]} of {checked[0]} of the tool's texts drawn "
                     "from the atlas equal its own --render exactly")
    header = [f"# Trace-art quality: {a.label or source_of(tool)}",
              f"measured {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC; modes: "
              f"{', '.join(modes)}; widths {', '.join(map(str, widths))} (figures are their means)"]
    text = "\n".join(header + [""] + report + [""] + [f"- {n}" for n in notes]) + "\n"
    sys.stdout.write(text)
    if a.report:
        with open(f"{a.report}.{os.getpid()}", "w") as f:
            f.write(text)
        os.replace(f"{a.report}.{os.getpid()}", a.report)
    with open(os.path.join(work, "scores.json"), "w") as f:
        json.dump({"|".join(map(str, k)): v for k, v in scores.items()}, f)
    last = os.path.join(a.cache, "last-run")
    shutil.rmtree(last, ignore_errors=True)
    os.rename(work, last)


def tables(scores, sources, widths, modes, cost):
    out = []

    def avg(kind, source, names, measure, w=None):
        return mean(scores[(kind, source, n, x)][measure] for n in names for x in ([w] if w else widths)
                    if (kind, source, n, x) in scores)

    # The other tools: the setting with the best mean for each row and measure stands for the tool.
    def best(kind, names, measure, tool):
        cands = [s for s in sources if s.startswith(tool)]
        return max(cands, key=lambda s: avg(kind, s, names, measure)) if cands else None

    for kind in KINDS:
        out.append(f"## {kind}-width" + (" (-z)" if kind == "full" else ""))
        out.append("")
        cols = [s for s in sources if s in MODES] + ["chafa", "jp2a"]
        out.append("| picture | " + " | ".join(f"{c} {m}" for c in cols for m in MEASURES) + " |")
        out.append("|---|" + "---|" * (len(cols) * len(MEASURES)))
        rows = [(n, [n]) for n in LINES + PHOTOS] + [("**lines**", LINES), ("**photos**", PHOTOS)]
        for label, names in rows:
            cells = []
            for c in cols:
                for m in MEASURES:
                    # one setting of another tool for the whole group, not the best per picture
                    group = LINES if names[0] in LINES else PHOTOS
                    src = c if c in MODES else best(kind, group, m, c)
                    cells.append("-" if src is None else f"{avg(kind, src, names, m):.3f}")
            out.append(f"| {label} | " + " | ".join(cells) + " |")
        out.append("")
        for group, names in (("lines", LINES), ("photos", PHOTOS)):
            for m in MEASURES:
                for tool in ("chafa", "jp2a"):
                    src = best(kind, names, m, tool)
                    if src is None:
                        continue
                    blank = sum(scores[(kind, src, n, w)]["blank"] for n in names for w in widths)
                    chars = sum(scores[(kind, src, n, w)]["chars"] for n in names for w in widths)
                    out.append(f"- {group} {m}: {tool} best as `{src}`" +
                               (f", {blank} of {chars} characters without a glyph" if blank else ""))
        out.append("")

    out.append("## Per width")
    out.append("")
    out.append("| kind | measure | " + " | ".join(str(w) for w in widths) + " | mean |")
    out.append("|---|---|" + "---|" * (len(widths) + 1))
    for kind in KINDS:
        for src, group, names, m in [(s, g, n, m) for g, n in (("lines", LINES), ("photos", PHOTOS))
                                     for m in MEASURES for s in modes]:
            out.append(f"| {kind} | {group} {src} {m} | " +
                       " | ".join(f"{avg(kind, src, names, m, w):.3f}" for w in widths) +
                       f" | {avg(kind, src, names, m):.3f} |")
    out.append("")

    out.append("## Beside the issue's table")
    out.append("")
    heads = ["tone", "chafa"] + [m for m in modes if m != "tone"]
    out.append("| row | " + " | ".join(heads) + " |")
    out.append("|---|" + "---|" * len(heads))
    for label, kind, names, m in (("lines, half-width, 2x2", "half", LINES, "2x2"),
                                  ("lines, full-width, 2x2", "full", LINES, "2x2"),
                                  ("photos, half-width, cell", "half", PHOTOS, "cell")):
        chafa = best(kind, names, m, "chafa")
        cells = [avg(kind, "tone", names, m), avg(kind, chafa, names, m) if chafa else float("nan")]
        cells += [avg(kind, s, names, m) for s in modes if s != "tone"]
        out.append(f"| {label} | " + " | ".join(f"{v:.3f}" for v in cells) + " |")
    out.append("")
    out.append("## Targets")
    out.append("")
    out.append("| target | measured | wanted | verdict |")
    out.append("|---|---|---|---|")
    chafa = {kind: {m: best(kind, PHOTOS, m, "chafa") for m in MEASURES} for kind in KINDS}
    targets = [
        ("lines, trace, half-width, 2x2", ("half", "trace", LINES, "2x2"), 0.72),
        ("lines, trace, full-width, 2x2", ("full", "trace", LINES, "2x2"), 0.75),
        ("lines, trace, half-width, cell", ("half", "trace", LINES, "cell"), 0.85),
        ("lines, trace, full-width, cell", ("full", "trace", LINES, "cell"), 0.85),
        ("photos, mix, half-width, cell", ("half", "mix", PHOTOS, "cell"), 0.84),
        ("photos, mix, full-width, cell", ("full", "mix", PHOTOS, "cell"), 0.85),
        ("photos, mix, half-width, 2x2", ("half", "mix", PHOTOS, "2x2"), 0.68),
        ("photos, mix, full-width, 2x2", ("full", "mix", PHOTOS, "2x2"), 0.76),
        ("photos, mix, half-width, shifted 2x2", ("half", "mix", PHOTOS, "shift"),
         ("half", chafa["half"]["shift"], PHOTOS, "shift")),
        ("photos, mix, full-width, shifted 2x2", ("full", "mix", PHOTOS, "shift"),
         ("full", chafa["full"]["shift"], PHOTOS, "shift")),
    ]
    for label, (kind, src, names, m), want in targets:
        if src not in modes or (not isinstance(want, float) and want[1] is None):
            out.append(f"| {label} | - | - | not measured |")
            continue
        got = avg(kind, src, names, m)
        wanted = want if isinstance(want, float) else avg(*want[:2], want[2], want[3])
        label_want = f">= {wanted:.2f}" if isinstance(want, float) else f">= {wanted:.3f} (chafa)"
        out.append(f"| {label} | {got:.4f} | {label_want} | {'met' if got >= wanted else 'MISSED'} |")
    for m in modes:
        if m != "tone" and cost:
            ratio = cost[m] / cost["tone"]
            out.append(f"| cost, {m} / tone, whole tool at width 200 (CPU {cost[m] * 1000:.0f} / "
                       f"{cost['tone'] * 1000:.0f} ms) | {ratio:.2f}x | <= 1.5x | "
                       f"{'met' if ratio <= 1.5 else 'MISSED'} |")
    if cost:
        out.append("")
        out.append("Cost: CPU time (user + system), medians of interleaved runs of `zumbrel-convert -w 200` "
                   "on the 5640 x 3172 photograph (17.9 megapixels).")
    return out


if __name__ == "__main__":
    main()
