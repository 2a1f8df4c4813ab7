#!/usr/bin/env bash
# The seed inputs of the platform's fuzz targets, shared by the libFuzzer run (scripts/run-fuzz.sh)
# and the fuzz-smoke test of every build (scripts/fuzz-smoke.sh).
#   seeds.sh TARGET_NAME FOLDER [ELFPACK]   writes the seeds into FOLDER
set -euo pipefail
name=$1 out=$2
mkdir -p "$out"
case "$name" in
AviReaderFuzz)
  # Small movies: uncompressed and RLE8 (with a delta), with and without sound and index.
  python3 - "$out" <<'PY'
import struct, sys, os
out = sys.argv[1]

def chunk(cid, data):
    pad = b'\0' if len(data) % 2 else b''
    return cid + struct.pack('<I', len(data)) + data + pad

def lst(kind, body):
    return chunk(b'LIST', kind + body)

def movie(frames, rle, sound=None, index=True, colors=4, w=4, h=2):
    avih = struct.pack('<10I4I', 100000, 0, 0, 0x10, len(frames), 0, 2 if sound else 1, 0, w, h, 0, 0, 0, 0)
    strh = b'vids' + (b'mrle' if rle else b'DIB ') + struct.pack('<IHHIIIIIIII4h', 0, 0, 0, 0, 1, 10, 0, len(frames), 0, 0, 0, 0, 0, w, h)
    bih = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 8, 1 if rle else 0, 0, 0, 0, colors, 0)
    pal = b''.join(bytes([i * 40, 255 - i, i, 0]) for i in range(colors))
    streams = lst(b'strl', chunk(b'strh', strh) + chunk(b'strf', bih + pal))
    if sound:
        ash = b'auds' + struct.pack('<IIHHIIIIIIII4h', 0, 0, 0, 0, 0, 1, 8000, 0, 0, 0, 0, 1, 0, 0, 0, 0)
        streams += lst(b'strl', chunk(b'strh', ash) + chunk(b'strf', struct.pack('<HHIIHH', 1, 1, 8000, 8000, 1, 8)))
    hdrl = lst(b'hdrl', chunk(b'avih', avih) + streams)
    body, idx, pos = b'', b'', 4
    for f in frames:
        c = chunk(b'00dc' if rle else b'00db', f)
        idx += b'00dc' if rle else b'00db'
        idx += struct.pack('<III', 0x10, pos, len(f))
        body += c
        pos += len(c)
        if sound:
            s = chunk(b'01wb', sound)
            idx += b'01wb' + struct.pack('<III', 0x10, pos, len(sound))
            body += s
            pos += len(s)
    data = b'AVI ' + hdrl + lst(b'movi', body)
    if index:
        data += chunk(b'idx1', idx)
    return b'RIFF' + struct.pack('<I', len(data)) + data

raw = [bytes([0, 1, 2, 3, 3, 2, 1, 0]), bytes([1, 1, 2, 2, 3, 3, 0, 0])]
rle = [bytes([4, 1, 0, 0, 0, 3, 1, 2, 3, 0, 1, 0, 0, 1]), bytes([0, 2, 1, 1, 2, 3, 0, 1])]
seeds = {
    'raw': movie(raw, False),
    'rle': movie(rle, True),
    'sound': movie(raw, False, sound=bytes(range(0x70, 0x90))),
    'noindex': movie(rle, True, index=False),
}
for name, data in seeds.items():
    with open(os.path.join(out, name + '.avi'), 'wb') as f:
        f.write(data)
PY
  ;;
*)
  echo "seeds.sh: no seeds known for $name" >&2
  exit 2
  ;;
esac
