"""Glyph bitmaps taken from zumbrel-convert's own rendering (--render), so that texts written by
other tools are drawn exactly as the text view draws Zumbrel's.

Characters are drawn in batches: the palette is the characters followed by a blank, and a grey
picture of one pixel per cell picks each character in turn with a blank after it, so no glyph
touches another. A character the tool does not draw back as itself (no code in code page 932)
is recorded as missing and drawn blank.
"""
import os
import subprocess
import tempfile
import unicodedata

import numpy as np
from PIL import Image

BLANKS = {1: " ", 2: "\u3000"}
BATCH = 120  # characters per call; a full-width batch is 4 columns each, below the 999 limit


def code_page_width(ch):
    """Bytes of ch in code page 932 (1 or 2), 0 when it has no code."""
    try:
        return len(ch.encode("cp932"))
    except UnicodeEncodeError:
        return 0


def terminal_width(ch):
    return 2 if unicodedata.east_asian_width(ch) in "WF" else 1


def _levels(count):
    """Grey levels that pick palette units 0..count-1 when the tone range is 0..255."""
    step = 256 / count
    levels = [int((k + 0.5) * step) for k in range(count)]
    assert all(int(v / step) == k for k, v in enumerate(levels))
    return levels


class Atlas:
    """Glyphs as ink 0..1, kept in an .npz file."""

    def __init__(self, tool, env, path):
        self.tool, self.env, self.path = tool, env, path
        self.glyphs, self.missing, self.cell = {}, set(), None
        if os.path.exists(path):
            z = np.load(path, allow_pickle=False)
            self.cell = tuple(int(v) for v in z["cell"])
            for key in ("half", "full"):
                self.glyphs.update(zip(z[key + "_chars"].tolist(), z[key]))
            self.missing = set(z["missing"].tolist())

    def save(self):
        parts = {}
        for key, width in (("half", 1), ("full", 2)):
            chars = [c for c in self.glyphs if code_page_width(c) == width]
            parts[key + "_chars"] = np.array(chars, dtype="<U1")
            parts[key] = np.stack([self.glyphs[c] for c in chars]) if chars else \
                np.zeros((0, 1, 1), np.float32)
        part = f"{self.path}.{os.getpid()}.npz"
        np.savez(part, cell=np.array(self.cell), missing=np.array(sorted(self.missing), dtype="<U1"), **parts)
        os.replace(part, self.path)

    def ensure(self, chars):
        """Draws the glyphs of chars not known yet; returns whether any were added."""
        want = sorted({c for c in chars if c not in self.glyphs and c not in self.missing} | {
            b for b in BLANKS.values() if b not in self.glyphs})
        if not want:
            return False
        for width, blank in BLANKS.items():
            group = [c for c in want if code_page_width(c) == width and c != blank]
            if blank in want and not group:
                self._draw([], blank)
            for i in range(0, len(group), BATCH):
                self._draw(group[i:i + BATCH], blank)
        self.missing.update(c for c in want if code_page_width(c) == 0)
        return True

    def _draw(self, chars, blank):
        full = blank == BLANKS[2]
        levels = _levels(len(chars) + 1)
        row = [v for k in range(len(chars)) for v in (levels[k], levels[-1])] or [levels[-1]]
        with tempfile.TemporaryDirectory() as tmp:
            pic, out = os.path.join(tmp, "p.png"), os.path.join(tmp, "r.png")
            a = np.tile(np.array(row, np.uint8), (1 if full else 2, 1))  # cells are 1x1 or 1x2 pixels
            Image.fromarray(np.stack([a] * 3, -1), "RGB").save(pic)
            palette = "".join(chars) + blank
            args = [self.tool, "-w", str(len(row) * (2 if full else 1)), "--tone", "0:255",
                    "--channels", "rgb", "--utf8", "--render", out, pic]
            args[1:1] = ["-z", "--zen-palette=" + palette] if full else ["--palette=" + palette]
            r = subprocess.run(args, env=self.env, capture_output=True)
            text = r.stdout.decode("utf-8", "replace").rstrip("\n")
            if r.returncode != 0 or text != "".join(c + blank for c in chars or [""]):
                if len(chars) <= 1:
                    self.missing.update(chars)
                    return
                # Some character is refused or written back as another: find it by halves.
                half = len(chars) // 2
                self._draw(chars[:half], blank)
                self._draw(chars[half:], blank)
                return
            ink = 1.0 - np.asarray(Image.open(out).convert("RGB"), np.float32).mean(-1) / 255
        step, rest = divmod(ink.shape[1], len(row))
        if rest:
            raise SystemExit(f"a rendering {ink.shape[1]} pixels wide is not {len(row)} equal cells")
        cell = (step // 2 if full else step, ink.shape[0])
        if self.cell not in (None, cell):
            raise SystemExit(f"glyph cell {cell} differs from {self.cell}")
        self.cell = cell
        for k, c in enumerate(chars):
            self.glyphs[c] = ink[:, 2 * k * step:(2 * k + 1) * step].copy()
        last = len(row) - 1
        self.glyphs[blank] = ink[:, last * step:(last + 1) * step].copy()

    def draw(self, lines, columns):
        """The text as paper 1 .. ink 0, each line in columns half-width cells (cut or padded).
        Returns the picture and how many characters were drawn blank for want of a glyph."""
        cw, ch = self.cell
        ink = np.zeros((ch * len(lines), cw * columns), np.float32)
        blanks = 0
        for i, line in enumerate(lines):
            x = 0
            for c in line:
                g = self.glyphs.get(c)
                if g is None:
                    blanks += 1
                    x += cw * terminal_width(c)
                    continue
                w = min(g.shape[1], ink.shape[1] - x)
                if w > 0:
                    ink[i * ch:(i + 1) * ch, x:x + w] = g[:, :w]
                x += g.shape[1]
        return 1.0 - ink, blanks
