#!/usr/bin/env bash
# Times Kelvo's start, from launch until its main window shows, with themes of
# large images: the shipped theme; every image key of the main dialog's theme
# (53) naming one BMP of an 8K screen (7680 x 4320, 32-bit, 133 MB); the same
# keys naming one 1 x 1 PNG padded to 127 MB; and the keys naming four such
# BMPs in turn (two fit the theme's budget, the others are refused). Each run
# is a copy of the program beside the theme, as the build lays them out, on a
# private X server (Xvfb, started by tests/support/with-xvfb.sh), with HOME,
# the runtime and temp folders of its own.
# Prints the load average, each run's seconds and the median per theme.
#
#   bench/theme-start.sh                    build in build-release/, 3 repeats
#   REPEATS=5 BUILD_DIR=/tmp/b bench/theme-start.sh
#   KELVO=/path/to/kelvo bench/theme-start.sh            no build
#   BASELINE=/path/to/older/kelvo bench/theme-start.sh
#       also times that build in the same interleave
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-release}
repeats=${REPEATS:-3}
limit=${LIMIT:-120} # seconds a start may take before the run is given up

for tool in Xvfb xdotool ffmpeg python3; do
    command -v "$tool" >/dev/null || { echo "theme-start.sh: $tool is missing" >&2; exit 1; }
done
# The runs share one private X server, the tests' own: run again on it.
if [ -z "${ZUVO_THEME_BENCH_ON_XVFB:-}" ]; then
    exec env ZUVO_THEME_BENCH_ON_XVFB=1 "$root/tests/support/with-xvfb.sh" "$0" "$@"
fi

kelvo=${KELVO:-}
baseline=${BASELINE:-}
if [ -z "$kelvo" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DZUVO_BUILD_TESTS=OFF >/dev/null
    ninja -C "$build" kelvo >/dev/null
    kelvo=$build/apps/kelvo/kelvo
fi
skin=$(dirname "$kelvo")/skin
[ -f "$skin/neostyle/theme.ini" ] || skin=$build/apps/kelvo/skin
[ -f "$skin/neostyle/theme.ini" ] || { echo "theme-start.sh: no built themes" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zuvo-theme-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The images.
mkdir "$work/images"
for i in 1 2 3 4; do
    ffmpeg -v error -f lavfi -i "color=c=0x$((i * 20))4060:s=7680x4320" -frames:v 1 \
        -pix_fmt bgra "$work/images/screen$i.bmp"
done
python3 - "$work/images/padded.png" <<'EOF'
import struct, sys, zlib
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"\x00\x40\x60\x80")) + chunk(b"IEND", b"")
with open(sys.argv[1], "wb") as f:
    f.write(png + bytes(127 * 1000 * 1000 - len(png)))
EOF

# theme NAME IMAGE...: a program folder whose main dialog's theme names the
# images in turn for its image values (none: the shipped theme).
theme() {
    local name=$1
    shift
    mkdir -p "$work/$name/skin"
    cp -r "$skin/dlgstyle" "$skin/neostyle" "$work/$name/skin/"
    if [ $# -gt 0 ]; then
        for image in "$@"; do
            ln "$work/images/$image" "$work/$name/skin/neostyle/$image"
        done
        python3 - "$work/$name/skin/neostyle/theme.ini" "$@" <<'EOF'
import re, sys
path, images = sys.argv[1], sys.argv[2:]
lines, n = [], 0
for line in open(path, "rb").read().split(b"\n"):
    key, eq, value = line.partition(b"=")
    if eq and re.search(rb"\.(bmp|png|jpg|gif|ico)\s*$", value, re.I):
        line = key + b"=" + images[n % len(images)].encode()
        n += 1
    lines.append(line)
open(path, "wb").write(b"\n".join(lines))
print(n, file=sys.stderr)
EOF
    fi
}
theme shipped
theme bmp53 screen1.bmp 2>"$work/keys"
theme png53 padded.png 2>/dev/null
theme bmp4x 2>/dev/null screen1.bmp screen2.bmp screen3.bmp screen4.bmp
echo "image keys of the main dialog's theme: $(cat "$work/keys")"
# A file written within the last few seconds is read for every key that names
# it (its stamp cannot vouch for it yet): let the images' times fall behind.
sleep 4

export SDL_AUDIODRIVER=dummy ZUVO_SERVICE_HOST=127.0.0.1:9

# start PROGRAM THEME: prints the seconds until the program's window shows.
start() {
    local program=$1 folder=$work/$2
    cp "$program" "$folder/kelvo"
    local home
    home=$(mktemp -d "$work/home-XXXXXX")
    mkdir -m 0700 "$home/run" "$home/tmp"
    local begin now pid
    begin=$(date +%s.%N)
    HOME=$home XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/.config \
        XDG_DATA_HOME=$home/.local/share TMPDIR=$home/tmp \
        "$folder/kelvo" >"$home/out.log" 2>&1 &
    pid=$!
    while ! xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
        now=$(date +%s.%N)
        if ! kill -0 "$pid" 2>/dev/null || awk -v b="$begin" -v n="$now" -v l="$limit" \
            'BEGIN { exit !(n - b > l) }'; then
            echo "theme-start.sh: no window from $program with $2" >&2
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            echo "-"
            return
        fi
        sleep 0.05
    done
    now=$(date +%s.%N)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    rm -rf "$home"
    awk -v b="$begin" -v n="$now" 'BEGIN { printf "%.2f\n", n - b }'
}

median() {
    grep -v -- - "$1" | sort -g | awk '{ v[NR] = $1 }
        END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for name in shipped bmp53 png53 bmp4x; do
    echo "$name, load average $(cut -d' ' -f1-3 /proc/loadavg)"
    : >"$work/ours"
    : >"$work/base"
    for ((i = 0; i < repeats; i++)); do
        start "$kelvo" "$name" >>"$work/ours"
        if [ -n "$baseline" ]; then
            start "$baseline" "$name" >>"$work/base"
        fi
    done
    echo "  this build: $(tr '\n' ' ' <"$work/ours")s, median $(median "$work/ours") s"
    if [ -n "$baseline" ]; then
        echo "  baseline:   $(tr '\n' ' ' <"$work/base")s, median $(median "$work/base") s"
    fi
done
