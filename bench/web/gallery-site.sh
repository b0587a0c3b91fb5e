# Shared by the web benchmarks, sourced after $work (a temporary folder), $nginx and $docs (a
# folder to serve besides the gallery) are set: makes the 200-photo gallery (PAGES=n makes n pages
# of 20 photos instead of 10), starts nginx on two free loopback ports ($docs_port, $gallery_port;
# its pid in $nginx_pid) and defines now, pictures, median and timed.

# The gallery: 10 pages, 20 photos each as a thumbnail inside a link to the full photo.
gallery_pages=${PAGES:-10}
gallery=$work/gallery
mkdir -p "$gallery/photos" "$gallery/thumbs"
{
    echo "<html><body><h1>Gallery</h1>"
    for page in $(seq 1 "$gallery_pages"); do echo "<a href=\"page$page.html\">Page $page</a>"; done
    echo "</body></html>"
} > "$gallery/index.html"
for page in $(seq 1 "$gallery_pages"); do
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
for n in $(seq 1 $(( gallery_pages * 20 ))); do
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

