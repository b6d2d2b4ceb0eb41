#!/usr/bin/env bash
# Makes the hostile inputs the readers must end on quickly, opens each through
# open_audio (Brevanta's open driver) and, when the tree builds it, open_music
# (Kelvo's), under /usr/bin/time -v, and prints a table: input, tool, exit
# status, wall seconds, CPU seconds (user and system), peak resident memory,
# peak disk the tool's temporary and data folders took (du, sampled every
# 50 ms) and what they held when it ended, and the tool's message when it
# printed one. Large inputs are sparse files (truncate), so they take next to
# no disk, or music made long by repeating a minute of it (ffmpeg, stream
# copy); all of them live in a temporary folder removed at the end. Not a
# test: nothing fails on a slow figure.
#   bench/hostile-inputs.sh              Release build in build-release/
#   BUILD_DIR=/tmp/rel JOBS=3 bench/hostile-inputs.sh
#   ONLY="4g.wav tone.wav" bench/hostile-inputs.sh   those inputs alone
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BUILD_DIR:-$root/build-release}"
jobs="${JOBS:-3}"

for tool in sox lame ffmpeg python3 truncate du /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUVO_BUILD_TESTS=OFF \
    -DZUVO_BUILD_BENCH=ON >/dev/null
tools=(open_audio)
# The whole list first: grep -q would end the pipe early, and pipefail would
# count ninja's broken pipe as "no such target".
targets=$(ninja -C "$build" -t targets all 2>/dev/null || true)
if grep -q '^open_music:' <<<"$targets"; then
    tools+=(open_music)
fi
cmake --build "$build" -j "$jobs" --target "${tools[@]}" >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/hostile-inputs-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# A second of tone as WAV and as an MP3 of about 20 KB, and 30 s as MP3.
sox -n -r 44100 -c 2 -b 16 tone.wav synth 1 sine 440 gain -6
lame --quiet -b 160 -t tone.wav tone.mp3
sox -n -r 44100 -c 2 -b 16 song.wav synth 30 sine 440 gain -6
lame --quiet -b 128 song.wav song.mp3

python3 - <<'PY'
import struct

def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])

def tag(frame_id, text):
    body = frame_id + struct.pack('>I', len(text) + 1) + b'\0\0' + b'\0' + text
    return b'ID3\3\0\0' + syncsafe(len(body)) + body

import random

audio = open('tone.mp3', 'rb').read()
# A broken download: random bytes behind the frames.
noise = random.Random(33).randbytes(1024 * 1024)
with open('noise-tail-1m.mp3', 'wb') as f:
    f.write(open('song.mp3', 'rb').read() + noise)
with open('chained-tags.mp3', 'wb') as f:
    f.write(tag(b'TIT2', b'First') + tag(b'TPE1', b'Other') * 15999 + audio)

def fmt(channels=2, rate=44100, bits=16):
    align = channels * bits // 8
    return b'fmt ' + struct.pack('<IHHIIHH', 16, 1, channels, rate, rate * align, align, bits)

def riff(body):
    return b'RIFF' + struct.pack('<I', (len(body) + 4) & 0xFFFFFFFF) + b'WAVE' + body

samples = open('tone.wav', 'rb').read()[44:]
with open('data-before-fmt.wav', 'wb') as f:
    f.write(riff(b'data' + struct.pack('<I', len(samples)) + samples + fmt()))
# Headers only: truncate makes the samples (zeros) behind them.
with open('ffff-over-5g.wav', 'wb') as f:
    f.write(riff(fmt() + b'data' + struct.pack('<I', 0xFFFFFFFF)))
size = 4 * 1024 ** 3 - 64
with open('4g.wav', 'wb') as f:
    f.write(riff(fmt() + b'data' + struct.pack('<I', size)))
