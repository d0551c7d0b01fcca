#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine, if missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake ninja-build ccache g++ clang libclang-rt-14-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev rapidjson-dev
    libtinyxml2-dev libasmjit-dev libcapstone-dev dpkg-dev
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
    wine wine64 xvfb xdotool x11-utils imagemagick locales socat
    libx11-dev libxi-dev libxtst-dev libsdl2-dev
    libimgui-dev libglib2.0-dev fonts-dejavu-core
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

# The libraries that Debian ships no mingw build of, from their source packages,
# unpacked into third_party/ once: tinyxml2 for the mingw and fuzz builds
# (cmake/TinyXml2.cmake), asmjit and capstone for the mingw builds of
# trainer-pack (cmake/Asmjit.cmake, cmake/Capstone.cmake).
# apt-get source needs a deb-src entry: one beside the machine's deb entries.
unpack_source() { # package, directory, a file that shows it is there
    local package=$1 dir=third_party/$2 marker=$3
    [[ -f $dir/$marker ]] && return
    local sudo=""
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
    local unpack
    unpack=$(mktemp -d)
    (cd "$unpack" && apt-get source "$package")
    mkdir -p third_party
    rm -rf "$dir"
    mv "$unpack"/"$package"-*/ "$dir"
    rm -rf "$unpack"
}
unpack_source tinyxml2 tinyxml2 tinyxml2.cpp
unpack_source asmjit asmjit src/asmjit/x86/x86assembler.cpp
unpack_source capstone capstone arch/X86/X86Disassembler.c
