#!/bin/sh
# Compares, on one folder in one run: thumbnails of the whole folder at 150 px (our thumbnail
# maker on 2 threads against vipsthumbnail as two processes), a full decode of the largest JPEG
# (against djpeg) and a save of it at quality 80 (against cjpeg). Prints ratios and peak memory.
# BUILD_DIR names the build folder (default: build beside the sources); COUNT is passed on to
# make-folder.sh; REPEATS sets how often the decode and the save run.
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD_DIR:-$HERE/../../build}
BENCH=$BUILD/bench/orvimagebench
REPEATS=${REPEATS:-5}
[ -x "$BENCH" ] || { echo "run.sh: build the project first ($BENCH is missing)" >&2; exit 1; }
for tool in vipsthumbnail djpeg cjpeg /usr/bin/time; do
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
now_ns() { date +%s%N; }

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
start=$(now_ns)
i=0
while [ "$i" -lt "$REPEATS" ]; do
    djpeg -outfile /dev/null "$LARGEST"
    i=$((i + 1))
done
djpegMs=$(( ($(now_ns) - start) / 1000000 / REPEATS ))
awk -v ours="$(awk '{ print $2 }' "$WORK/decode.out")" -v djpeg="$djpegMs" -v file="$(basename "$LARGEST")" \
    -v size="$(identify -format '%wx%h' "$LARGEST")" 'BEGIN {
    printf "Full decode of %s (%s):  ours %.1f ms  djpeg %.1f ms\n", file, size, ours, djpeg
    printf "  ratio (ours / djpeg time): %.2f   goal <= 1.10\n", ours / djpeg
}'

# --- save at quality 80
djpeg -outfile "$WORK/large.ppm" "$LARGEST"
"$BENCH" encode "$WORK/large.ppm" 80 "$REPEATS" "$WORK/ours.jpg" >"$WORK/encode.out"
start=$(now_ns)
i=0
while [ "$i" -lt "$REPEATS" ]; do
    cjpeg -quality 80 -outfile "$WORK/cjpeg.jpg" "$WORK/large.ppm"
    i=$((i + 1))
done
cjpegMs=$(( ($(now_ns) - start) / 1000000 / REPEATS ))
awk -v ours="$(awk '{ print $2 }' "$WORK/encode.out")" -v cjpeg="$cjpegMs" \
    -v oursBytes="$(wc -c <"$WORK/ours.jpg")" -v cjpegBytes="$(wc -c <"$WORK/cjpeg.jpg")" 'BEGIN {
    printf "Save at quality 80:  ours %.1f ms (%d bytes)  cjpeg %.1f ms (%d bytes)\n", ours, oursBytes, cjpeg, cjpegBytes
    printf "  ratio (ours / cjpeg time): %.2f\n", ours / cjpeg
}'
