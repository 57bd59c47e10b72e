#!/bin/sh
# The Debian package as `make package` makes it, read by lintian: no error
# and no warning; it carries the copyright, the changelog and the manual
# page, and its description is within Debian's 80 columns.
#   package_test.sh <build folder>
set -eu
build="$(cd "$1" && pwd)"
work=$(mktemp -d "${TMPDIR:-/tmp}/enotra-package.XXXXXX")
# CPack's install writes the build's manifest: the one of a real install
# made from this build is put back, so that `make uninstall` still finds it.
manifest="$build/install_manifest.txt"
if [ -f "$manifest" ]; then cp -p "$manifest" "$work/manifest.kept"; fi
cleanup() {
    if [ -f "$work/manifest.kept" ]; then cp -p "$work/manifest.kept" "$manifest"; else rm -f "$manifest"; fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps installs it)"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/out/*.deb)
[ -f "$deb" ] || fail "no package made"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/enotra /usr/lib/eNotra/enotra /usr/share/doc/enotra/copyright /usr/share/doc/enotra/changelog.gz \
    /usr/share/man/man1/enotra.1.gz /usr/share/applications/org.enotra.enotra.desktop; do
    grep -qx "$f" "$work/files" || fail "the package lacks $f"
done

dpkg-deb -f "$deb" Description >"$work/description"
long=$(awk 'length($0) > 80' "$work/description")
[ -z "$long" ] || fail "description lines past 80 columns: $long"

# Every error and warning fails; the pedantic and informational notes do not.
lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian" 2>&1 || {
    cat "$work/lintian" >&2
    fail "lintian found errors or warnings"
}
if grep -E "^[EW]: " "$work/lintian" >&2; then fail "lintian reported the lines above"; fi
echo "the package passes lintian"
