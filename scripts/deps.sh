#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when any is missing.
set -euo pipefail
# desktop-file-utils, appstream, man-db and bash-completion check the installed desktop entries,
# metadata, manual pages and completion in the install test. qt6-image-formats-plugins reads
# WebP and TIFF pictures. chromium shows the HTML pages in a real browser in the colour test.
exec "$(dirname "$0")/apt_install.sh" cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools \
    libgl-dev libgtest-dev libgmock-dev libbenchmark-dev libjpeg62-turbo-dev libpng-dev \
    fonts-ipafont-gothic xvfb xauth clang-format desktop-file-utils appstream man-db bash-completion \
    qt6-translations-l10n qt6-image-formats-plugins x11-utils openbox xfwm4 metacity dbus-daemon \
    chromium
