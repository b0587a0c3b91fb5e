#!/bin/sh
# Makes (once) the benchmark folder of JPEG photos: about 200 files of 2 to 24 megapixels made
# from the wallpaper photos of plasma-workspace-wallpapers, at qualities 75 to 97, a sixth of them
# progressive and a third with grain so they weigh like camera files. Prints the folder's path.
# COUNT=n makes fewer (or more) files; the folder lives outside the source tree.
set -eu

COUNT=${COUNT:-200}
FOLDER=${ORV_BENCH_FOLDER:-${XDG_CACHE_HOME:-$HOME/.cache}/orvella-bench/photos-$COUNT}
SOURCES=/usr/share/wallpapers

command -v convert >/dev/null || { echo "make-folder.sh: ImageMagick (convert) is missing" >&2; exit 1; }
[ -d "$SOURCES" ] || { echo "make-folder.sh: $SOURCES is missing (plasma-workspace-wallpapers)" >&2; exit 1; }

if [ -f "$FOLDER/.complete" ]; then
    echo "$FOLDER"
    exit 0
fi
mkdir -p "$FOLDER"

# The real photos: the large pictures of each wallpaper, not the screenshots.
list=$(mktemp)
trap 'rm -f "$list"' EXIT
find "$SOURCES" -path '*/contents/images*' \( -name '*.jpg' -o -name '*.png' \) -size +100k | sort >"$list"
sources=$(wc -l <"$list")
[ "$sources" -gt 0 ] || { echo "make-folder.sh: no photos under $SOURCES" >&2; exit 1; }

i=0
while [ "$i" -lt "$COUNT" ]; do
    source=$(sed -n "$((i % sources + 1))p" "$list")
    megapixels=$((2 + (i * 7) % 23))            # 2 .. 24
    quality=$((75 + (i * 11) % 23))             # 75 .. 97
    # Width and height with the source's proportions and about that many pixels.
    size=$(identify -format '%w %h' "$source[0]" | awk -v mp="$megapixels" \
        '{ r = $1 / $2; h = sqrt(mp * 1000000 / r); printf "%dx%d", h * r, h }')
    options="-resize ${size}! -quality $quality"
    [ $((i % 6)) -eq 0 ] && options="$options -interlace JPEG"
    [ $((i % 3)) -eq 1 ] && options="$options -attenuate 0.6 +noise Gaussian"
    printf '%s\t%s\t%s\n' "$source" "$options" "$(printf '%s/photo%03d.jpg' "$FOLDER" "$i")"
    i=$((i + 1))
done | while IFS="$(printf '\t')" read -r source options out; do
    [ -f "$out" ] || printf '%s\n%s\n%s\n' "$source" "$options" "$out"
done | xargs -r -d '\n' -n 3 -P 2 sh -c 'convert "$0" $1 "jpg:$2.part" && mv "$2.part" "$2"'

touch "$FOLDER/.complete"
echo "$FOLDER"
