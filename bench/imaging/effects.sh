#!/bin/sh
# Compares, in one run on one 24-megapixel photo: our Gaussian blur (sigma 5) and quarter turn
# against `vips gaussblur` and `vips rot`, and measures the peak memory of 15 full-picture blurs
# kept in the undo list. vips works from its own .v file (memory-mapped, so it reads and writes
# hardly more than the pixels); its times are whole processes, and a `vips copy` of the same
# file shows what the process and file cost alone. Ours time the effect on the decoded pixels,
# as the viewer holds them, warmed and as the median of three runs per round. The two sides take turns, round by round, so a busy machine slows
# both alike; medians of the rounds are compared.
# BUILD_DIR names the build folder (default: build beside the sources); REPEATS the runs.
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD_DIR:-$HERE/../../build}
BENCH=$BUILD/bench/orveffectbench
REPEATS=${REPEATS:-5}
[ -x "$BENCH" ] || { echo "effects.sh: build orveffectbench first ($BENCH is missing)" >&2; exit 1; }
for tool in vips convert; do
    command -v "$tool" >/dev/null || { echo "effects.sh: $tool is missing (scripts/install-deps.sh --extras)" >&2; exit 1; }
done

CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/orvella-bench
mkdir -p "$CACHE"
PHOTO=$CACHE/photo24mp.jpg
if [ ! -f "$PHOTO" ]; then
    source=$(find /usr/share/wallpapers -path '*/contents/images*' -name '*.jpg' -size +500k | sort | head -n 1)
    [ -n "$source" ] || { echo "effects.sh: no photo under /usr/share/wallpapers (plasma-workspace-wallpapers)" >&2; exit 1; }
    # 6000 x 4000 with grain, so it weighs like a camera file.
    convert "$source" -resize '6000x4000!' -attenuate 0.6 +noise Gaussian -quality 92 "$PHOTO"
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
vips copy "$PHOTO" "$WORK/in.v"

ms_of() { # ms_of COMMAND...: wall milliseconds of one run
    start=$(date +%s%N)
    "$@" >/dev/null
    echo $(( ($(date +%s%N) - start) / 1000000 ))
}
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

vips copy "$WORK/in.v" "$WORK/out.v" # warm the page cache
round=0
while [ "$round" -lt "$REPEATS" ]; do
    ms_of vips copy "$WORK/in.v" "$WORK/out.v" >>"$WORK/copy"
    ms_of vips gaussblur "$WORK/in.v" "$WORK/out.v" 5 >>"$WORK/blur"
    ms_of vips rot "$WORK/in.v" "$WORK/out.v" d90 >>"$WORK/rot"
    "$BENCH" speed "$PHOTO" 3 >"$WORK/ours"
    awk '{ print $4 }' "$WORK/ours" >>"$WORK/ourblur"
    awk '{ print $6 }' "$WORK/ours" >>"$WORK/ourrot"
    round=$((round + 1))
done
copy=$(median "$WORK/copy")
blur=$(median "$WORK/blur")
rot=$(median "$WORK/rot")
ourblur=$(median "$WORK/ourblur")
ourrot=$(median "$WORK/ourrot")
echo "Photo: $PHOTO ($(awk '{ print $2 }' "$WORK/ours") pixels), $REPEATS rounds, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "vips copy (process and file alone): $copy ms"
echo "Gaussian blur sigma 5: ours $ourblur ms, vips gaussblur $blur ms, ratio $(echo "$ourblur $blur" | awk '{ printf "%.2f", $1 / $2 }')"
echo "Rotate 90:             ours $ourrot ms, vips rot $rot ms, ratio $(echo "$ourrot $rot" | awk '{ printf "%.2f", $1 / $2 }')"
echo "15 blurs kept for undo: $("$BENCH" undo "$PHOTO" 15)"
