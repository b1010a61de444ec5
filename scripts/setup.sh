#!/usr/bin/env bash
# Installs, only when missing, every Debian package the build, the tests and the program need.
# (dpkg-dev brings dpkg-shlibdeps, which the Debian package build uses to declare its libraries,
# and dpkg-buildflags, whose hardening flags the build uses; the shlibdeps step runs `file` to
# tell which installed files are programs and libraries; debhelper builds the source package the
# Debian way, and the tests build it with dpkg-buildpackage; lintian, appstream,
# desktop-file-utils, mandoc and man-db's lexgrog check the package in the tests; lftp is the
# FTP client that bench/ftp_statements measures the program against; libarchive reads a package given as a
# .zip, unzip is what bench/package_archive measures that against, and zlib packs the test
# archives; xvfb is the headless X server that the window tests start the program on, tmux
# the terminal that the terminal tests run it in, and locales holds the locale sources from
# which the locale test makes a German locale of its own.)
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpoco-dev libusb-1.0-0-dev libjpeg62-turbo-dev libsodium-dev
  python3-pyftpdlib fonts-dejavu-core fonts-liberation2
  clang-14 clang-format-14 libclang-rt-14-dev libjpeg-turbo-progs
  xdg-utils dpkg-dev file debhelper
  lintian appstream desktop-file-utils mandoc man-db
  lftp
  libarchive-dev unzip zlib1g-dev
  xvfb tmux locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
