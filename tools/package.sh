#!/usr/bin/env bash
# Installs what is missing, builds Release (the build tree tools/run.sh
# uses) and makes the Debian package in build/package/. Its dependencies
# are computed by dpkg-shlibdeps from the programs' libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DWENSI_TESTS=OFF
cmake --build build/release -j "$(nproc)"
rm -rf build/package
cpack --config build/release/CPackConfig.cmake -B build/package
rm -rf build/package/_CPack_Packages
ls build/package/*.deb
dpkg-deb --field build/package/*.deb Package Version Depends
