#!/usr/bin/env bash
# Installs what is missing, builds Release, installs the program into the
# author's run directory and starts it there.
#
# The run directory (default ~/wensibao, or $WENSIBAO_HOME) outlives the
# build tree: installing replaces the program files and adds missing data
# files, but never overwrites or deletes a data file that exists, so the
# author's chapters, fields and backups survive every rebuild and update.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DWENSI_TESTS=OFF
cmake --build build/release -j "$(nproc)"

home="${WENSIBAO_HOME:-$HOME/wensibao}"
mkdir -p "$home"
for program in wensibao wensibao-cli wensibao-cli-qt wensibao-eval; do
    install -m 755 "build/release/bin/$program" "$home/$program.new"
    mv -f "$home/$program.new" "$home/$program"
done
# Data: add what is missing, keep what exists.
cp -rn build/release/bundled/. "$home/"

if [ "${WENSIBAO_NO_START:-}" = "1" ]; then
    echo "Installed into $home"
    exit 0
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: starting on a virtual X server (xvfb-run)."
    exec xvfb-run -a "$home/wensibao"
fi
exec "$home/wensibao"
