#!/bin/sh
# The folder-view benchmark, all figures in one run:
#  1. listing plus sorting a folder of COUNT JPEG photos (default 1000; COUNT=10000 for the
#     figures the goals name; made once by make-folder.sh) with the folder model, against
#     `find DIR -maxdepth 1 -printf '%s %T@ %f\n'` on the same folder (medians of LIST_REPEATS
#     rounds each, find through hyperfine);
#  2. the same for a folder of EMPTY_COUNT empty .jpg files (default 100000; 0 skips it);
#  3. opening the photo folder in the real main window (offscreen) REPEATS times (default 5), each
#     with an empty thumbnail cache of its own (a first open): the time to the tab and to the
#     first thumbnails, the worst UI stall while opening, while browsing the filmstrip a page at a
#     time through the whole folder (and how much of its worst stall the UI thread spent
#     computing rather than waiting) and while flinging it end to end, and the thumbnail memory
#     and resident memory on the way. Medians, and the worst of all runs;
#  4. opening it again REPEATS times from the thumbnail cache that the last of those runs filled
#     (a second open): the time from the tab first painting its cells to all thumbnails in sight.
# BUILD_DIR names the build folder (default: build beside the sources). ORV_BENCH_NICE_THUMBNAILS=n
# reaches the window benchmark: an experiment that runs the thumbnail workers at nice value n.
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD_DIR:-$HERE/../../build}
LIST_BENCH=$BUILD/bench/orvfolderbench
VIEW_BENCH=$BUILD/bench/orvfolderviewbench
COUNT=${COUNT:-1000}
EMPTY_COUNT=${EMPTY_COUNT:-100000}
REPEATS=${REPEATS:-5}
LIST_REPEATS=${LIST_REPEATS:-21}
for bench in "$LIST_BENCH" "$VIEW_BENCH"; do
    [ -x "$bench" ] || { echo "run.sh: build the project first ($bench is missing)" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "run.sh: hyperfine is missing (scripts/install-deps.sh --extras)" >&2; exit 1; }

FOLDER=$(COUNT=$COUNT "$HERE/make-folder.sh")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# compare_listing FOLDER LABEL: our listing and sorting against find, both from the page cache.
compare_listing() {
    find "$1" >/dev/null
    hyperfine -N --style none --warmup 3 --runs "$LIST_REPEATS" --export-json "$WORK/find.json" \
        "find '$1' -maxdepth 1 -printf '%s %T@ %f\\n'" >/dev/null 2>"$WORK/hyperfine.err" ||
        { cat "$WORK/hyperfine.err" >&2; exit 1; }
    findSeconds=$(sed -n 's/^ *"median": *\([0-9.e-]*\),*$/\1/p' "$WORK/find.json" | head -n 1)
    ours=$("$LIST_BENCH" "$1" "$LIST_REPEATS")
    echo "$ours" | awk -v find="$findSeconds" -v label="$2" '{
        printf "%s: %d files, list + sort by name %.1f ms (first round in a fresh process %.1f ms; sort again by size %.1f ms), find %.1f ms\n",
            label, $2, $4 * 1000, $8 * 1000, $6 * 1000, find * 1000
        printf "  ratio (ours / find, medians of %s): %.2f (first round %.2f)   goal <= 2\n", ENVIRON["LIST_REPEATS"], $4 / find, $8 / find
    }'
}
export LIST_REPEATS

compare_listing "$FOLDER" "Photos ($FOLDER)"
if [ "$EMPTY_COUNT" -gt 0 ]; then
    mkdir "$WORK/empty"
    (cd "$WORK/empty" && seq -f 'p%06g.jpg' 1 "$EMPTY_COUNT" | xargs touch)
    compare_listing "$WORK/empty" "Empty files"
fi

