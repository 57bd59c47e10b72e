#!/bin/sh
# compare_pages.sh [BUILD_DIR] [N]
#
# Saves each test page of hard kinds (tests/support/fixtures/kinds) and the
# capture benchmark's page (mkpage.py, N more pictures, 200 by default) three
# ways: with the program headless (save_page), with the program on the
# desktop engine (save_page --desktop), and with wget -p -k -E; then judges
# every copy beside its live page with compare_page, and prints one table for
# the kinds pages and one for the benchmark's page, with the machine's load.
# The pages are served from 127.0.0.1 by kinds_site.py; nothing else is
# fetched.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
n=${2:-200}
save="$build/benchmarks/capture/save_page"
compare="$build/benchmarks/capture/compare_page"
for tool in "$save" "$compare"; do
  [ -x "$tool" ] || { echo "missing $tool: build it first" >&2; exit 2; }
done
command -v wget >/dev/null || { echo "wget is missing (scripts/install-deps installs it)" >&2; exit 2; }

work=$(mktemp -d)
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT INT TERM
python3 "$here/mkpage.py" "$n" "$work/bench" >/dev/null
python3 "$here/kinds_site.py" "$work/port" "$work/bench" &
server=$!
# A loaded machine may take seconds to start the server.
for _ in $(seq 300); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { echo "the pages' server did not start" >&2; exit 2; }
origin="http://127.0.0.1:$(cat "$work/port")"

kinds="broken.htm base/relative.htm base/absolute.htm frames/frames.htm frames/frameset.htm
charset/big5.htm charset/sjis.htm charset/cp1252.htm names/names.htm css/css.htm script/script.htm"

# One page saved the three ways and judged; the table's rows on stdout.
judge() {
  url=$1; name=$2; shift 2
  i=$(echo "$name" | tr '/' '_')
  headless=$("$save" "$url" "$work/h/$i" 2>>"$work/log" | tail -n 1)
  desktop=$("$save" "$url" "$work/d/$i" --desktop 2>>"$work/log" | tail -n 1)
  (cd "$work" && mkdir -p "w/$i" && wget -q -p -k -E -nH -P "w/$i" "$url" 2>>"$work/log")
  path=${url#"$origin"/}
  wgot="$work/w/$i/$path"
  [ -f "$wgot" ] || wgot="$wgot.html"
  "$compare" "$@" "$url" "headless=$headless" "desktop=$desktop" "wget=$wgot" 2>>"$work/log"
}

echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc --all) cores, $(nproc) of them for this run"
echo
echo "Pages of hard kinds ($origin/kinds/...)"
first=""
for k in $kinds; do
  judge "$origin/kinds/$k" "$k" $first
  first="--no-header"
done
echo
echo "The capture benchmark's page ($n more pictures)"
judge "$origin/bench/index.html" bench
echo
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -n "${COMPARE_LOG:-}" ]; then cp "$work/log" "$COMPARE_LOG"; fi
