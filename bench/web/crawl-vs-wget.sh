#!/usr/bin/env bash
# Crawls the same locally served sites with orvgrab and with wget in one run and prints the ratio of
# wall times and the pictures each got. Sites: the Debian Python documentation (python3-doc) and a
# generated gallery of 10 pages linking 200 photos and their thumbnails. Both served by nginx from
# a configuration in a temporary folder, on loopback ports.
#
#   bench/web/crawl-vs-wget.sh [path/to/orvgrab]      (default: build/src/app/orvgrab)
#   REPEAT=5 bench/web/crawl-vs-wget.sh               (runs per tool and site; the median counts)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
orvgrab=${1:-$here/../../build/src/app/orvgrab}
docs=${PYTHON_DOCS:-/usr/share/doc/python3/html}
nginx=${NGINX:-/usr/sbin/nginx}
for tool in "$orvgrab" "$nginx" "$(command -v wget || true)"; do
    [[ -x $tool ]] || { echo "missing: ${tool:-wget}" >&2; exit 2; }
done
[[ -d $docs ]] || { echo "missing: $docs (install python3-doc)" >&2; exit 2; }

work=$(mktemp -d)
nginx_pid=
cleanup() {
    [[ -n $nginx_pid ]] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

source "$here/gallery-site.sh"

# Each tool crawls each site $repeat times, alternating; the medians are compared.
repeat=${REPEAT:-3}
run_site() {
    local name=$1 url=$2
    local wget_dir=$work/out-wget-$name orv_dir=$work/out-orv-$name
    local wget_times=() orv_times=()
    for _ in $(seq 1 "$repeat"); do
        wget_times+=("$(timed "$wget_dir" wget -q -r -l inf -np -A png,gif,jpg,jpeg -P "$wget_dir" "$url")")
        orv_times+=("$(timed "$orv_dir" "$orvgrab" -q "$url" -o "$orv_dir")")
    done
    local wget_time orv_time
    wget_time=$(printf '%s\n' "${wget_times[@]}" | median)
    orv_time=$(printf '%s\n' "${orv_times[@]}" | median)
    printf '%-8s wget %6.2f s %5d pictures | orvgrab %6.2f s %5d pictures | time orvgrab/wget %.2f  (median of %d)\n' \
        "$name" "$wget_time" "$(pictures "$wget_dir")" "$orv_time" "$(pictures "$orv_dir")" \
        "$(awk "BEGIN { print $orv_time / $wget_time }")" "$repeat"
}

run_site docs "http://127.0.0.1:$docs_port/index.html"
run_site gallery "http://127.0.0.1:$gallery_port/index.html"
