#!/usr/bin/env bash
# zumbrel-convert beside the decoders' own floors and jp2a, case by case, each with its target:
#   [OLD_TOOL=OTHER/zumbrel-convert] [ONLY=colour] compare_cli.sh [BUILD_DIR] [PHOTO]
# CPU time (user + system) and wall time are medians of interleaved runs (RUNS, default 9):
# every command of a case runs once per round, so a noisy machine slows them alike. Peak memory
# is the maximum resident set size from /usr/bin/time -v. The pictures it makes are kept in
# ${XDG_CACHE_HOME:-~/.cache}/zumbrel-bench, not in the repository. HYPERFINE=1 adds hyperfine's
# own view of the main case. OLD_TOOL runs beside zumbrel-convert in every case's rounds.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
photo="${2:-/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg}"
tool="$(cd "$build/bin" && pwd)/zumbrel-convert"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/zumbrel-bench"

# mate-backgrounds carries a 5640 x 3172 progressive JPEG photograph.
"$here/../scripts/apt_install.sh" hyperfine libjpeg-turbo-progs jp2a imagemagick strace python3 \
    time mate-backgrounds
[ -x "$tool" ] || { echo "build zumbrel-convert first (cmake --build $build)" >&2; exit 1; }

# The pictures of the cases, made once from the photograph.
mkdir -p "$cache"
make() { [ -s "$cache/$1" ] || convert "$photo" "${@:2}" "$cache/$1"; }
make baseline.jpg -interlace none -quality 92
make photo2560.jpg -resize '2560x1920!' -interlace none -quality 92
[ -s "$cache/photo2560.png" ] || convert "$cache/photo2560.jpg" "$cache/photo2560.png"
[ -s "$cache/photo2560.bmp" ] || convert "$cache/photo2560.jpg" -type TrueColor "BMP3:$cache/photo2560.bmp"
make small320.jpg -resize '320x240!' -interlace none -quality 90
[ -s "$cache/small320.png" ] || convert "$cache/small320.jpg" "$cache/small320.png"

# Every command starts from a small starter rather than from Python: a fork of the interpreter
# costs about 11 ms a start, which would swamp the small cases.
launcher="$cache/run_once"
[ "$launcher" -nt "$here/run_once.cpp" ] || c++ -O2 -o "$launcher" "$here/run_once.cpp"

exec /usr/bin/python3 - "$tool" "$photo" "$cache" "${RUNS:-9}" "$launcher" <<'PY'
import os, re, shutil, statistics, struct, subprocess, sys, time, zlib

tool, photo, cache, runs, launcher = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]


def run_once(cmd, stdin_path=None):
    """Wall, user + system CPU (seconds) of one run, measured by the starter."""
    out = subprocess.run([launcher, stdin_path or "-"] + cmd, stdout=subprocess.PIPE,
                         text=True, check=True).stdout.split()
    wall, cpu, status = float(out[0]), float(out[1]), int(out[2])
    if status != 0:
        sys.exit(f"failed ({status}): {' '.join(cmd)}")
    return wall, cpu


def measure(commands):
    """Medians of interleaved runs: {name: (wall, cpu)}."""
    samples = {name: [] for name in commands}
    for name, (cmd, stdin) in commands.items():  # warm-up: page cache, dynamic loader
        run_once(cmd, stdin)
    for _ in range(runs):
        for name, (cmd, stdin) in commands.items():
            samples[name].append(run_once(cmd, stdin))
    return {n: (statistics.median(w for w, _ in s), statistics.median(c for _, c in s))
            for n, s in samples.items()}


def peak_kib(cmd):
    out = subprocess.run(["/usr/bin/time", "-v"] + cmd, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True).stderr
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", out).group(1))


def ms(seconds):
    return f"{seconds * 1000:8.1f}"


def verdict(ratio, target):
    return "met" if ratio <= target else f"MISSED by {ratio / target - 1:.0%}"


def zc(path, width=200, program=None):
    return [program or tool, "--width", str(width), "--output", "/dev/null", path]


def jp2a(path):
    return ["jp2a", "--width=200", "--output=/dev/null", path]


results = []
old_tool = os.environ.get("OLD_TOOL")


