#!/usr/bin/env bash
# The Debian packaging tells what the tree tells: the licence text of LICENSE, the project's
# version, and every release of NEWS.   package_metadata.sh SOURCE_DIR PROJECT_VERSION
set -euo pipefail
src=$1
version=$2
status=0
fail() { echo "$*" >&2; status=1; }

diff <(sed -n '/^ Permission/,/^$/p' "$src/debian/copyright" | sed '/^$/d; s/^ //; s/^\.$//') \
    <(sed -n '/^Permission/,$p' "$src/LICENSE") >&2 ||
    fail "debian/copyright does not carry LICENSE's text"
grep -qx 'License: Expat' "$src/debian/copyright" || fail "debian/copyright names no Expat (MIT) licence"

newest=$(sed -n '1s/^zumbrel (\([^)]*\)).*/\1/p' "$src/debian/changelog")
case "$newest" in
"$version" | "$version"[+~]*) ;;
*) fail "debian/changelog starts at $newest, the project is at $version" ;;
esac
for release in $(sed -n 's/^\([0-9][0-9.]*\) (.*/\1/p' "$src/NEWS"); do
    grep -q "^zumbrel ($release)" "$src/debian/changelog" || fail "NEWS has $release, debian/changelog not"
done
exit $status
