#!/bin/sh
# Lists a folder of COUNT empty .jpg files (default 100000) with the folder model and with
# `find -printf` reading the same directory details, and prints the ratio.
# BUILD_DIR names the build folder (default: build beside the sources).
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD_DIR:-$HERE/../../build}
BENCH=$BUILD/bench/orvfolderbench
COUNT=${COUNT:-100000}
[ -x "$BENCH" ] || { echo "run.sh: build the project first ($BENCH is missing)" >&2; exit 1; }

FOLDER=$(mktemp -d)
trap 'rm -rf "$FOLDER"' EXIT
(cd "$FOLDER" && seq -f 'p%06g.jpg' 1 "$COUNT" | xargs touch)
find "$FOLDER" >/dev/null   # both sides read from the cache

START=$(date +%s.%N)
find "$FOLDER" -maxdepth 1 -type f -printf '%s %T@ %f\n' >/dev/null
FIND=$(echo "$(date +%s.%N) - $START" | bc)
OURS=$("$BENCH" "$FOLDER")
echo "$OURS"
LOAD=$(echo "$OURS" | awk '{ print $4 }')
echo "find_seconds $FIND ratio $(echo "scale=2; $LOAD / $FIND" | bc)"
