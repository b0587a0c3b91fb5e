#!/usr/bin/env bash
# Installs what is missing, builds the viewer, and starts OrvView4 on the given path, or on the
# sample pictures that the build makes when no path is given.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
args=("$@")
if [ ${#args[@]} -eq 0 ]; then
  "$root/scripts/build.sh" OrvView4 sample-pictures
  args=("$root/build/sample-pictures/")
else
  "$root/scripts/build.sh" OrvView4
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting under a virtual X server (xvfb-run)" >&2
  exec xvfb-run -a "$root/build/src/app/OrvView4" "${args[@]}"
fi
exec "$root/build/src/app/OrvView4" "${args[@]}"
