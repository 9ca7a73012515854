#!/bin/sh
# Rebuild the tables from their pinned sources and require the committed
# files in table/ to match byte for byte.
set -u
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
out=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-tables.XXXXXX") || exit 1
trap 'rm -rf "$out"' EXIT INT TERM

python3 "$root/tools/make-tables" --out "$out" || { echo "make-tables failed"; exit 1; }

status=0
for f in gbdataenc.txt gbsort.gdx cedict.gb cedictenc.ucs strokes.dat ARPHICPL.TXT frequency.txt words.dat hsk.txt radicals.txt; do
    if ! cmp "$root/table/$f" "$out/$f"; then
        echo "table/$f differs from a fresh build"
        status=1
    fi
done
[ $status -eq 0 ] && echo "table/ matches a fresh build"
exit $status
