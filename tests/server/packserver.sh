#!/bin/sh
# The pack server as a CTest fixture: one wensibao-server on a free loopback
# port over a copy of the demo library, for the tests that declare
#   FIXTURES_REQUIRED pack_server
# and read the site root ("http://127.0.0.1:PORT/") from FOLDER/site-root.
#
#   packserver.sh start SERVER LIBRARY FOLDER
#   packserver.sh check FOLDER
#   packserver.sh stop FOLDER
set -eu

case "$1" in
start)
    server=$2 library=$3 folder=$4
    if [ -f "$folder/pid" ]; then
        kill "$(cat "$folder/pid")" 2>/dev/null || true
    fi
    rm -rf "$folder"
    mkdir -p "$folder"
    cp -r "$library" "$folder/library"
    # Output goes to files: a child that kept ctest's pipes would hold the
    # setup test open.
    ASAN_OPTIONS=detect_leaks=0 nohup "$server" --library "$folder/library" --port 0 \
        >"$folder/server.out" 2>"$folder/server.log" </dev/null &
    echo $! >"$folder/pid"
    tries=0
    until grep -q 'listening on' "$folder/server.out" 2>/dev/null; do
        tries=$((tries + 1))
        if [ $tries -gt 200 ] || ! kill -0 "$(cat "$folder/pid")" 2>/dev/null; then
            echo "pack server did not start" >&2
            cat "$folder/server.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    sed -n 's|.*listening on \(http://[^ ]*/\).*|\1|p' "$folder/server.out" >"$folder/site-root"
    echo "pack server at $(cat "$folder/site-root")"
    ;;
check)
    folder=$2
    root=$(cat "$folder/site-root")
    curl -sf "${root}wensi_user/id_qu.php?qu=zi_1&id=zi&lei=cc_biao" | grep -q '^0001zi001'
    ;;
stop)
    folder=$2
    if [ -f "$folder/pid" ]; then
        pid=$(cat "$folder/pid")
        kill "$pid" 2>/dev/null || true
        tries=0
        while kill -0 "$pid" 2>/dev/null && [ $tries -lt 100 ]; do
            tries=$((tries + 1))
            sleep 0.1
        done
        rm -f "$folder/pid"
    fi
    ;;
*)
    echo "usage: packserver.sh start SERVER LIBRARY FOLDER | check FOLDER | stop FOLDER" >&2
    exit 2
    ;;
esac