def case(title, path, floor_name, floor_cmd, target_floor, target_jp2a=None, width=200):
    commands = {"zumbrel-convert": (zc(path, width), None)}
    if old_tool:
        commands["OLD_TOOL"] = (zc(path, width, old_tool), None)
    if floor_cmd:
        commands[floor_name] = (floor_cmd, None)
    if target_jp2a is not None or floor_name != "jp2a":
        commands.setdefault("jp2a", (jp2a(path), None))
    m = measure(commands)
    print(f"\n{title}  ({os.path.basename(path)}, {os.path.getsize(path) / 1e6:.1f} MB)")
    print(f"  {'command':<26} {'CPU ms':>8} {'wall ms':>8}")
    for name, (wall, cpu) in m.items():
        print(f"  {name:<26} {ms(cpu)} {ms(wall)}")
    zc_cpu, zc_wall = m["zumbrel-convert"][1], m["zumbrel-convert"][0]
    if floor_cmd:
        r = zc_cpu / m[floor_name][1]
        label = (f"target <= {target_floor}x: {verdict(r, target_floor)}" if target_floor
                 else "(no target)")
        print(f"  CPU vs {floor_name}: {r:.2f}x (wall {zc_wall / m[floor_name][0]:.2f}x)   {label}")
        if old_tool:
            print(f"  OLD_TOOL vs {floor_name}: {m['OLD_TOOL'][1] / m[floor_name][1]:.2f}x")
        if target_floor:
            results.append((title, f"vs {floor_name}", r, target_floor))
    r = zc_cpu / m["jp2a"][1]
    label = f"target <= {target_jp2a}x: {verdict(r, target_jp2a)}" if target_jp2a else "(no target)"
    print(f"  CPU vs jp2a: {r:.2f}x (wall {zc_wall / m['jp2a'][0]:.2f}x)   {label}")
    if target_jp2a:
        results.append((title, "vs jp2a", r, target_jp2a))
    return m


print(f"zumbrel-convert: {tool}\nwidth 200 unless said, medians of {runs} interleaved runs")

baseline = f"{cache}/baseline.jpg"


def colour_case():
    """Colour beside the plain text at width 200: escapes and the HTML page, in the same pass."""
    commands = {"plain": (zc(baseline), None),
                "--color always": (zc(baseline)[:-1] + ["--color", "always", baseline], None),
                "--format html": (zc(baseline)[:-1] + ["--format", "html", baseline], None)}
    if old_tool:
        commands["OLD_TOOL plain"] = (zc(baseline, 200, old_tool), None)
    m = measure(commands)
    print(f"\nColour, baseline JPEG, 17.9 MP, width 200")
    print(f"  {'command':<26} {'CPU ms':>8} {'wall ms':>8}")
    for name, (wall, cpu) in m.items():
        print(f"  {name:<26} {ms(cpu)} {ms(wall)}")
    for name in ("--color always", "--format html"):
        r = m[name][1] / m["plain"][1]
        print(f"  {name} CPU vs plain: {r:.3f}x   target <= 1.1x: {verdict(r, 1.1)}")
        results.append(("Colour, width 200", f"{name} vs plain", r, 1.1))
    if old_tool:
        r = m["plain"][1] / m["OLD_TOOL plain"][1]
        print(f"  plain CPU vs OLD_TOOL plain: {r:.3f}x   target <= 1.02x: {verdict(r, 1.02)}")
        results.append(("Colour, width 200", "plain vs OLD_TOOL", r, 1.02))
    text = subprocess.run(zc(baseline)[:-3] + ["--utf8", baseline], stdout=subprocess.PIPE).stdout
    page = subprocess.run(zc(baseline)[:-3] + ["--format", "html", baseline],
                          stdout=subprocess.PIPE).stdout
    r = len(page) / len(text)
    print(f"  HTML {len(page)} bytes, plain UTF-8 text {len(text)} bytes: {r:.2f}x"
          f"   target <= 4x: {verdict(r, 4)}")
    results.append(("Colour, width 200", "HTML size vs text", r, 4.0))


if os.environ.get("ONLY") == "colour":
    colour_case()
    for title, what, ratio, target in results:
        print(f"  {title:<44} {what:<26} {ratio:6.3f}  <= {target:<5} {verdict(ratio, target)}")
    sys.exit(0)
colour_case()
# The default path: rows converted as the decoder delivers them, at a narrow, the usual and the
# widest width. OLD_TOOL=PATH (another build's zumbrel-convert) runs beside it in the same rounds.
for width in (80, 200, 999):
    case(f"Baseline JPEG, 17.9 MP, width {width}", baseline, "djpeg",
         ["djpeg", "-outfile", "/dev/null", baseline], 1.05, 1.0 if width == 200 else None,
         width=width)
p2560 = f"{cache}/photo2560.jpg"
case("Baseline JPEG, 2560 x 1920", p2560, "djpeg", ["djpeg", "-outfile", "/dev/null", p2560],
     1.15, 1.0)
case("Progressive JPEG, 17.9 MP", photo, "djpeg", ["djpeg", "-outfile", "/dev/null", photo], 1.05)
prog_peak = peak_kib(zc(photo)), peak_kib(["djpeg", "-outfile", "/dev/null", photo])
r = prog_peak[0] / prog_peak[1]
print(f"  peak memory: {prog_peak[0]} KiB vs djpeg {prog_peak[1]} KiB = {r:.2f}x"
      f"   target <= 1.05x: {verdict(r, 1.05)}")