# view_runs OUT [ARGS]: the window REPEATS times, each in a fresh process, with the thumbnail
# cache in $WORK/cache; runs without ARGS are first opens, each from an empty cache.
view_runs() {
    out=$1
    shift
    i=0
    while [ "$i" -lt "$REPEATS" ]; do
        [ "$#" -gt 0 ] || rm -rf "$WORK/cache"
        XDG_CACHE_HOME=$WORK/cache QT_QPA_PLATFORM=offscreen "$VIEW_BENCH" "$FOLDER" "$@" >>"$WORK/$out" \
            2>>"$WORK/view.err" || { cat "$WORK/view.err" >&2; exit 1; }
        i=$((i + 1))
    done
}
# Medians (med[name]) and worst values (worst[name]) of the runs' "name value" lines, for an END
# block after it to print.
STATS='
    { for (i = 1; i < NF; i += 2) { value[$i, NR] = $(i + 1); names[$i] = 1 } }
    END {
        n = NR
        for (name in names) {
            for (r = 1; r <= n; ++r) sorted[r] = value[name, r] + 0
            for (a = 2; a <= n; ++a) for (b = a; b > 1 && sorted[b - 1] > sorted[b]; --b) {
                t = sorted[b]; sorted[b] = sorted[b - 1]; sorted[b - 1] = t }
            med[name] = sorted[int((n + 1) / 2)]
            worst[name] = sorted[n]
        }
    }'

cat "$FOLDER"/*.jpg >/dev/null
view_runs view.out
view_runs second.out --open-only
grep -v -e '^QStandardPaths' -e 'propagateSizeHints' "$WORK/view.err" >&2 || true
awk "$STATS"'
    END {
        printf "Window: %d files, thumbnails of %d px, %d in sight; medians of %d runs (worst run in brackets)\n",
            med["files"], med["thumb_px"], med["in_sight"], n
        printf "  first open (empty thumbnail cache): OpenPath call %.1f ms [%.1f]; tab painted %.1f ms, with its cells %.1f ms; first thumbnail %.1f ms; all in sight %.1f ms [%.1f], %.1f ms after the cells painted [%.1f]\n",
            med["open_path_ms"], worst["open_path_ms"], med["tab_painted_ms"], med["cells_painted_ms"],
            med["first_thumb_ms"], med["visible_thumbs_ms"], worst["visible_thumbs_ms"], med["after_paint_ms"],
            worst["after_paint_ms"]
        printf "  worst UI stall: opening %.1f ms [%.1f]; browsing %d pages in %.1f s %.1f ms [%.1f] (%d over 50 ms [%d]); flinging %.1f ms [%.1f]\n",
            med["open_stall_ms"], worst["open_stall_ms"], med["browse_pages"], med["browse_ms"] / 1000,
            med["browse_stall_ms"], worst["browse_stall_ms"], med["browse_stalls_over_50"],
            worst["browse_stalls_over_50"], med["fling_stall_ms"], worst["fling_stall_ms"]
        stall = worst["open_stall_ms"]
        if (worst["browse_stall_ms"] > stall) stall = worst["browse_stall_ms"]
        if (worst["fling_stall_ms"] > stall) stall = worst["fling_stall_ms"]
        printf "  browsing, what the UI thread computed itself: %.1f ms during its worst stall [%.1f]; at most %.1f ms between two ticks [%.1f]\n",
            med["browse_stall_cpu_ms"], worst["browse_stall_cpu_ms"], med["browse_busiest_ms"], worst["browse_busiest_ms"]
        printf "  worst UI stall of all runs: %.1f ms   goal <= 50\n", stall
        printf "  thumbnail cache: at most %.1f MiB (budget %.1f MiB); resident memory %.0f MiB before opening, %.0f after, %.0f / %.0f / %.0f / %.0f MiB at each quarter of the folder, peak %.0f MiB [%.0f]\n",
            worst["cache_max_mib"], med["cache_budget_mib"], med["rss_before_mib"], med["rss_open_mib"],
            med["rss_q1_mib"], med["rss_q2_mib"], med["rss_q3_mib"], med["rss_q4_mib"], med["peak_rss_mib"],
            worst["peak_rss_mib"]
        if (worst["questions"] > 0) printf "  %d questions were asked while opening (see above)\n", worst["questions"]
    }' "$WORK/view.out"
awk "$STATS"'
    END {
        printf "  second open (thumbnail cache filled by the first): OpenPath call %.1f ms; tab painted %.1f ms, with its cells %.1f ms; all in sight %.1f ms [%.1f]; worst UI stall %.1f ms [%.1f]\n",
            med["open_path_ms"], med["tab_painted_ms"], med["cells_painted_ms"], med["visible_thumbs_ms"],
            worst["visible_thumbs_ms"], med["open_stall_ms"], worst["open_stall_ms"]
        printf "  second open: all thumbnails in sight %.1f ms after the cells painted [%.1f]   goal <= 30\n",
            med["after_paint_ms"], worst["after_paint_ms"]
    }' "$WORK/second.out"
