#!/bin/sh
# Following the disk and reading details in the background, in the real main window (offscreen):
#  1. DROP_COUNT files (default 1000) copied at once by another thread into an open, empty folder:
#     the longest UI stall until all are listed, and how long after the copy began and ended;
#  2. a folder of COUNT photos (default 10000; 800x600 JPEGs with EXIF thumbnails, made once under
#     ~/.cache/orvella-bench/) opened and its dimensions read in the background: the longest UI
#     stall while they fill in, and how long it takes;
#  3. the header reads themselves, one thread, against vipsheader on the same files (ratio).
# Goals: stalls under 50 ms, the dropped files listed within 2 s. Each part runs REPEATS times
# (default 3) in a fresh process; the worst figures are printed.
# BUILD_DIR names the build folder (default: build beside the sources).
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD_DIR:-$HERE/../../build}
BENCH=$BUILD/bench/orvtrackingbench
COUNT=${COUNT:-10000}
DROP_COUNT=${DROP_COUNT:-1000}
REPEATS=${REPEATS:-3}
[ -x "$BENCH" ] || { echo "tracking.sh: build orvtrackingbench first ($BENCH is missing)" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen

FOLDER=${XDG_CACHE_HOME:-$HOME/.cache}/orvella-bench/tracking-$COUNT
if [ ! -f "$FOLDER.complete" ]; then
    rm -rf "$FOLDER"
    "$BENCH" make "$FOLDER" "$COUNT"
    touch "$FOLDER.complete"
fi
cat "$FOLDER"/*.jpg >/dev/null

worst() { # worst FIELD: the largest value of FIELD over the lines on standard input
    awk -v field="$1" '{ for (i = 1; i < NF; i++) if ($i == field && $(i + 1) > max) max = $(i + 1) } END { print max + 0 }'
}

i=0; : >"${TMPDIR:-/tmp}/orv-drop.$$"; : >"${TMPDIR:-/tmp}/orv-details.$$"
while [ "$i" -lt "$REPEATS" ]; do
    "$BENCH" drop "$FOLDER" "$DROP_COUNT" | tee -a "${TMPDIR:-/tmp}/orv-drop.$$"
    "$BENCH" details "$FOLDER" | tee -a "${TMPDIR:-/tmp}/orv-details.$$"
    i=$((i + 1))
done
drop=${TMPDIR:-/tmp}/orv-drop.$$; details=${TMPDIR:-/tmp}/orv-details.$$
echo "drop of $DROP_COUNT files, worst of $REPEATS: UI stall $(worst ui_stall_ms <"$drop") ms (goal < 50)," \
     "all listed $(worst all_listed_ms <"$drop") ms after the copy began (goal < 2000)," \
     "$(worst after_copy_ms <"$drop") ms after it ended"
echo "details of $COUNT photos, worst of $REPEATS: UI stall $(worst ui_stall_ms <"$details") ms (goal < 50)," \
     "all read $(worst all_details_ms <"$details") ms after opening"
rm -f "$drop" "$details"

ours=$("$BENCH" headers "$FOLDER" | worst headers_ms)
start=$(date +%s%N)
vipsheader -f width "$FOLDER"/*.jpg >/dev/null
vips=$(( ($(date +%s%N) - start) / 1000000 ))
echo "header reads of $COUNT photos, one thread: ours $ours ms, vipsheader $vips ms," \
     "ratio $(awk -v a="$ours" -v b="$vips" 'BEGIN { printf "%.2f", a / b }')"
