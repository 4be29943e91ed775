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

# What building and running need: compiler and build tools, the libraries the
# program links (Qt, SQLite, fontconfig) with their headers, the icon renderer the
# build uses, Qt's Hungarian button texts and the fonts the windows are drawn in.
run_packages=(
    cmake ninja-build g++ pkg-config gzip
    qt6-base-dev qt6-base-dev-tools libgl-dev libsqlite3-dev libfontconfig-dev
    librsvg2-bin qt6-translations-l10n fonts-wine fonts-dejavu-core
)
# What the tests need besides: formatting, an X server with a window manager and
# its tools, the desktop and package validators, and a screen reader with its buses.
test_packages=(
    clang-format qt6-base-private-dev python3
    xvfb openbox x11-utils imagemagick wmctrl xdotool
    desktop-file-utils appstream dpkg-dev file lintian man-db groff-base
    orca speech-dispatcher at-spi2-core dbus-daemon dbus-bin python3-pyatspi libglib2.0-bin
)
packages=("${run_packages[@]}")
if [[ $mode == test ]]; then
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

# build/ is configured the same way by both modes, except that `run` leaves the tests
# out (they need the test packages); `test` brings them in again.
build_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVOLIN_WERROR=ON)

configure() { # build-dir, extra cmake arguments...
    local dir=$1
    shift
    if [[ ! -f $dir/build.ninja ]] || { [[ $mode == test ]] && grep -qx 'BUILD_TESTING:BOOL=OFF' "$dir/CMakeCache.txt"; }; then
        cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    fi
}

if [[ $mode == run ]]; then
    configure build "${build_options[@]}" -DBUILD_TESTING=OFF
    cmake --build build --target tarvolin
    exec ./build/tarvolin
fi

# Formatting is part of the tests: every C++ file follows .clang-format.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

configure build "${build_options[@]}" -DBUILD_TESTING=ON
configure build-asan -DCMAKE_BUILD_TYPE=Debug -DTARVOLIN_WERROR=ON -DTARVOLIN_SANITIZE=ON -DBUILD_TESTING=ON
cmake --build build-asan
echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir build-asan --output-on-failure
cmake --build build
echo "== Tests"
ctest --test-dir build --output-on-failure
