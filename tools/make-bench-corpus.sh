#!/usr/bin/env bash
# Makes a large collection category for the benchmarks from Debian's Chinese
# fortune texts (package fortunes-zh: classical poems and sayings, UTF-8):
# the package is downloaded, not installed, its texts are stripped of their
# colour codes and "%" separators, converted to GBK with CRLF line ends, and
# written as numbered files until the category holds SIZE_MB megabytes.
# Nothing of it is committed.
#
#   bash tools/make-bench-corpus.sh CATEGORY_FOLDER [SIZE_MB]
set -euo pipefail
dest=${1:?usage: make-bench-corpus.sh CATEGORY_FOLDER [SIZE_MB]}
size_mb=${2:-22}
limit=$((size_mb * 1024 * 1024))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download -q fortunes-zh >/dev/null 2>&1) || {
    [ "$(id -u)" = 0 ] || { echo "make-bench-corpus: cannot download fortunes-zh" >&2; exit 1; }
    apt-get update -qq && (cd "$work" && apt-get download -q fortunes-zh >/dev/null 2>&1)
}
dpkg-deb -x "$work"/fortunes-zh_*.deb "$work/x"
src="$work/x/usr/share/games/fortunes"

# One pass over the texts, as GBK with CRLF: colour codes and separators
# gone, characters GBK cannot hold dropped.
for f in chinese tang300 song100; do
    sed -e 's/\x1b\[[0-9;]*m//g' -e '/^%$/d' "$src/$f"
done | iconv -f UTF-8 -t GBK -c | sed -e 's/$/\r/' > "$work/pass.txt"

mkdir -p "$dest"
rm -f "$dest"/*.txt
total=0
n=1
while [ "$total" -lt "$limit" ]; do
    file=$(printf '%s/%02d.txt' "$dest" "$n")
    left=$((limit - total))
    head -c "$left" "$work/pass.txt" > "$file"
    total=$((total + $(stat -c %s "$file")))
    n=$((n + 1))
done
echo "make-bench-corpus: $((n - 1)) files, $total bytes in $dest"
