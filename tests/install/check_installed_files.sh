#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: exactly
# the files of installed-files.txt, an executable program that searches no folder of
# its own for libraries, icons of the size their folder promises, and a desktop entry
# and metainfo that point at installed files.
# Usage: check_installed_files.sh BUILD-DIR EXPECTED-LIST
set -euo pipefail
build=$1
expected=$2

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
if ! log=$(cmake --install "$build" --prefix "$prefix" 2>&1); then
    printf '%s\n' "$log"
    exit 1
fi

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
echo "Installed into $prefix:"
printf '%s\n' "$actual"
if ! diff <(LC_ALL=C sort "$expected") <(printf '%s\n' "$actual"); then
    fail "the installed files differ from $expected ('<' missing, '>' unexpected)"
fi

program=$prefix/bin/tarvolin
[[ -x $program ]] || fail "bin/tarvolin is not executable"
file -b "$program" | grep -q '^ELF .* executable' || fail "bin/tarvolin is no executable: $(file -b "$program")"
if readelf -d "$program" | grep -E 'RPATH|RUNPATH'; then
    fail "bin/tarvolin searches its own folders for libraries"
fi

for png in "$prefix"/share/icons/hicolor/*x*/apps/*.png; do
    [[ -e $png ]] || continue
    size=$(basename "$(dirname "$(dirname "$png")")")
    info=$(file -b "$png")
    [[ $info == "PNG image data, ${size/x/ x }, "* ]] || fail "$png is not a ${size} PNG: $info"
done

entry=$(find "$prefix/share/applications" -name '*.desktop' -print -quit)
if [[ -n $entry ]]; then
    id=$(basename "$entry" .desktop)
    exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [[ -x $prefix/bin/$exec_program ]] || fail "Exec=$exec_program names no installed program"
    [[ -e $prefix/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "Icon=$icon names no installed icon"
    metainfo=$prefix/share/metainfo/$id.metainfo.xml
    grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
        || fail "the metainfo does not launch $id.desktop"
fi

exit $failed
