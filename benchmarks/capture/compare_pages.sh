#!/bin/sh
# compare_pages.sh [--docs] [BUILD_DIR] [N]
#
# Saves each test page of hard kinds (tests/support/fixtures/kinds) and the
# capture benchmark's page (mkpage.py, N more pictures, 200 by default) three
# ways: with the program headless (save_page), with the program on the
# desktop engine (save_page --desktop), and with wget -p -k -E; then judges
# every copy beside its live page with compare_page, and prints one table for
# the kinds pages and one for the benchmark's page, with the machine's load.
# The pages are served from 127.0.0.1 by kinds_site.py; nothing else is
# fetched.
#
# With --docs the pages are others' instead: HTML manuals of Debian's
# documentation packages (a frame set, Sphinx, doxygen and javadoc pages with
# their scripts, pages in EUC-KR and ISO-8859-1, pages of pictures), served
# from /usr/share/doc the same way and judged the same three ways in one
# table. Pages of packages not installed are named and left out;
# scripts/install-deps --docs installs them.
set -u
docs=""
if [ "${1:-}" = "--docs" ]; then docs=1; shift; fi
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
python3 "$here/kinds_site.py" "$work/port" "$work/bench" /usr/share/doc &
server=$!
# A loaded machine may take seconds to start the server.
for _ in $(seq 300); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { echo "the pages' server did not start" >&2; exit 2; }
origin="http://127.0.0.1:$(cat "$work/port")"

kinds="broken.htm base/relative.htm base/absolute.htm frames/frames.htm frames/frameset.htm
charset/big5.htm charset/sjis.htm charset/cp1252.htm names/names.htm css/css.htm script/script.htm
script/deep/rooted.htm"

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
  # The browser engine may die on its way out of a heavy page before it has
  # printed anything: the page is judged once more rather than left out.
  rows=$("$compare" "$@" "$url" "headless=$headless" "desktop=$desktop" "wget=$wgot" 2>>"$work/log")
  [ -n "$rows" ] || rows=$("$compare" "$@" "$url" "headless=$headless" "desktop=$desktop" "wget=$wgot" 2>>"$work/log")
  [ -n "$rows" ] || rows="$name: compare_page gave no answer (see the log)"
  echo "$rows"
}

echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc --all) cores, $(nproc) of them for this run"
echo
if [ -n "$docs" ]; then
  # package:page under /usr/share/doc:the name it has in the table
  pages="ant-doc:ant/manual/index.html:ant-frameset
ant-doc:ant/manual/Tasks/javac.html:ant-javac
ant-doc:ant/api/index.html:javadoc-index
ant-doc:ant/api/org/apache/tools/ant/Project.html:javadoc-class
python3.11-doc:python3.11/html/index.html:sphinx-index
python3.11-doc:python3.11/html/library/turtle.html:sphinx-turtle
python3.11-doc:python3.11/html/library/functions.html:sphinx-functions
python3.11-doc:python3.11/html/search.html:sphinx-search
apache2-doc:apache2-doc/manual/en/index.html:manual-en
apache2-doc:apache2-doc/manual/en/mod/core.html:manual-core
apache2-doc:apache2-doc/manual/ko/index.html:manual-euc-kr
apache2-doc:apache2-doc/manual/de/mod/index.html:manual-latin1
libexiv2-doc:libexiv2-doc/html/index.html:doxygen-index
libexiv2-doc:libexiv2-doc/html/classExiv2_1_1Image.html:doxygen-class
gri-html-doc:gri/html/index.html:gri-index
gri-html-doc:gri/html/Examples.html:gri-examples"
  echo "Pages of installed documentation packages ($origin/docs/...)"
  first=""
  missing=""
  for entry in $pages; do
    package=${entry%%:*}; page=${entry#*:}; label=${page#*:}; page=${page%%:*}
    if [ ! -f "/usr/share/doc/$page" ]; then
      case " $missing " in *" $package "*) ;; *) missing="$missing $package" ;; esac
      continue
    fi
    judge "$origin/docs/$page" "$page" --name "$label" $first
    first="--no-header"
  done
  [ -z "$missing" ] || echo "left out, not installed:$missing (scripts/install-deps --docs installs them)"
  echo
  echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  if [ -n "${COMPARE_LOG:-}" ]; then cp "$work/log" "$COMPARE_LOG"; fi
  exit 0
fi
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
