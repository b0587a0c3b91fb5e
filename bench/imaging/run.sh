#!/bin/sh
# Compares, on one folder in one run: thumbnails of the whole folder at 150 px (our thumbnail
# maker on 2 threads against vipsthumbnail as two processes), a full decode of the largest JPEG
# (against djpeg) and a save of it at quality 80 (against cjpeg). Prints ratios and peak memory.
# BUILD_DIR names the build folder (default: build beside the sources); COUNT is passed on to
# make-folder.sh; REPEATS sets how often the decode and the save run (medians are compared: ours
# in one process, which keeps the decoded pixels in memory as the viewer does; djpeg and cjpeg as
# whole processes through hyperfine, djpeg writing its pixels to /dev/null).
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD_DIR:-$HERE/../../build}
BENCH=$BUILD/bench/orvimagebench
REPEATS=${REPEATS:-5}
[ -x "$BENCH" ] || { echo "run.sh: build the project first ($BENCH is missing)" >&2; exit 1; }
for tool in vipsthumbnail djpeg cjpeg hyperfine /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (scripts/install-deps.sh --extras)" >&2; exit 1; }
done

FOLDER=$("$HERE/make-folder.sh")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
COUNT_FILES=$(find "$FOLDER" -maxdepth 1 -name '*.jpg' | wc -l)
cat "$FOLDER"/*.jpg >/dev/null   # both sides read from the page cache

# timed FILE COMMAND...: wall seconds and peak resident KiB of the command and its children.
timed() {
    out=$1
    shift
    /usr/bin/time -f '%e %M' -o "$out" "$@"
}
field() { awk -v n="$2" '{ print $n }' "$1"; }
# median_ms COMMAND: the median wall time of REPEATS runs of the command, in milliseconds.
median_ms() {
    hyperfine -N --style none --warmup 1 --runs "$REPEATS" --export-csv "$WORK/hyperfine.csv" "$1" >/dev/null
    awk -F, 'NR == 2 { printf "%.1f", $4 * 1000 }' "$WORK/hyperfine.csv"
}

echo "Folder: $FOLDER ($COUNT_FILES JPEG files)"

# --- thumbnails
timed "$WORK/ours.time" "$BENCH" thumbs "$FOLDER" 150 2 >"$WORK/ours.out"
mkdir "$WORK/vips"
(cd "$FOLDER" && timed "$WORK/vips.time" sh -c "ls *.jpg | xargs -P2 -n 8 vipsthumbnail -s 150 -o '$WORK/vips/%s.jpg'")
awk -v n="$COUNT_FILES" -v ours="$(field "$WORK/ours.time" 1)" -v oursKib="$(field "$WORK/ours.time" 2)" \
    -v vips="$(field "$WORK/vips.time" 1)" -v vipsKib="$(field "$WORK/vips.time" 2)" 'BEGIN {
    printf "Thumbnails 150 px:  ours %.1f/s (%.2f s, peak %.0f MiB)  vipsthumbnail -P2 %.1f/s (%.2f s, peak %.0f MiB per process)\n",
        n / ours, ours, oursKib / 1024, n / vips, vips, vipsKib / 1024
    printf "  ratio (ours / vipsthumbnail images per second): %.2f   goal >= 1.2; peak goal < 150 MiB\n", vips / ours
}'

# --- full decode of the largest file
LARGEST=$(ls -S "$FOLDER"/*.jpg | head -n 1)
"$BENCH" decode "$LARGEST" "$REPEATS" >"$WORK/decode.out"
djpegMs=$(median_ms "djpeg -outfile /dev/null '$LARGEST'")
awk -v ours="$(field "$WORK/decode.out" 4)" -v djpeg="$djpegMs" -v file="$(basename "$LARGEST")" \
    -v size="$(identify -format '%wx%h' "$LARGEST")" 'BEGIN {
    printf "Full decode of %s (%s), medians:  ours %.1f ms  djpeg %.1f ms\n", file, size, ours, djpeg
    printf "  ratio (ours / djpeg time): %.2f   goal <= 1.10\n", ours / djpeg
}'

# --- save at quality 80
djpeg -outfile "$WORK/large.ppm" "$LARGEST"
"$BENCH" encode "$WORK/large.ppm" 80 "$REPEATS" "$WORK/ours.jpg" >"$WORK/encode.out"
cjpegMs=$(median_ms "cjpeg -quality 80 -outfile '$WORK/cjpeg.jpg' '$WORK/large.ppm'")
awk -v ours="$(field "$WORK/encode.out" 4)" -v cjpeg="$cjpegMs" \
    -v oursBytes="$(wc -c <"$WORK/ours.jpg")" -v cjpegBytes="$(wc -c <"$WORK/cjpeg.jpg")" 'BEGIN {
    printf "Save at quality 80, medians:  ours %.1f ms (%d bytes)  cjpeg %.1f ms (%d bytes)\n", ours, oursBytes, cjpeg, cjpegBytes
    printf "  ratio (ours / cjpeg time): %.2f\n", ours / cjpeg
}'
