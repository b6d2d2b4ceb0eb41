#!/usr/bin/env bash
# Times loading and painting LRC files of hostile and ordinary shapes in
# Kelvo's lyrics display (lyrics_load), each shape in a process of its own
# under a time limit, so a shape that freezes the display shows as "killed"
# instead of holding up the rest. Not a test: nothing fails on a slow figure.
#   bench/lyrics-load.sh                      Release build in build-release/
#   BUILD_DIR=/tmp/rel LIMIT=300 bench/lyrics-load.sh [SHAPE...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BUILD_DIR:-$root/build-release}"
limit="${LIMIT:-120}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUVO_BUILD_TESTS=OFF \
    -DZUVO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j 4 --target lyrics_load >/dev/null

shapes=("$@")
if [ ${#shapes[@]} -eq 0 ]; then
    shapes=(song-60-lines 3000-tags-33K 1000-tags-55K 6553-tags-65K 1MiB-1-tag
            1MiB-52428-tags 1MiB-4096-tags-chinese 1MiB-20000-tags-zero-width
            1MiB-1-tag-arabic 1MiB-4096-tags-arabic 1MiB-3000-tags-long-clusters
            1MiB-short-zero-width-lines 1MiB-tags-only 1MiB-lines-of-100-tags 1MiB-short-lines)
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for shape in "${shapes[@]}"; do
    status=0
    timeout "$limit" "$build/bench/lyrics_load" "$shape" || status=$?
    if [ "$status" -eq 124 ]; then
        echo "$shape: killed after $limit s"
    elif [ "$status" -ne 0 ]; then
        echo "$shape: exit status $status"
    fi
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
