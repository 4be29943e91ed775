#!/usr/bin/env bash
# Builds the Debian package from a build directory (as `cpack -G DEB` would, but into
# a temporary directory) and checks it: lintian reports no error and no warning, and
# every manual page renders without a warning from man. Lintian's informational tags
# are printed, never fatal.
# Usage: check_package.sh BUILD-DIR
set -euo pipefail
build=$(cd "$1" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! log=$(cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" 2>&1); then
    printf '%s\n' "$log"
    echo "FAIL: cpack could not build the package"
    exit 1
fi
debs=("$scratch"/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
    echo "FAIL: cpack made no single .deb in $scratch"
    exit 1
fi
deb=${debs[0]}

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

echo "== dpkg-deb --info $(basename "$deb")"
dpkg-deb --info "$deb"
echo "== lintian --fail-on error,warning --display-info $(basename "$deb")"
# lintian only warns that it runs as root, which CI does; it stays silent otherwise.
lintian --fail-on error,warning --display-info "$deb" 2>&1 || fail "lintian reports an error or a warning"

root=$scratch/root
dpkg-deb --extract "$deb" "$root"
for page in usr/share/man/{,hu/}man1/{tarvolin,tarvolin-lookup,tarvolin-search-provider}.1.gz; do
    if [[ ! -f $root/$page ]]; then
        fail "the package holds no /$page"
        continue
    fi
    # Warnings go to standard error; the rendered page itself is not needed here.
    warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$root/$page" 2>&1 >/dev/null) \
        || fail "man could not render /$page"
    echo "man --warnings -l /$page: ${warnings:-no warnings}"
    [[ -z $warnings ]] || fail "man warns about /$page"
done

exit $failed
