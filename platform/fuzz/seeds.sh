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
IconFileFuzz)
  # The selector byte (00 a whole file, 01 one entry's DIB image), then the input: icons of 32 bits
  # with alpha and of 8 bits with a palette and a mask, a 1-bit cursor with its hot spot, a 4-bit
  # and a 24-bit image alone.
  python3 - "$out" <<'PY'
import struct, sys, os
out = sys.argv[1]

def dib(w, h, bits, pixels_rows, mask_rows, palette=b''):
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, bits, 0, 0, 0, 0, len(palette) // 4, 0)
    return header + palette + b''.join(pixels_rows) + b''.join(mask_rows)

def row(data):
    return data + b'\0' * ((-len(data)) % 4)

def icon_file(kind, image, hot=(1, 1)):
    entry = struct.pack('<BBBBHHII', 2, 2, 0, 0, hot[0] if kind == 2 else 1, hot[1] if kind == 2 else 32,
                        len(image), 6 + 16)
    return struct.pack('<HHH', 0, kind, 1) + entry + image

mask = [row(b'\x40'), row(b'\x00')]  # bottom row first: one transparent pixel
argb = [row(struct.pack('<II', 0x80FF0000, 0xFF00FF00)), row(struct.pack('<II', 0x00000000, 0xFF0000FF))]
pal8 = b''.join(bytes([i * 60, 255 - i * 60, i * 20, 0]) for i in range(4))
pix8 = [row(bytes([0, 1])), row(bytes([2, 3]))]
pal1 = b'\0\0\0\0' + b'\xff\xff\xff\0'
pix1 = [row(b'\x80'), row(b'\x40')]
pal4 = b''.join(bytes([i * 16, i * 8, 255 - i * 16, 0]) for i in range(16))
pix4 = [row(b'\x1f'), row(b'\xa5')]
pix24 = [row(b'\x10\x20\x30\x40\x50\x60'), row(b'\x70\x80\x90\xa0\xb0\xc0')]
seeds = {
    'icon32': b'\0' + icon_file(1, dib(2, 2, 32, argb, mask)),
    'icon8': b'\0' + icon_file(1, dib(2, 2, 8, pix8, mask, pal8)),
    'cursor1': b'\0' + icon_file(2, dib(2, 2, 1, pix1, mask, pal1), hot=(1, 0)),
    'image4': b'\1' + dib(2, 2, 4, pix4, mask, pal4),
    'image24': b'\1' + dib(2, 2, 24, pix24, mask),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
PY
  ;;
*)
  echo "seeds.sh: no seeds known for $name" >&2
  exit 2
  ;;
esac
