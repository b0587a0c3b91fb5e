#!/bin/sh
# Following the disk and reading details in the background, in the real main window (offscreen):
#  1. DROP_COUNT files (default 1000) copied at once by another thread into an open, empty folder:
#     the longest UI stall until all are listed, and how long after the copy began and ended;
#  2. a folder of COUNT photos (default 10000; 800x600 JPEGs with EXIF thumbnails, made once under
#     ~/.cache/orvella-bench/) opened and its dimensions read in the background: the longest UI
#     stall while they fill in, and how long it takes;
#  3. the header reads themselves, one thread, against vipsheader on the same files (ratio).
# Goals: stalls under 50 ms, the dropped files listed within 2 s. Each part runs REPEATS times
# (default 3) in a fresh process; the worst figures are printed. A stall is given twice: on the
# wall clock, and in the UI thread's own processor time, which other processes on a busy machine
# do not lengthen; the window open on nothing for 3 s ("idle") shows how much the machine adds.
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

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
i=0
while [ "$i" -lt "$REPEATS" ]; do
    "$BENCH" idle "$FOLDER" 2>/dev/null | tee -a "$WORK/idle"
    "$BENCH" drop "$FOLDER" "$DROP_COUNT" 2>/dev/null | tee -a "$WORK/drop"
    "$BENCH" details "$FOLDER" 2>/dev/null | tee -a "$WORK/details"
    i=$((i + 1))
done
stalls() { # stalls FILE: the worst wall-clock and processor-time stalls
    echo "UI stall $(worst ui_stall_ms <"$1") ms on the wall clock, $(worst ui_cpu_stall_ms <"$1") ms of UI-thread time"
}
echo "idle window, worst of $REPEATS: $(stalls "$WORK/idle")"
echo "drop of $DROP_COUNT files, worst of $REPEATS: $(stalls "$WORK/drop") (goal < 50);" \
     "all listed $(worst all_listed_ms <"$WORK/drop") ms after the copy began (goal < 2000)," \
     "$(worst after_copy_ms <"$WORK/drop") ms after it ended"
echo "details of $COUNT photos, worst of $REPEATS: $(stalls "$WORK/details") (goal < 50);" \
     "all read $(worst all_details_ms <"$WORK/details") ms after opening"

ours=$("$BENCH" headers "$FOLDER" 2>/dev/null | worst headers_ms)
start=$(date +%s%N)
vipsheader -f width "$FOLDER"/*.jpg >/dev/null
vips=$(( ($(date +%s%N) - start) / 1000000 ))
echo "header reads of $COUNT photos, one thread: ours $ours ms, vipsheader $vips ms," \
     "ratio $(awk -v a="$ours" -v b="$vips" 'BEGIN { printf "%.2f", a / b }')"