PY
cp tone.wav zero-tail.wav
truncate -s +512M zero-tail.wav
truncate -s 5G ffff-over-5g.wav
truncate -s $((4 * 1024 * 1024 * 1024 - 64 + 44)) 4g.wav
# 7 h of 44.1 kHz stereo (4 445 280 000 bytes of samples) as ffmpeg writes it
# to a pipe, with 0xFFFFFFFF for its sizes; and an RF64 file whose ds64 chunk
# states 4 GiB + 400 bytes of samples. Both past what a clip holds.
ffmpeg -v error -f lavfi -i sine=duration=1 -ac 2 -c:a pcm_s16le -f wav - | cat >streamed-7h.wav
truncate -s +$((4445280000 - 176400)) streamed-7h.wav
python3 - <<'PY'
import struct
fmt = b'fmt ' + struct.pack('<IHHIIHH', 16, 1, 2, 44100, 176400, 4, 16)
data = 4 * 1024 ** 3 + 400
# The RIFF size counts "WAVE", the 36-byte ds64 chunk, fmt, the data header and data.
riff = 4 + 36 + len(fmt) + 8 + data
ds64 = b'ds64' + struct.pack('<IQQQI', 28, riff, data, data // 4, 0)
with open('rf64-over-4g.wav', 'wb') as f:
    f.write(b'RF64' + struct.pack('<I', 0xFFFFFFFF) + b'WAVE' + ds64 + fmt + b'data' +
            struct.pack('<I', 0xFFFFFFFF))
PY
truncate -s +$((4 * 1024 * 1024 * 1024 + 400)) rf64-over-4g.wav
# WAVs the WAV reader's rules refuse, which go to the decoder: 24-bit and
# 32-bit PCM under the plain format tag, a 16-bit record whose byte rate is
# off by 2 (all streamed, sizes 0xFFFFFFFF) and 24-bit RF64, each decoding to
# more than a clip holds; 24-bit of 1.6 GB, more than Kelvo's music holds;
# and a quarter second of RF64 whose ds64 chunk states 2^32 or 2^62 bytes.
python3 - <<'PY'
import math
import struct

def fmt(bits=16, channels=2, rate=48000, byte_rate_off=0):
    align = channels * ((bits + 7) // 8)
    return b'fmt ' + struct.pack('<IHHIIHH', 16, 1, channels, rate,
                                 rate * align + byte_rate_off, align, bits)

def streamed(name, record):
    with open(name, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', 0xFFFFFFFF) + b'WAVE' + record + b'data' +
                struct.pack('<I', 0xFFFFFFFF))

def rf64(name, record, stated, frame, samples=b''):
    ds64 = b'ds64' + struct.pack('<IQQQI', 28, 0xFFFFFFFFFFFFFFFF, stated, stated // frame, 0)
    with open(name, 'wb') as f:
        f.write(b'RF64' + struct.pack('<I', 0xFFFFFFFF) + b'WAVE' + ds64 + record + b'data' +
                struct.pack('<I', 0xFFFFFFFF) + samples)

streamed('s24-plain-6g.wav', fmt(24))
streamed('s32-plain-9g.wav', fmt(32))
streamed('s16-rate-off-6g.wav', fmt(16, rate=44100, byte_rate_off=2))
streamed('s24-plain-1g6.wav', fmt(24))
rf64('rf64-s24-6g.wav', fmt(24), 6442450890, 6)
tone = b''.join(struct.pack('<h', int(8000 * math.sin(2 * math.pi * 440 * i / 8000)))
                for i in range(2000))
rf64('rf64-4k-states-2e32.wav', fmt(channels=1, rate=8000), 1 << 32, 2, tone)
rf64('rf64-4k-states-2e62.wav', fmt(channels=1, rate=8000), 1 << 62, 2, tone)
PY
truncate -s +6442450890 s24-plain-6g.wav s16-rate-off-6g.wav rf64-s24-6g.wav
truncate -s +9000000000 s32-plain-9g.wav
truncate -s +1610612742 s24-plain-1g6.wav
# A 7-byte LIST chunk and its pad byte before the data (the WAV reader, which
# steps over chunks by their sizes alone, lands on the pad byte and finds no
# samples; the decoder reads them all): 16-bit stereo, 8-bit mono and A-law,
# streamed, decoding past what a clip holds, and 16-bit stereo one frame past
# Kelvo's music. Two fmt/data pairs whose first pair is 1 GiB + 4 bytes (past
# Kelvo's music) and whose last is a quarter second, and the reverse. An RF64
# whose ds64 data size is odd (401), whose first data header says 0, then a
# pad byte and a second data chunk of 8 bytes, which the decoder reads.
python3 - <<'PY'
import struct

def fmt(tag=1, channels=2, rate=44100, bits=16):
    align = channels * bits // 8
    return b'fmt ' + struct.pack('<IHHIIHH', 16, tag, channels, rate, rate * align, align, bits)

padded = b'LIST' + struct.pack('<I', 7) + b'INFOabc' + b'\0'
for name, record in (('padded-s16-6g.wav', fmt()), ('padded-u8-3g3.wav', fmt(1, 1, 8000, 8)),
                     ('padded-alaw-3g3.wav', fmt(6, 1, 8000, 8)),
                     ('padded-s16-1g-and-a-frame.wav', fmt())):
    with open(name, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', 0xFFFFFFFF) + b'WAVE' + record + padded + b'data' +
                struct.pack('<I', 0xFFFFFFFF))

def pairs(name, sizes):
    # The samples are holes of the file: only the headers are written.
    with open(name, 'wb') as f:
        f.write(b'RIFF\xff\xff\xff\xffWAVE')
        for size in sizes:
            f.write(fmt() + b'data' + struct.pack('<I', size))
            f.seek(size, 1)
        f.truncate()

pairs('pairs-1g-then-quarter.wav', [2 ** 30 + 4, 44100])
pairs('pairs-quarter-then-1g.wav', [44100, 2 ** 30 + 4])
ds64 = b'ds64' + struct.pack('<IQQQI', 28, 0, 401, 401, 0)
with open('rf64-odd-pad.wav', 'wb') as f:
    f.write(b'RF64' + struct.pack('<I', 0xFFFFFFFF) + b'WAVE' + ds64 + fmt(1, 1, 8000, 8) +
            b'data' + struct.pack('<I', 0) + bytes(401) + b'\0' + b'data' + struct.pack('<I', 8) +
            b'\x40' * 8)
PY
truncate -s +6442450890 padded-s16-6g.wav
truncate -s +3300000000 padded-u8-3g3.wav padded-alaw-3g3.wav
truncate -s +$((1024 * 1024 * 1024 + 4)) padded-s16-1g-and-a-frame.wav
cp tone.mp3 junk-1g.mp3
truncate -s +1G junk-1g.mp3
# 6 h 40 min of 48 kHz stereo (4.6 GB of samples, past what a clip holds), a
# minute of tone repeated: an MP3 whose info frame states its length, one
# without that frame, and an Ogg Vorbis file.
ffmpeg -v error -f lavfi -i sine=frequency=440:sample_rate=48000:duration=60 -ac 2 \
    -c:a libmp3lame -b:a 32k minute.mp3
ffmpeg -v error -f lavfi -i sine=frequency=440:sample_rate=48000:duration=60 -ac 2 \
    -c:a libvorbis minute.ogg
ffmpeg -v error -stream_loop -1 -i minute.mp3 -t 24000 -c copy 6h40-info.mp3
ffmpeg -v error -stream_loop -1 -i minute.mp3 -t 24000 -c copy -write_xing 0 6h40-bare.mp3
ffmpeg -v error -stream_loop -1 -i minute.ogg -t 24000 -c copy 6h40.ogg

# tone.wav first: what starting the tool and opening a plain file cost.
inputs=(tone.wav chained-tags.mp3 noise-tail-1m.mp3 zero-tail.wav ffff-over-5g.wav junk-1g.mp3
    data-before-fmt.wav 4g.wav streamed-7h.wav rf64-over-4g.wav s24-plain-6g.wav s32-plain-9g.wav
    s16-rate-off-6g.wav rf64-s24-6g.wav s24-plain-1g6.wav rf64-4k-states-2e32.wav
    rf64-4k-states-2e62.wav padded-s16-6g.wav padded-u8-3g3.wav padded-alaw-3g3.wav
    padded-s16-1g-and-a-frame.wav pairs-1g-then-quarter.wav pairs-quarter-then-1g.wav
    rf64-odd-pad.wav 6h40-info.mp3 6h40-bare.mp3 6h40.ogg)
# ONLY="a.wav b.wav" times those inputs alone.
if [ -n "${ONLY:-}" ]; then
    read -r -a inputs <<<"$ONLY"
fi
printf '%-22s %-11s %6s %8s %7s %9s %9s %8s  %s\n' input tool status "wall s" "cpu s" \
    "peak MB" "disk MB" "left MB" message
for input in "${inputs[@]}"; do
    for tool in "${tools[@]}"; do
        # The tool's own folders: sample stores and working files go here.
        run="$work/run"
        rm -rf "$run"
        mkdir -p "$run/tmp" "$run/data"
        status=0
        HOME="$run" XDG_DATA_HOME="$run/data" TMPDIR="$run/tmp" \
            /usr/bin/time -v -o time.txt "$build/bench/$tool" "$work/$input" >/dev/null \
            2>err.txt &
        pid=$!
        disk=0
        while kill -0 "$pid" 2>/dev/null; do
            used=$(du -sk "$run" 2>/dev/null | cut -f1)
            if [ "${used:-0}" -gt "$disk" ]; then disk=$used; fi
            sleep 0.05
        done
        wait "$pid" || status=$?
        left=$(du -sk "$run" | cut -f1)
        # The last line in Chinese: the message the user would see.
        message=$(LC_ALL=C grep -a '[^ -~]' err.txt | tail -n 1 || true)
        wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' time.txt |
            awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }')
        cpu=$(sed -n -e 's/.*User time (seconds): //p' -e 's/.*System time (seconds): //p' \
            time.txt | awk '{ s += $1 } END { printf "%.2f", s }')
        rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt |
            awk '{ printf "%.0f", $1 / 1024 }')
        printf '%-22s %-11s %6s %8s %7s %9s %9s %8s  %s\n' "$input" "$tool" "$status" "$wall" \
            "$cpu" "$rss" "$((disk / 1024))" "$((left / 1024))" "$message"
    done
done
