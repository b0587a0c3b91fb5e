#!/usr/bin/env bash
# A web folder (orvwebfolderbench, offscreen) and orvgrab collect the same 200-photo gallery,
# served by nginx on loopback, turn about in one run; prints the medians and the ratio. The web
# folder is timed as the user waits for it in the running viewer: from building its tab until the
# last picture is listed (the viewer's own start is bench/viewer/startup-big-folder.sh's); orvgrab
# from its start to its end. The web folder should take no more than 1.2 times what orvgrab takes.
# Also printed: the longest a saved picture waited to be listed (goal: 200 ms), and how long
# closing the full tab holds the UI thread.
#
#   bench/web/webfolder-vs-orvgrab.sh [build folder]      (default: build)
#   REPEAT=5 bench/web/webfolder-vs-orvgrab.sh
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
orvgrab=$build/src/app/orvgrab
folderbench=$build/bench/orvwebfolderbench
nginx=${NGINX:-/usr/sbin/nginx}
for tool in "$orvgrab" "$folderbench" "$nginx"; do
    [[ -x $tool ]] || { echo "missing: $tool" >&2; exit 2; }
done

work=$(mktemp -d)
nginx_pid=
cleanup() {
    [[ -n $nginx_pid ]] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
docs=$work/nothing
mkdir -p "$docs"
source "$here/gallery-site.sh"

url="http://127.0.0.1:$gallery_port/index.html"
repeat=${REPEAT:-3}
grab_times=() view_times=() close_times=() slowest_arrivals=()
view_count=0
for _ in $(seq 1 "$repeat"); do
    grab_times+=("$(timed "$work/out-grab" "$orvgrab" -q "$url" -o "$work/out-grab")")
    read -r view_time _ view_count _ close_time _ _ slowest_arrival _ < <("$folderbench" "$url" 2>/dev/null)
    view_times+=("$view_time")
    close_times+=("$close_time")
    slowest_arrivals+=("$slowest_arrival")
done
grab_time=$(printf '%s\n' "${grab_times[@]}" | median)
view_time=$(printf '%s\n' "${view_times[@]}" | median)
close_time=$(printf '%s\n' "${close_times[@]}" | median)
slowest_arrival=$(printf '%s\n' "${slowest_arrivals[@]}" | sort -g | tail -1)
printf 'gallery  orvgrab %6.3f s %5d pictures | web folder %6.3f s %5d pictures | time web folder/orvgrab %.2f | closing the tab %.3f s  (median of %d) | slowest arrival %d ms (of all runs)\n' \
    "$grab_time" "$(pictures "$work/out-grab")" "$view_time" "$view_count" \
    "$(awk "BEGIN { print $view_time / $grab_time }")" "$close_time" "$repeat" "$slowest_arrival"
