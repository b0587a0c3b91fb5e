#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Orvella need.
# Only missing packages are installed; safe to run again. Needs root (or sudo).
#   --extras   also the tools of bench/ and tests/fuzz/ (reference tools, sample photos, clang)
set -euo pipefail

core_packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # Qt 6: widgets, print support, multimedia, web engine
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-multimedia-dev qt6-webengine-dev
  qt6-qpa-plugins qt6-wayland qt6-image-formats-plugins libqt6svg6
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # codecs and metadata
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libgif-dev libtiff-dev libopenjp2-7-dev libexiv2-dev
  # pixel processing
  libopencv-core-dev libopencv-imgproc-dev
  # web collection
  libcurl4-openssl-dev libgumbo-dev nginx-light
  # passwords at rest, scanners
  libsodium-dev libsane-dev libsane1
  # desktop hand-offs, fonts for off-screen rendering, a real X server for window tests
  xdg-utils fonts-dejavu-core xvfb xauth
  # benchmarks
  libbenchmark-dev
)

extra_packages=(
  libvips-tools libjpeg-turbo-progs imagemagick plasma-workspace-wallpapers wget python3-doc
  hyperfine clang libclang-rt-14-dev
)

packages=("${core_packages[@]}")
for arg in "$@"; do
  case "$arg" in
    --extras) packages+=("${extra_packages[@]}") ;;
    *) echo "usage: $0 [--extras]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

as_root=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo "${as_root[@]}"); fi
echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
