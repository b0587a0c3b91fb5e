#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Orvella need.
# Only missing packages are installed; safe to run again. Needs root (or sudo).
#   --extras   also the tools of bench/ and tests/fuzz/ (reference tools, sample photos, clang)
set -euo pipefail

core_packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git lld
  # Qt 6: widgets, print support, multimedia, web engine
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-multimedia-dev qt6-webengine-dev
  qt6-qpa-plugins qt6-wayland qt6-image-formats-plugins libqt6svg6
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # codecs and metadata
  libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev zlib1g-dev libgif-dev libtiff-dev libopenjp2-7-dev libexiv2-dev
  # the metadata tool that tests check rewritten EXIF blocks with; jpegtran, that lossless turns are checked against
  exiv2 libjpeg-turbo-progs
  # pixel processing; undo keeps its pictures compressed with zstd
  libopencv-core-dev libopencv-imgproc-dev libzstd-dev
  # web collection
  libcurl4-openssl-dev libpsl-dev publicsuffix nginx-light
  # passwords at rest, scanners
  libsodium-dev libsane-dev libsane1
  # printed pages are checked as rasters; the wallpaper is set through the GNOME desktop schema
  poppler-utils gsettings-desktop-schemas
  # desktop hand-offs, tool-button icons, fonts for off-screen rendering, a real X server for window tests
  xdg-utils adwaita-icon-theme fonts-dejavu-core xvfb xauth
  # the end-to-end journeys: real X input (XTEST) and the window's pixels
  xdotool libx11-dev
  # desktop entries: validation, the desktop-database cache, and gio, which the launcher tests launch through
  desktop-file-utils libglib2.0-bin
  # benchmarks
  libbenchmark-dev
)

extra_packages=(
  libvips-tools imagemagick plasma-workspace-wallpapers wget python3-doc
  hyperfine clang libclang-rt-14-dev qimgv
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

# nginx is only the tests' own web server, started by them on a port of their own. Debian starts
# and enables the system service on port 80 when it is installed: keep it from starting while we
# install (unless a policy is in place already), and disable it afterwards if we installed it.
installed_nginx=false
if ! dpkg-query -W -f='${Status}' nginx-common 2>/dev/null | grep -q 'install ok installed'; then
  installed_nginx=true
fi
policy=/usr/sbin/policy-rc.d
own_policy=false
remove_policy() { if $own_policy; then "${as_root[@]}" rm -f "$policy"; fi; }
trap remove_policy EXIT
if $installed_nginx && [ ! -e "$policy" ]; then
  printf '#!/bin/sh\n# written by Orvella install-deps.sh while it installs\ncase "$1" in nginx) exit 101 ;; esac\nexit 0\n' |
    "${as_root[@]}" tee "$policy" >/dev/null
  "${as_root[@]}" chmod 755 "$policy"
  own_policy=true
fi

echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

if $installed_nginx; then
  echo "install-deps: disabling the system nginx service (the tests start their own)"
  if command -v systemctl >/dev/null; then
    "${as_root[@]}" systemctl disable nginx.service >/dev/null 2>&1 || true
  fi
  "${as_root[@]}" update-rc.d nginx disable >/dev/null 2>&1 || true
  # Started anyway when a policy of someone else's let it.
  if [ -d /run/systemd/system ]; then
    "${as_root[@]}" systemctl stop nginx.service >/dev/null 2>&1 || true
  elif [ -x /etc/init.d/nginx ]; then
    "${as_root[@]}" /etc/init.d/nginx stop >/dev/null 2>&1 || true
  fi
fi
