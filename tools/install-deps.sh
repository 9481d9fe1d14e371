#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running need.
# Idempotent: only what is missing is installed.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache
    qt6-base-dev qt6-declarative-dev libqt6opengl6-dev qt6-translations-l10n
    libzip-dev libcurl4-openssl-dev zlib1g-dev libpng-dev libx11-dev libxcb-keysyms1-dev
    qt6-charts-dev
    libcpp-httplib-dev libqt6sql6-sqlite curl
    libqt6sql6-psql postgresql nginx-light wrk
    libopencc-dev libopencc-data
    libdtl-dev
    libgtest-dev libbenchmark-dev
    unicode-data python3
    xvfb xauth xdotool
    fonts-noto-cjk
    clang-14 libclang-rt-14-dev
    appstream desktop-file-utils dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
