#!/usr/bin/env bash
# Sets up a Debian 12 (bookworm) or Debian 13 (trixie) machine for Tarvolin, builds
# it, and then either starts the program or runs every test. Safe to run again: it
# installs only what is missing and rebuilds only what changed.
#
#   ./setup.sh run             install, build, start the program
#   ./setup.sh test            install, build, run all tests (also under ASan/UBSan)
#   ./setup.sh test PRESET...  the same for the named presets only (asan, default)
#   ./setup.sh install         install what `test` needs, and stop
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-}
presets=("${@:2}")
if [[ $mode != run && $mode != test && $mode != install ]] || { [[ $mode != test ]] && ((${#presets[@]})); }; then
    echo "usage: $0 run|test [asan|default]...|install" >&2
    exit 2
fi
for preset in "${presets[@]}"; do
    [[ $preset == asan || $preset == default ]] || { echo "$0: no preset $preset (asan, default)" >&2; exit 2; }
done
((${#presets[@]})) || presets=(asan default)

# The releases whose packages the lists below name.
release=$( (. /etc/os-release && echo "${ID:-}:${VERSION_ID:-}") 2>/dev/null || true)
case $release in
debian:12 | debian:13) ;;
*)
    echo "$0: this machine is $( (. /etc/os-release && echo "${PRETTY_NAME:-}") 2>/dev/null || echo unknown); Tarvolin is set up on Debian 12 (bookworm) and Debian 13 (trixie) only" >&2
    exit 1
    ;;
esac

# What building and running need: compiler and build tools, the libraries the
# program links (Qt, SQLite, fontconfig) with their headers, the icon renderer the
# build uses, Qt's Hungarian button texts and the fonts the windows are drawn in.
run_packages=(
    cmake ninja-build g++ pkg-config gzip
    qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev libsqlite3-dev libfontconfig-dev
    librsvg2-bin qt6-translations-l10n fonts-wine fonts-dejavu-core
)
# What the tests need besides: formatting, an X server with a window manager, its
# tools and a settings manager (to change the desktop's scale under the window),
# the desktop and package validators, a screen reader with its buses, two desktop
# themes' palettes (Qt's GTK 3 theme, qt6ct), and gdk-pixbuf with its SVG loader for
# Python, which loads the icon as GNOME Shell does.
# The formatting is checked with clang-format 14 alone, which Debian 13 no longer has
# (there the check is skipped): other versions format the same file differently.
test_packages=(
    python3
    xvfb openbox x11-utils imagemagick wmctrl xdotool xsettingsd
    desktop-file-utils appstream dpkg-dev file lintian man-db groff-base
    orca speech-dispatcher at-spi2-core dbus-daemon dbus-bin python3-pyatspi libglib2.0-bin
    qt6-gtk-platformtheme qt6ct
    python3-gi gir1.2-gdkpixbuf-2.0 librsvg2-common
)
[[ $release == debian:12 ]] && test_packages+=(clang-format-14)
packages=("${run_packages[@]}")
if [[ $mode != run ]]; then
    packages+=("${test_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
    sudo=()
    ((EUID == 0)) || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The two configurations are CMakePresets.json's, which an IDE uses too: `default`
# (build/, RelWithDebInfo, warnings as errors) and `asan` (build-asan/, Debug under
# ASan and UBSan). `run` leaves the tests out of build/ (they need the test
# packages); `test` brings them in again.
configure() { # preset, build-dir, extra cmake arguments...
    local preset=$1 dir=$2
    shift 2
    if [[ ! -f $dir/build.ninja ]] || { [[ $mode == test ]] && grep -qx 'BUILD_TESTING:BOOL=OFF' "$dir/CMakeCache.txt"; }; then
        cmake --preset "$preset" "$@" >/dev/null
    fi
}

if [[ $mode == run ]]; then
    configure default build -DBUILD_TESTING=OFF
    cmake --build --preset default --target tarvolin
    exec ./build/tarvolin
fi

if [[ $mode == install ]]; then
    exit 0
fi

# Formatting is part of the tests: every C++ file follows .clang-format, as
# clang-format 14 reads it. Which files are the project's only git knows; outside a
# checkout (an unpacked tarball) it is skipped.
if ! command -v clang-format-14 >/dev/null; then
    echo "warning: clang-format-14 is not available here, so the format check is skipped" >&2
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files '*.cpp' '*.h' | xargs clang-format-14 --dry-run --Werror
else
    echo "warning: not a git checkout, so the format check is skipped" >&2
fi

for preset in "${presets[@]}"; do
    if [[ $preset == asan ]]; then
        configure asan build-asan
        cmake --build --preset asan
        echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
        ctest --preset asan
    else
        configure default build -DBUILD_TESTING=ON
        cmake --build --preset default
        echo "== Tests"
        ctest --preset default
    fi
done
