#!/bin/sh
# Copying a folder of photos between two folders on one disk: the program's file-operation engine
# (orvcopybench) against `cp -r` of the same files, alternating, ROUNDS rounds each (default 3),
# medians. COUNT files (default 1000) of SIZE_KB kilobytes each (default 2048: about 2 GB in all)
# of incompressible bytes named like photos, made once under ~/.cache/orvella-bench/. Each copy
# starts from an empty target, and the page cache is left as it is for both (same footing).
# Also prints the engine's longest event-loop stall. BUILD_DIR names the build folder.
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD_DIR:-$HERE/../../build}
BENCH=$BUILD/bench/orvcopybench
COUNT=${COUNT:-1000}
SIZE_KB=${SIZE_KB:-2048}
ROUNDS=${ROUNDS:-3}
[ -x "$BENCH" ] || { echo "copy.sh: build orvcopybench first ($BENCH is missing)" >&2; exit 1; }

CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/orvella-bench
SOURCE=$CACHE/copy-$COUNT-$SIZE_KB
if [ ! -f "$SOURCE.complete" ]; then
    rm -rf "$SOURCE"
    mkdir -p "$SOURCE"
    i=0
    while [ "$i" -lt "$COUNT" ]; do
        head -c "$((SIZE_KB * 1024))" /dev/urandom >"$SOURCE/IMG_$(printf %05d "$i").jpg"
        i=$((i + 1))
    done
    touch "$SOURCE.complete"
fi
WORK=$(mktemp -d "$CACHE/copy-work-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$WORK/cp.txt"
: >"$WORK/orv.txt"
: >"$WORK/stall.txt"
round=0
while [ "$round" -lt "$ROUNDS" ]; do
    rm -rf "$WORK/cp" "$WORK/orv"
    sync
    start=$(date +%s.%N)
    cp -r "$SOURCE" "$WORK/cp"
    end=$(date +%s.%N)
    echo "$end - $start" | bc >>"$WORK/cp.txt"
    rm -rf "$WORK/cp"
    sync
    mkdir "$WORK/orv"
    line=$("$BENCH" "$SOURCE" "$WORK/orv")
    echo "$line" | sed 's/.*seconds=\([0-9.]*\).*/\1/' >>"$WORK/orv.txt"
    echo "$line" | sed 's/.*stall_ms=\([0-9]*\).*/\1/' >>"$WORK/stall.txt"
    rm -rf "$WORK/orv"
    round=$((round + 1))
done
cp_s=$(median <"$WORK/cp.txt")
orv_s=$(median <"$WORK/orv.txt")
stall=$(sort -n "$WORK/stall.txt" | tail -1)
mb=$((COUNT * SIZE_KB / 1024))
echo "copy of $COUNT files, $mb MB, median of $ROUNDS rounds:"
echo "  cp -r        ${cp_s} s"
echo "  orvella      ${orv_s} s"
echo "  speed ratio (cp time / orvella time, goal >= 0.9): $(echo "scale=2; $cp_s / $orv_s" | bc)"
echo "  longest event-loop stall during the copy: ${stall} ms (goal <= 50)"
