#!/bin/sh
# Installs the built program into a staging folder (DESTDIR) as `make
# install` does, checks the menu entry and the software-centre description
# with the desktop's own validators, starts the installed launcher the way
# a new user does (offscreen, a fresh home) until that user's first start
# has made the tutorial record, and uninstalls again.
#   install_test.sh <build folder>
set -eu
build="$(cd "$1" && pwd)"
prefix=/usr/local
app=org.enotra.enotra

work=$(mktemp -d "${TMPDIR:-/tmp}/enotra-install.XXXXXX")
pgid=""
# The staged install writes the build's manifest: the one of a real install
# made from this build is put back, so that `make uninstall` still finds it.
manifest="$build/install_manifest.txt"
if [ -f "$manifest" ]; then cp -p "$manifest" "$work/manifest.kept"; fi
cleanup() {
    [ -n "$pgid" ] && kill -KILL -- "-$pgid" 2>/dev/null || true
    if [ -f "$work/manifest.kept" ]; then cp -p "$work/manifest.kept" "$manifest"; else rm -f "$manifest"; fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "the install failed"; }
staged_manifest="$work/staged.manifest"
cp "$manifest" "$staged_manifest"
root="$stage$prefix"
prog="$root/lib/eNotra"

# The program folder holds the program and what its first starts copy.
[ -x "$prog/enotra" ] || fail "no program in $prog"
[ -x "$root/bin/enotra" ] || fail "no launcher on the PATH"
for f in eNotra.eno tutorial/v32.txt tutorial/eNotra.htm eNotra.chm/Contents.htm TIPOFDAY.TXT; do
    [ -s "$prog/$f" ] || fail "the program folder lacks $f"
done

# The menu entry and the description pass the validators, and the entry
# starts the launcher that is installed.
desktop="$root/share/applications/$app.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejected $desktop"
appstreamcli validate --no-net "$root/share/metainfo/$app.metainfo.xml" ||
    fail "appstreamcli rejected the metainfo"
grep -qx "Exec=enotra" "$desktop" || fail "the entry does not start enotra"
grep -qx "Icon=$app" "$desktop" || fail "the entry names another icon"

# The icon at every fixed size, each a PNG of that size, and scalable.
for n in 16 22 24 32 48 64 128 256; do
    png="$root/share/icons/hicolor/${n}x${n}/apps/$app.png"
    [ -s "$png" ] || fail "no ${n}x${n} icon"
    # The width and height are the big-endian words at bytes 16 and 20.
    size=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
    [ "$size" = "${n}x${n}" ] || fail "the ${n}x${n} icon is $size"
done
grep -q "<svg" "$root/share/icons/hicolor/scalable/apps/$app.svg" || fail "no scalable icon"

# Every file in the stage is in the manifest, so the uninstall can find it.
(cd "$stage" && find . ! -type d | sed 's|^\.||' | sort) >"$work/staged"
sed "s|^$stage||" "$staged_manifest" | sort >"$work/listed"
cmp -s "$work/staged" "$work/listed" || {
    diff "$work/listed" "$work/staged" >&2 || true
    fail "the manifest and the installed files differ"
}

# A new user's first start through the installed launcher, offscreen. As
# root the launcher refuses while the browser's sandbox is on and says how
# to start it; the start below then turns the sandbox off.
home="$work/home"
mkdir -p "$home/Documents"
# What a fresh account's session has: its own home and no display.
set -- -u DISPLAY -u WAYLAND_DISPLAY -u QTWEBENGINE_CHROMIUM_FLAGS -u QTWEBENGINE_DISABLE_SANDBOX \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$home/run"
if [ "$(id -u)" = 0 ]; then
    status=0
    env "$@" "$root/bin/enotra" 2>"$work/refused" || status=$?
    [ "$status" = 2 ] || fail "as root with the sandbox on the launcher ended with $status"
    grep -q "QTWEBENGINE_DISABLE_SANDBOX=1 enotra" "$work/refused" || fail "the launcher did not say how to start"
    [ ! -e "$home/Documents/eNotra Scrivlet" ] || fail "the refused start made the data folder"
    sandbox=QTWEBENGINE_DISABLE_SANDBOX=1
else
    sandbox=""
fi
# The first start waits in its set-up questions, which nobody offscreen can
# answer; by then the data folder, the database and its tutorial record are
# made. The program runs in a process group of its own, so that it and the
# browser processes it may start go together at the end.
data="$home/Documents/eNotra Scrivlet/eNotra"
# Started in the background, setsid makes the process itself the leader
# (it is no group leader to begin with), so its id is the group's.
env "$@" ${sandbox:+"$sandbox"} setsid "$root/bin/enotra" >"$work/out" 2>&1 &
pid=$!
pgid=$pid
title=""
deadline=$(($(date +%s) + 25))
while [ "$(date +%s)" -lt "$deadline" ]; do
    kill -0 "$pid" 2>/dev/null || break
    if [ -s "$data/Web/1/v32.txt" ] && [ -s "$data/forms.txt" ] && [ -s "$data/eNotra.mdb" ]; then
        title=$(sqlite3 "$data/eNotra.mdb" "SELECT Title FROM Imports WHERE DocNum = 1" 2>/dev/null || true)
        [ -n "$title" ] && break
    fi
    sleep 0.2
done
kill -0 "$pid" 2>/dev/null || { cat "$work/out" >&2; fail "the installed program ended during its first start"; }
[ "$title" = "eNotra Scrivlet Tutorial" ] || {
    cat "$work/out" >&2
    ls -R "$home" >&2 || true
    fail "no tutorial record after the first start (title: '$title')"
}
# The tutorial was copied from the program folder, whole.
for f in $(cd "$prog/tutorial" && ls); do
    cmp -s "$prog/tutorial/$f" "$data/Web/1/$f" || fail "the tutorial file $f was not copied"
done
for d in Backup Images temp Reports; do
    [ -d "$data/$d" ] || fail "the first start made no $d folder"
done
kill -KILL -- "-$pgid" 2>/dev/null || kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pgid=""

# The uninstall removes every installed file and the program folder.
DESTDIR="$stage" cmake -DMANIFEST="$staged_manifest" -P "$(dirname "$0")/../../cmake/uninstall.cmake" ||
    fail "the uninstall failed"
left=$(cd "$stage" && find . ! -type d)
[ -z "$left" ] || fail "the uninstall left: $left"
[ ! -e "$prog" ] || fail "the uninstall left the program folder"
echo "installed, validated, started and uninstalled"
