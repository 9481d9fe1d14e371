#!/usr/bin/env bash
# Builds the pack server and starts it on a pack library at
# http://127.0.0.1:8080/ (the client's default address).
#
# The library (default ~/wensibao-library, or $WENSIBAO_LIBRARY) starts as a
# copy of the demo library the build writes, and is kept from then on: the
# accounts registered and the packs published stay. Arguments are passed on
# (--port N, --listen ADDR, --no-registration).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DWENSI_TESTS=OFF
cmake --build build/release -j "$(nproc)" --target wensibao-server server_demo_library

library="${WENSIBAO_LIBRARY:-$HOME/wensibao-library}"
if [ ! -e "$library/library.sqlite" ]; then
    mkdir -p "$library"
    cp -r build/release/server-library/. "$library/"
    echo "A new pack library in $library, copied from the demo library."
fi
echo "Register an account at http://127.0.0.1:8080/wensi_zu.php (or: build/release/bin/wensibao-server --library $library account add NAME)."
exec build/release/bin/wensibao-server --library "$library" "$@"
