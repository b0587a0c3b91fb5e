#!/bin/sh
# Makes (once) a folder of COUNT small JPEG photos (default 1000) and prints its path. About 290
# distinct pictures are cut from the wallpaper photos of plasma-workspace-wallpapers: sixteen tiles
# of 800x600 (or 600x800) from each photo, qualities 70 to 92, a fifth of the photos progressive.
# The folder holds hard links to them under COUNT names, so it costs the disk only the
# distinct files. Everything lives outside the source tree, under ~/.cache/orvella-bench/.
set -eu

COUNT=${COUNT:-1000}
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/orvella-bench
SOURCES=/usr/share/wallpapers
TILES=$CACHE/folder-tiles
FOLDER=${ORV_BENCH_FOLDER:-$CACHE/folder-$COUNT}

# The mark of a finished folder lies beside it, so the folder holds the pictures alone.
if [ -f "$FOLDER.complete" ]; then
    echo "$FOLDER"
    exit 0
fi
command -v convert >/dev/null || { echo "make-folder.sh: ImageMagick (convert) is missing" >&2; exit 1; }
command -v perl >/dev/null || { echo "make-folder.sh: perl is missing" >&2; exit 1; }
[ -d "$SOURCES" ] || { echo "make-folder.sh: $SOURCES is missing (plasma-workspace-wallpapers)" >&2; exit 1; }

if [ ! -f "$TILES.complete" ]; then
    mkdir -p "$TILES"
    # The largest photo of each wallpaper, decoded once for its sixteen tiles.
    find "$SOURCES" -path '*/contents/images*' -name '*.jpg' -printf '%s %p\n' | sort -k1,1nr |
        awk '{ split($2, part, "/"); if (!seen[part[5]]++) print $2 }' | sort |
        awk '{
            whole = NR % 2 ? "3200x2400" : "2400x3200"
            tile = NR % 2 ? "800x600" : "600x800"
            options = "-define jpeg:size=" whole " -resize " whole "^ -gravity center -extent " whole \
                      " +gravity -crop " tile " +repage -quality " 70 + (NR * 7) % 23
            if (NR % 5 == 0)
                options = options " -interlace JPEG"
            printf "%s\n%s\n%s\n", $0, options, sprintf("photo%02d", NR)
        }' |
        (cd "$TILES" && xargs -r -d '\n' -n 3 -P 2 sh -c 'convert "$0" $1 "jpg:$2-%02d.jpg"')
    touch "$TILES.complete"
fi

# COUNT names, neighbours from different photos, each a hard link to a tile (a copy where links
# cannot be made).
rm -rf "$FOLDER"
mkdir -p "$FOLDER"
find "$TILES" -name '*.jpg' | sort | perl -e '
    use File::Copy;
    my ($count, $folder) = @ARGV;
    chomp(my @tiles = <STDIN>);
    die "make-folder.sh: no pictures were made\n" unless @tiles;
    for my $i (0 .. $count - 1) {
        my $name = sprintf("%s/IMG_%05d.jpg", $folder, $i);
        my $tile = $tiles[($i * 37) % @tiles];
        link($tile, $name) or copy($tile, $name) or die "make-folder.sh: $name: $!\n";
    }' "$COUNT" "$FOLDER"
touch "$FOLDER.complete"
echo "$FOLDER"
