#!/bin/sh
# `OrvView4 folder/picture.jpg`: the time from the start of the program to the painted picture,
# for a folder of SMALL files (default 100) and one of BIG files (default 100000), REPEATS fresh
# starts each (default 7, alternating), medians. The goal: the big folder within 10 % of the small
# one, since the named picture is shown before its folder is listed. For scale, the same run times
# `djpeg` decoding the picture in full and `find` listing the big folder with each file's details
# (what the start would wait for if the picture waited for the listing).
# The program runs off-screen (QT_QPA_PLATFORM, default offscreen) and reports the first paint of
# the picture in its log; it is ended by its process id once that line is seen.
# The folders hold hard links to copies of one picture of WIDTHxHEIGHT (default 4000x3000), made once with
# ImageMagick under ~/.cache/orvella-bench/. BUILD_DIR names the build folder (default: build
# beside the sources).
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD_DIR:-$HERE/../../build}
PROGRAM=$BUILD/src/app/OrvView4
SMALL=${SMALL:-100}
BIG=${BIG:-100000}
REPEATS=${REPEATS:-7}
WIDTH=${WIDTH:-4000}
HEIGHT=${HEIGHT:-3000}
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/orvella-bench/startup
[ -x "$PROGRAM" ] || { echo "startup-big-folder.sh: build OrvView4 first ($PROGRAM is missing)" >&2; exit 1; }
command -v convert >/dev/null || { echo "startup-big-folder.sh: ImageMagick (convert) is missing" >&2; exit 1; }
command -v perl >/dev/null || { echo "startup-big-folder.sh: perl is missing" >&2; exit 1; }
command -v djpeg >/dev/null || { echo "startup-big-folder.sh: djpeg is missing (libjpeg-turbo-progs)" >&2; exit 1; }

mkdir -p "$CACHE"
PICTURE=$CACHE/picture-${WIDTH}x$HEIGHT.jpg
if [ ! -f "$PICTURE" ]; then
    convert -size "${WIDTH}x$HEIGHT" gradient:'#204060-#e0c080' -attenuate 0.4 +noise Gaussian \
        -quality 90 "jpg:$PICTURE.part"
    mv "$PICTURE.part" "$PICTURE"
fi

# make_folder COUNT: COUNT names for the picture; the one opened sorts in the middle.
make_folder() {
    folder=$CACHE/folder-$1
    if [ ! -f "$folder.complete" ]; then
        rm -rf "$folder"
        mkdir -p "$folder"
        # A file takes at most 65000 links: a copy of the picture for each 60000 names.
        (cd "$folder" && perl -e 'use File::Copy;
            for (1 .. $ARGV[1]) {
                my $copy = "$ARGV[0]." . int($_ / 60000);
                copy($ARGV[0], $copy) or die "$!\n" unless -e $copy;
                link($copy, sprintf("p%06d.jpg", $_)) or die "$!\n";
            }' "$PICTURE" "$1")
        touch "$folder.complete"
    fi
    echo "$folder"
}
SMALL_FOLDER=$(make_folder "$SMALL")
BIG_FOLDER=$(make_folder "$BIG")
middle() { printf 'p%06d.jpg' $(($1 / 2)); }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -m 700 "$WORK/runtime"

# start_to_paint PATH: milliseconds from the start of OrvView4 PATH to its first painted picture.
start_to_paint() {
    rm -f "$WORK/log"
    mkfifo "$WORK/log"
    start=$(date +%s%N)
    XDG_RUNTIME_DIR=$WORK/runtime ORVELLA_CONFIG_DIR=$WORK/config QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
        QT_LOGGING_RULES='orvella.widgets.debug=true' "$PROGRAM" "$1" 2>"$WORK/log" &
    pid=$!
    grep -m 1 'Picture painted' "$WORK/log" >/dev/null || true
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo $(((end - start) / 1000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", (v[int((NR + 1) / 2)]) / 1000 }'; }

# Everything from the page cache, as a second look at the same folder would be.
cat "$PICTURE" >/dev/null
find "$BIG_FOLDER" >/dev/null
start_to_paint "$SMALL_FOLDER/$(middle "$SMALL")" >/dev/null

i=0
while [ "$i" -lt "$REPEATS" ]; do
    start_to_paint "$SMALL_FOLDER/$(middle "$SMALL")" >>"$WORK/small"
    start_to_paint "$BIG_FOLDER/$(middle "$BIG")" >>"$WORK/big"
    i=$((i + 1))
done
i=0
while [ "$i" -lt "$REPEATS" ]; do
    start=$(date +%s%N)
    djpeg "$PICTURE" >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000)) >>"$WORK/djpeg"
    start=$(date +%s%N)
    find "$BIG_FOLDER" -maxdepth 1 -printf '%s %T@ %f\n' >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000)) >>"$WORK/find"
    i=$((i + 1))
done

small=$(median <"$WORK/small")
big=$(median <"$WORK/big")
echo "OrvView4 folder/picture.jpg, ${WIDTH}x$HEIGHT JPEG, start to painted picture (medians of $REPEATS starts):"
echo "  folder of $SMALL files: $small ms   (every start: $(tr '\n' ' ' <"$WORK/small" | awk '{ for (i = 1; i <= NF; ++i) printf "%.0f ", $i / 1000 }'))"
echo "  folder of $BIG files: $big ms   (every start: $(tr '\n' ' ' <"$WORK/big" | awk '{ for (i = 1; i <= NF; ++i) printf "%.0f ", $i / 1000 }'))"
awk -v small="$small" -v big="$big" 'BEGIN { printf "  ratio big / small: %.3f   goal <= 1.10\n", big / small }'
echo "  for scale: djpeg of the picture $(median <"$WORK/djpeg") ms; find listing the $BIG files with their details $(median <"$WORK/find") ms"
