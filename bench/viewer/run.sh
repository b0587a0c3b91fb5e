#!/bin/sh
# Browsing the viewer side by side with djpeg, in one run: the first picture of a 24-megapixel JPEG
# in a 1600x1000 viewer with auto-fit (against djpeg's full decode of it), the next picture after
# a one-second pause (read ahead), the decoded-picture cache's bytes and the peak resident memory
# while browsing the folder end to end.
# COUNT photos of 2 to 24 megapixels are made once (default 12; COUNT=200 for the full run) in
# ORV_BENCH_FOLDER or the cache folder; BUILD_DIR names the build folder; REPEATS the first-picture
# runs (medians compared); PAUSE_MS the pause between steps.
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD_DIR:-$HERE/../../build}
BENCH=$BUILD/bench/orvbrowsebench
COUNT=${COUNT:-12}
REPEATS=${REPEATS:-5}
PAUSE_MS=${PAUSE_MS:-1000}
FOLDER=${ORV_BENCH_FOLDER:-${XDG_CACHE_HOME:-$HOME/.cache}/orvella-bench/browse-$COUNT}
[ -x "$BENCH" ] || { echo "run.sh: build orvbrowsebench first ($BENCH is missing)" >&2; exit 1; }
command -v djpeg >/dev/null || { echo "run.sh: djpeg is missing (scripts/install-deps.sh --extras)" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen

"$BENCH" make "$FOLDER" "$COUNT" >/dev/null
cat "$FOLDER"/*.jpg >/dev/null   # both sides read from the page cache
echo "Folder: $FOLDER ($(ls "$FOLDER"/*.jpg | wc -l) JPEG files)"
"$BENCH" first "$FOLDER/photo000.jpg" "$REPEATS"
# Its own process, so the peak memory is that of browsing alone.
"$BENCH" browse "$FOLDER" "$PAUSE_MS"
