#!/bin/sh
# Compares, in one run on one 24-megapixel photo: our Gaussian blur (sigma 5) and quarter turn
# against `vips gaussblur` and `vips rot`, and measures the peak memory of 15 full-picture blurs
# kept in the undo list. vips works from its own .v file (memory-mapped, so it reads and writes
# hardly more than the pixels); its times are whole processes through hyperfine, and a
# `vips copy` of the same file shows what the process and file cost alone. Ours are medians
# in one process on the decoded pixels, as the viewer holds them.
# BUILD_DIR names the build folder (default: build beside the sources); REPEATS the runs.
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD_DIR:-$HERE/../../build}
BENCH=$BUILD/bench/orveffectbench
REPEATS=${REPEATS:-5}
[ -x "$BENCH" ] || { echo "effects.sh: build orveffectbench first ($BENCH is missing)" >&2; exit 1; }
for tool in vips convert hyperfine; do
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

median_ms() {
    hyperfine -N --style none --warmup 1 --runs "$REPEATS" --export-csv "$WORK/hyperfine.csv" "$1" >/dev/null
    awk -F, 'NR == 2 { printf "%.1f", $4 * 1000 }' "$WORK/hyperfine.csv"
}

copy=$(median_ms "vips copy $WORK/in.v $WORK/out.v")
blur=$(median_ms "vips gaussblur $WORK/in.v $WORK/out.v 5")
rot=$(median_ms "vips rot $WORK/in.v $WORK/out.v d90")
ours=$("$BENCH" speed "$PHOTO" "$REPEATS")
ourblur=$(echo "$ours" | awk '{ print $4 }')
ourrot=$(echo "$ours" | awk '{ print $6 }')
echo "Photo: $PHOTO ($(echo "$ours" | awk '{ print $2 }') pixels)"
echo "vips copy (process and file alone): $copy ms"
echo "Gaussian blur sigma 5: ours $ourblur ms, vips gaussblur $blur ms, ratio $(echo "$ourblur $blur" | awk '{ printf "%.2f", $1 / $2 }')"
echo "Rotate 90:             ours $ourrot ms, vips rot $rot ms, ratio $(echo "$ourrot $rot" | awk '{ printf "%.2f", $1 / $2 }')"
echo "15 blurs kept for undo: $("$BENCH" undo "$PHOTO" 15)"
