#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need;
# "install-deps.sh fuzz" adds clang and libFuzzer for tools/fuzz.sh;
# "install-deps.sh window" adds a virtual X display with screenshot and
# input tools, for trying the game in a real window on a machine without one;
# "install-deps.sh windows" adds the MinGW-w64 cross compiler, Wine and what
# tools/windows.sh needs to unpack and build Debian's source packages.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libjpeg62-turbo-dev
  libogg-dev libvorbis-dev libsamplerate0-dev
  libfreetype-dev fonts-dejavu-core
  libgtest-dev libgmock-dev googletest libbenchmark-dev
)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
WINDOW_PACKAGES=(xvfb xauth x11-apps x11-utils xdotool imagemagick)
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64 mingw-w64-tools wine wine64 dpkg-dev nasm xz-utils)
if [ "${1:-}" = fuzz ]; then PACKAGES+=("${FUZZ_PACKAGES[@]}"); fi
if [ "${1:-}" = window ]; then PACKAGES+=("${WINDOW_PACKAGES[@]}"); fi
if [ "${1:-}" = windows ]; then PACKAGES+=("${WINDOWS_PACKAGES[@]}"); fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
