#!/usr/bin/env bash
# Builds the Debian package from this tree and checks it:
#   build_package.sh [--install] [OUT_DIR]
# The tree's files (tracked, and new ones not ignored) are copied to a scratch folder and built
# there with `dpkg-buildpackage -us -uc -b` (the test suite runs during the build); lintian checks
# the result (no errors allowed, warnings listed); the package is unpacked into a throw-away root
# where both programs, the manual, the desktop entries, icons, metadata, manual pages and
# completion are checked, and the tool converts and draws from there. --install also installs the
# package on this machine with apt, runs it from /usr/bin and removes it again. The .deb, .changes
# and the lintian report land in OUT_DIR (default build-deb/), the build itself in OUT_DIR/work.
# CI does not run this: a package build compiles everything once more.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
install=0
if [ "${1:-}" = "--install" ]; then
    install=1
    shift
fi
out="${1:-$root/build-deb}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

"$here/apt_install.sh" dpkg-dev debhelper fakeroot lintian man-db
SUDO=()
[ "$(id -u)" -eq 0 ] || SUDO=(sudo)
if ! dpkg-checkbuilddeps "$root/debian/control" 2>/dev/null; then
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 \
        build-dep -y -qq "$root" >/dev/null
fi

# A fixed scratch folder, so a compiler cache (CMAKE_CXX_COMPILER_LAUNCHER=ccache in the
# environment) finds the same paths in the next build.
work="$out/work"
rm -rf "$work"
src="$work/zumbrel"
mkdir -p "$src"
git -C "$root" ls-files -z --cached --others --exclude-standard |
    (cd "$root" && tar --null -T - -cf -) | tar -xf - -C "$src"

step() { printf '\n== %s\n' "$*"; }
failures=0
check() { # check DESCRIPTION COMMAND...: runs the command, counts a failure
    if "${@:2}" >/dev/null 2>&1; then echo "ok    $1"; else echo "FAIL  $1"; failures=$((failures + 1)); fi
}

step "dpkg-buildpackage -us -uc -b"
start=$(date +%s)
(cd "$src" && dpkg-buildpackage -us -uc -b -j"$(nproc)") >"$work/build.log" 2>&1 ||
    { tail -60 "$work/build.log"; echo "the package build failed" >&2; exit 1; }
echo "built in $(($(date +%s) - start)) s"
grep -E '^[0-9]+% tests passed|tests failed out of' "$work/build.log" || true
deb=$(ls "$work"/zumbrel_*.deb)
cp "$deb" "$work"/zumbrel_*.changes "$work"/zumbrel_*.buildinfo "$out/"
ls "$work"/zumbrel-dbgsym_*.deb >/dev/null 2>&1 && cp "$work"/zumbrel-dbgsym_*.deb "$out/"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

step "lintian"
lintian --info --display-info --fail-on error "$work"/zumbrel_*.changes >"$out/lintian.txt" 2>&1 &&
    lintian_ok=1 || lintian_ok=0
cat "$out/lintian.txt"
echo "errors: $(grep -c '^E:' "$out/lintian.txt" || true)," \
    "warnings: $(grep -c '^W:' "$out/lintian.txt" || true)," \
    "notes: $(grep -c '^[IP]:' "$out/lintian.txt" || true)"
((lintian_ok)) || failures=$((failures + 1))

step "unpacked into a throw-away root"
tree="$work/root"
dpkg-deb -x "$deb" "$tree"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for f in usr/bin/zumbrel usr/bin/zumbrel-convert "usr/lib/$multiarch/zumbrel/zumbrel-convert-gui.so" \
    usr/share/zumbrel/Manual.txt usr/share/applications/io.github.zumbrel.Zumbrel.desktop \
    usr/share/applications/io.github.zumbrel.Zumbrel.Text.desktop \
    usr/share/metainfo/io.github.zumbrel.zumbrel.metainfo.xml \
    usr/share/icons/hicolor/48x48/apps/zumbrel.png usr/share/icons/hicolor/scalable/apps/zumbrel.svg \
    usr/share/man/man1/zumbrel.1.gz usr/share/man/man1/zumbrel-convert.1.gz \
    usr/share/bash-completion/completions/zumbrel-convert usr/share/doc/zumbrel/copyright \
    usr/share/doc/zumbrel/NEWS.gz usr/share/doc/zumbrel/changelog.gz; do
    check "$f" test -s "$tree/$f"
done
check "the manual is the tree's" cmp "$root/data/Manual.txt" "$tree/usr/share/zumbrel/Manual.txt"
version=$(sed -n 's/^project(Zumbrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
check "zumbrel-convert --version says $version" \
    sh -c "'$tree/usr/bin/zumbrel-convert' --version | grep -qx 'zumbrel-convert $version'"
good="$root/tests/data/good"
check "it converts a JPEG" sh -c "'$tree/usr/bin/zumbrel-convert' -w 12 '$good/grad64x48.jpg' | grep -q ."
check "it reads a GIF through its plugin" \
    sh -c "'$tree/usr/bin/zumbrel-convert' -w 12 '$good/grad64x48.gif' | grep -q ."
check "it draws through its plugin" sh -c "QT_QPA_PLATFORM=offscreen \
    '$tree/usr/bin/zumbrel-convert' -w 12 --render '$work/drawn.png' '$good/px6x4.png' >/dev/null &&
    file '$work/drawn.png' | grep -q 'PNG image'"
check "man -l zumbrel-convert.1.gz" sh -c \
    "LC_ALL=C.UTF-8 MANWIDTH=80 man -l '$tree/usr/share/man/man1/zumbrel-convert.1.gz' | grep -q -- --width"
check "the copyright file, changelog and version agree with the tree" \
    "$root/tests/install/package_metadata.sh" "$root" "$version"
check "the package's copyright file is debian/copyright" \
    cmp "$root/debian/copyright" "$tree/usr/share/doc/zumbrel/copyright"

if ((install)); then
    step "apt install ./$(basename "$deb")"
    cp "$deb" "$work/install.deb"
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 \
        install -y -qq "$work/install.deb" >/dev/null
    check "/usr/bin/zumbrel-convert converts" sh -c "zumbrel-convert -w 12 '$good/grad64x48.gif' | grep -q ."
    check "/usr/bin/zumbrel-convert draws" sh -c "QT_QPA_PLATFORM=offscreen \
        zumbrel-convert -w 12 --render '$work/installed.png' '$good/px6x4.png' >/dev/null &&
        test -s '$work/installed.png'"
    check "man zumbrel-convert" sh -c "MANWIDTH=80 man zumbrel-convert | grep -q -- --width"
    check "man zumbrel" sh -c "MANWIDTH=80 man zumbrel | grep -q NAME"
    check "the desktop database knows the entry" \
        grep -q io.github.zumbrel.Zumbrel.desktop /usr/share/applications/mimeinfo.cache
    check "the icon cache is newer than the icon" \
        test /usr/share/icons/hicolor/icon-theme.cache -nt /usr/share/icons/hicolor/48x48/apps/zumbrel.png
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 \
        remove -y -qq zumbrel >/dev/null
    check "removed again" test ! -e /usr/bin/zumbrel-convert
fi

step "result"
ls -l "$out"
if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
