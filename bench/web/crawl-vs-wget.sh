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

# The gallery: 10 pages, 20 photos each as a thumbnail inside a link to the full photo.
gallery=$work/gallery
mkdir -p "$gallery/photos" "$gallery/thumbs"
{
    echo "<html><body><h1>Gallery</h1>"
    for page in $(seq 1 10); do echo "<a href=\"page$page.html\">Page $page</a>"; done
    echo "</body></html>"
} > "$gallery/index.html"
for page in $(seq 1 10); do
    {
        echo "<html><body><a href=\"index.html\">Index</a>"
        for i in $(seq 1 20); do
            n=$(( (page - 1) * 20 + i ))
            echo "<a href=\"photos/photo$n.jpg\"><img src=\"thumbs/thumb$n.jpg\"></a>"
        done
        echo "</body></html>"
    } > "$gallery/page$page.html"
done
# The crawl does not decode pictures: sized random bytes stand in for photos (~150 KB) and
# thumbnails (~6 KB).
for n in $(seq 1 200); do
    head -c $(( 100000 + n * 500 )) /dev/urandom > "$gallery/photos/photo$n.jpg"
    head -c $(( 4000 + n * 20 )) /dev/urandom > "$gallery/thumbs/thumb$n.jpg"
done

read -r docs_port gallery_port < <(python3 -c '
import socket
ports = []
sockets = []
for _ in range(2):
    s = socket.socket(); s.bind(("127.0.0.1", 0)); ports.append(s.getsockname()[1]); sockets.append(s)
print(*ports)')

mkdir -p "$work/tmp"
cat > "$work/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log warn;
events { worker_connections 256; }
http {
    access_log off;
    client_body_temp_path $work/tmp/body;
    proxy_temp_path $work/tmp/proxy;
    fastcgi_temp_path $work/tmp/fastcgi;
    uwsgi_temp_path $work/tmp/uwsgi;
    scgi_temp_path $work/tmp/scgi;
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    sendfile on;
    server { listen 127.0.0.1:$docs_port; root $docs; }
    server { listen 127.0.0.1:$gallery_port; root $gallery; }
}
CONF
"$nginx" -p "$work" -c "$work/nginx.conf" &
nginx_pid=$!
for _ in $(seq 1 100); do
    (exec 3<>/dev/tcp/127.0.0.1/$gallery_port) 2>/dev/null && break
    sleep 0.05
done

now() { date +%s.%N; }
pictures() { find "$1" -type f \( -iname '*.png' -o -iname '*.gif' -o -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.jpe' \) | wc -l; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Wall time of one crawl into a fresh folder; the folder is left for counting.
timed() {
    local dir=$1; shift
    rm -rf "$dir"
    local start end
    start=$(now)
    "$@" > /dev/null || true
    end=$(now)
    awk "BEGIN { print $end - $start }"
}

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
