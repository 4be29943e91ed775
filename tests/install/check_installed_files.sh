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

for name in tarvolin tarvolin-lookup tarvolin-search-provider; do
    program=$prefix/bin/$name
    [[ -x $program ]] || fail "bin/$name is not executable"
    file -b "$program" | grep -q '^ELF .* executable' || fail "bin/$name is no executable: $(file -b "$program")"
    if readelf -d "$program" | grep -E 'RPATH|RUNPATH'; then
        fail "bin/$name searches its own folders for libraries"
    fi
done
# Neither the look-up nor the search provider needs a window system.
for name in tarvolin-lookup tarvolin-search-provider; do
    if readelf -d "$prefix/bin/$name" | grep -E 'NEEDED.*libQt6(Gui|Widgets)'; then
        fail "bin/$name links Qt's Gui or Widgets"
    fi
done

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

# D-Bus starts the search provider, and the program for the desktop, by the full path
# their service files name, which must be the one installed under this prefix; the
# desktop's files name the provider's bus, and the desktop entry the program's.
for service in "$prefix"/share/dbus-1/services/*.service; do
    [[ -e $service ]] || continue
    exec_line=$(sed -n 's/^Exec=//p' "$service")
    name=$(sed -n 's/^Name=//p' "$service")
    [[ $(basename "$service" .service) == "$name" ]] || fail "$service is not named after its bus name $name"
    if [[ -n $entry && $name == "$(basename "$entry" .desktop)" ]]; then
        [[ $exec_line == "$prefix/bin/tarvolin-launch" ]] || fail "$service: Exec=$exec_line"
        grep -qx 'DBusActivatable=true' "$entry" || fail "the desktop entry is not D-Bus activatable"
        continue
    fi
    [[ $exec_line == "$prefix/bin/tarvolin-search-provider" ]] || fail "$service: Exec=$exec_line"
    grep -qx "BusName=$name" "$prefix"/share/gnome-shell/search-providers/*.ini || fail "GNOME Shell is not told $name"
    grep -qx "X-Plasma-DBusRunner-Service=$name" "$prefix"/share/krunner/dbusplugins/*.desktop \
        || fail "KRunner is not told $name"
done

exit $failed
