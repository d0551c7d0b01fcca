#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine, if missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake ninja-build ccache g++ clang libclang-rt-14-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev rapidjson-dev
    libtinyxml2-dev dpkg-dev
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
    wine wine64 xvfb xdotool x11-utils imagemagick locales
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Wine takes its ANSI code page from the locale; the trainers' texts are Windows-1251.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU.utf8$'; then
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi

# tinyxml2 for the mingw and fuzz builds (cmake/TinyXml2.cmake): Debian ships
# no mingw build, so its source package is unpacked into third_party/ once.
# apt-get source needs a deb-src entry: one beside the machine's deb entries.
tinyxml2_dir=third_party/tinyxml2
if [[ ! -f $tinyxml2_dir/tinyxml2.cpp ]]; then
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
            sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
                $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
        else
            sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $sudo tee /etc/apt/sources.list.d/debian-src.list >/dev/null
        fi
        $sudo apt-get update
    fi
    unpack=$(mktemp -d)
    (cd "$unpack" && apt-get source tinyxml2)
    mkdir -p third_party
    rm -rf "$tinyxml2_dir"
    mv "$unpack"/tinyxml2-*/ "$tinyxml2_dir"
    rm -rf "$unpack"
fi
