#!/bin/sh
# The installed `enotra` command as a user meets it in a terminal: it
# answers --help and --version, refuses anything else it is given without
# starting a thing, says in this desktop's words when there is no display,
# and starts only the program installed beside it. The build's launcher is
# laid out as a package lays it out, beside a stand-in program that writes
# down how it was started.
#   launcher_test.sh <build folder>
set -eu
build="$(cd "$1" && pwd)"
work=$(mktemp -d "${TMPDIR:-/tmp}/enotra-launcher.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir -p "$work/usr/bin" "$work/usr/lib/eNotra" "$work/cwd"
cp "$build/bin/enotra" "$work/usr/bin/enotra"
started="$work/started"
cat >"$work/usr/lib/eNotra/enotra" <<STUB
#!/bin/sh
echo "program \$#" >"$started"
STUB
# What `enotra ./x.sh` ran before: a script in the current folder.
cat >"$work/cwd/x.sh" <<STUB
#!/bin/sh
echo "x.sh" >"$started"
STUB
echo "<p>page</p>" >"$work/cwd/page.html"
chmod 755 "$work/usr/bin/enotra" "$work/usr/lib/eNotra/enotra" "$work/cwd/x.sh"
version=$(sed -n 's/^project(eNotra VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

# Runs the launcher from the test's folder with a display of the desktop's
# kind, as a normal user's session has it, unless told otherwise.
run() {
    rm -f "$started"
    status=0
    (cd "$work/cwd" && env -u QTWEBENGINE_CHROMIUM_FLAGS QTWEBENGINE_DISABLE_SANDBOX=1 DISPLAY=:99 "$@") \
        >"$work/out" 2>"$work/err" || status=$?
}
launcher="$work/usr/bin/enotra"

run "$launcher" --help
[ "$status" = 0 ] || fail "--help ended with $status"
grep -q "^Usage: enotra" "$work/out" || fail "--help printed no usage: $(cat "$work/out" "$work/err")"
[ ! -e "$started" ] || fail "--help started the program"

run "$launcher" --version
[ "$status" = 0 ] || fail "--version ended with $status"
[ "$(cat "$work/out")" = "enotra $version" ] || fail "--version printed '$(cat "$work/out")'"
[ ! -e "$started" ] || fail "--version started the program"

# Arguments it does not know: refused, naming the command, nothing run.
for arg in ./x.sh x.sh page.html --no-such-option -x "" "--help=x"; do
    run "$launcher" "$arg"
    [ "$status" = 2 ] || fail "'enotra $arg' ended with $status"
    grep -q "^enotra: " "$work/err" || fail "'enotra $arg' said: $(cat "$work/err")"
    grep -q "enotra --help" "$work/err" || fail "'enotra $arg' did not point to --help"
    [ ! -e "$started" ] || fail "'enotra $arg' started $(cat "$started")"
done

# Plain: the program beside it, with no arguments.
run "$launcher"
[ "$status" = 0 ] || fail "the plain start ended with $status: $(cat "$work/err")"
[ "$(cat "$started" 2>/dev/null)" = "program 0" ] || fail "the plain start ran '$(cat "$started" 2>/dev/null)'"
# Through a link on the PATH, the program the link leads to.
mkdir -p "$work/links"
ln -s "$launcher" "$work/links/enotra"
run env PATH="$work/links:/usr/bin:/bin" enotra
[ "$(cat "$started" 2>/dev/null)" = "program 0" ] || fail "the start through a link ran '$(cat "$started" 2>/dev/null)'"

# No display: said in this desktop's words, and nothing started.
run env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$launcher"
[ "$status" = 1 ] || fail "without a display the launcher ended with $status"
grep -q "needs a graphical session" "$work/err" || fail "without a display it said: $(cat "$work/err")"
grep -q "applications menu" "$work/err" || fail "without a display it did not say where to start it"
if grep -q "make run" "$work/err"; then fail "without a display it spoke of make: $(cat "$work/err")"; fi
[ ! -e "$started" ] || fail "without a display the program was started"

# The program missing beside it: said, and nothing else looked for.
mv "$work/usr/lib/eNotra/enotra" "$work/enotra.kept"
run "$launcher"
[ "$status" = 1 ] || fail "without its program the launcher ended with $status"
grep -q "^enotra: the program is missing" "$work/err" || fail "without its program it said: $(cat "$work/err")"
mv "$work/enotra.kept" "$work/usr/lib/eNotra/enotra"

# As root with the browser's sandbox on: offscreen it says why and how,
# and ends; on a screen it leaves the refusal to the program, whose box a
# start from the menu shows; with the sandbox off either way it starts.
if [ "$(id -u)" = 0 ]; then
    run env -u QTWEBENGINE_DISABLE_SANDBOX -u DISPLAY QT_QPA_PLATFORM=offscreen "$launcher"
    [ "$status" = 2 ] || fail "as root offscreen the launcher ended with $status"
    grep -q "cannot run as root" "$work/err" || fail "as root it said: $(cat "$work/err")"
    grep -q "QTWEBENGINE_DISABLE_SANDBOX=1 enotra" "$work/err" || fail "as root it did not say how to start"
    [ ! -e "$started" ] || fail "as root with the sandbox on the program was started offscreen"
    run env -u QTWEBENGINE_DISABLE_SANDBOX "$launcher"
    [ "$(cat "$started" 2>/dev/null)" = "program 0" ] || fail "as root on a screen the program was not started"
    run env -u QTWEBENGINE_DISABLE_SANDBOX -u DISPLAY QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox "$launcher"
    [ "$(cat "$started" 2>/dev/null)" = "program 0" ] || fail "as root with --no-sandbox the program was not started"
fi
echo "the launcher answers, refuses and starts as it should"