results.append(("Progressive JPEG, 17.9 MP", "peak memory vs djpeg", r, 1.05))
# The resident size counts the pages of the shared libraries each program starts with (Qt Core
# and ICU here): what each takes at start, and the peak beyond it.
starts = peak_kib([tool, "--version"]), peak_kib(["djpeg", "-outfile", "/dev/null", f"{cache}/small320.jpg"])
print(f"  at start: {starts[0]} KiB (--version) vs djpeg {starts[1]} KiB (a 320 x 240 JPEG);"
      f" beyond it: {prog_peak[0] - starts[0]} KiB vs {prog_peak[1] - starts[1]} KiB"
      f" = {(prog_peak[0] - starts[0]) / (prog_peak[1] - starts[1]):.2f}x")

png = f"{cache}/photo2560.png"
case("PNG, 2560 x 1920", png, "jp2a", None, None, 1.0)


# A small PNG with an eXIf chunk after the image data: the system calls must not grow with it.
def png_with_exif(path, exif_size):
    if os.path.exists(path):
        return
    w, h = 64, 48
    raw = b"".join(b"\0" + bytes((x * 4 + y) % 256 for x in range(w * 3)) for y in range(h))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    exif = b"MM\0*\0\0\0\x08" + bytes(exif_size - 8)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"eXIf", exif) + chunk(b"IEND", b""))


def syscalls(cmd):
    out = subprocess.run(["strace", "-f", "-c", "-o", "/dev/stdout"] + cmd,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    total = re.search(r"^100\.00\s+\S+\s+\S+\s+(\d+)", out, re.M)
    return int(total.group(1)) if total else -1


exifs = {size: f"{cache}/exif_{size}k.png" for size in (41, 1024, 8192)}
for size, path in exifs.items():
    png_with_exif(path, size * 1024)
m = case("Small PNG, 41 KB eXIf after the image data", exifs[41], "jp2a", None, None, 1.0)
calls = {size: syscalls(zc(path)) for size, path in exifs.items()}
print("  system calls by eXIf size: " + ", ".join(f"{s} KB: {n}" for s, n in calls.items()))
# The first read buffer may hold a small file whole; past it the count must stay flat.
r = calls[8192] / calls[1024]
print(f"  8 MB / 1 MB: {r:.2f}x   target: independent of the metadata size: {verdict(r, 1.0)}")
results.append(("PNG eXIf", "system calls 8 MB / 1 MB", r, 1.0))

bmp = f"{cache}/photo2560.bmp"
m = measure({"zumbrel-convert": (zc(bmp), None), "cat": (["cat"], bmp)})
print(f"\nUncompressed BMP, 2560 x 1920  ({os.path.getsize(bmp) / 1e6:.1f} MB)")
for name, (wall, cpu) in m.items():
    print(f"  {name:<26} {ms(cpu)} {ms(wall)}")
r = m["zumbrel-convert"][1] / m["cat"][1]
rw = m["zumbrel-convert"][0] / m["cat"][0]
print(f"  CPU vs cat FILE > /dev/null: {r:.2f}x (wall {rw:.2f}x)   target <= 3x: {verdict(r, 3)}")
results.append(("Uncompressed BMP", "vs cat", r, 3.0))

small = f"{cache}/small320.jpg"
case("JPEG, 320 x 240 (start-up)", small, "djpeg", ["djpeg", "-outfile", "/dev/null", small], None,
     1.0)
# Starting any program costs something: /bin/true is the floor on this machine, jp2a --version
# the start of a comparable tool.
m = measure({"--version": ([tool, "--version"], None), "jp2a --version": (["jp2a", "--version"], None),
             "/bin/true": (["/bin/true"], None)})
r = m["--version"][1] / m["jp2a --version"][1]
print(f"  --version: CPU {ms(m['--version'][1])} ms, wall {ms(m['--version'][0])} ms;"
      f" jp2a --version: CPU {ms(m['jp2a --version'][1])} ms; /bin/true: CPU {ms(m['/bin/true'][1])} ms")
print(f"  --version CPU vs jp2a --version: {r:.2f}x   target <= 1.5x: {verdict(r, 1.5)}")
results.append(("--version", "CPU vs jp2a --version", r, 1.5))

print("\nPeak memory, non-progressive pictures (target <= 16 MiB)")
for path in (baseline, p2560, png, bmp, small):
    kib = peak_kib(zc(path))
    print(f"  {os.path.basename(path):<26} {kib:8d} KiB   {verdict(kib / 16384, 1.0)}")
    results.append((f"peak memory {os.path.basename(path)}", "KiB / 16 MiB", kib / 16384, 1.0))

if os.environ.get("HYPERFINE"):
    print("\nhyperfine, for comparison (wall time; user and system as it reports them):")
    subprocess.run(["hyperfine", "-N", "--warmup", "2", "--runs", str(runs),
                    "djpeg -outfile /dev/null " + baseline, " ".join(zc(baseline)),
                    " ".join(jp2a(baseline))])

print("\nSummary (ratio, target)")
for title, what, ratio, target in results:
    print(f"  {title:<44} {what:<26} {ratio:6.2f}  <= {target:<5} {verdict(ratio, target)}")
PY
