#!/usr/bin/env bash
# Sets up a Debian 12 machine for Tarvolin, builds it, and then either starts the
# program or runs every test. Safe to run again: it installs only what is missing
# and rebuilds only what changed.
#
#   ./setup.sh run    install, build, start the program
#   ./setup.sh test   install, build, run all tests (also under ASan/UBSan)
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-}
if [[ $mode != run && $mode != test ]]; then
    echo "usage: $0 run|test" >&2
    exit 2
fi

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libsqlite3-dev
    qt6-translations-l10n fonts-wine fonts-dejavu-core
    clang-format xvfb openbox x11-utils imagemagick wmctrl xdotool python3
    librsvg2-bin desktop-file-utils appstream dpkg-dev file lintian man-db groff-base gzip
    qt6-base-private-dev orca speech-dispatcher at-spi2-core dbus-daemon dbus-bin python3-pyatspi libglib2.0-bin
)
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

# build/ is configured the same way by both modes, so whichever runs first sets it up right.
build_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVOLIN_WERROR=ON)

configure() { # build-dir, extra cmake arguments...
    local dir=$1
    shift
    [[ -f $dir/build.ninja ]] || cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

if [[ $mode == run ]]; then
    configure build "${build_options[@]}"
    cmake --build build --target tarvolin
    exec ./build/tarvolin
fi

# Formatting is part of the tests: every C++ file follows .clang-format.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

configure build "${build_options[@]}"
configure build-asan -DCMAKE_BUILD_TYPE=Debug -DTARVOLIN_WERROR=ON -DTARVOLIN_SANITIZE=ON
cmake --build build-asan
echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir build-asan --output-on-failure
cmake --build build
echo "== Tests"
ctest --test-dir build --output-on-failure
