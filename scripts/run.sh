#!/usr/bin/env bash
# Installs what is missing, builds, and starts OrvView4 on the given path, or on the sample
# pictures that the build makes when no path is given.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
args=("$@")
if [ ${#args[@]} -eq 0 ]; then args=("$root/build/sample-pictures/"); fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting under a virtual X server (xvfb-run)" >&2
  exec xvfb-run -a "$root/build/src/app/OrvView4" "${args[@]}"
fi
exec "$root/build/src/app/OrvView4" "${args[@]}"
