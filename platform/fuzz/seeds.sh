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
MachineTablesFuzz)
  # The selector byte (00 the registry, 01 the drive table, 02 the attribute store), then the file:
  # good tables, and damaged ones whose bad lines lose only themselves.
  printf '\0TSQREG 1\nK\tHKEY_LOCAL_MACHINE\\Software\\A\nV\t4\tN\t07000000\nV\t1\t\t6100\nK\tHKEY_LOCAL_MACHINE\\Software\\A\\B\nK\tHKEY_CURRENT_USER\\Software\n' > "$out/registry"
  printf '\0\357\273\277TSQREG 1\r\nK\tHKEY_LOCAL_MACHINE\\Software\\A\r\nV\t4\tBad\t0Z\r\ngarbage\r\nV\t4\tN\t07000000\r\nK\tNOT_A_ROOT\\X\r\n' > "$out/registry-damaged"
  printf '\1# letter type folder\nC fixed C\nD cdrom disc - 123456 "LABEL X"\nE fixed e 10 20\nF floppy f\n' > "$out/drives"
  printf '\2%s\n0000000Z /bad\nnot a line\n00000001 /x/y\n' '00000002 /tmp/somewhere' > "$out/attributes"
  ;;
ProfileFuzz)
  # The selector byte (00 an INI file, 01 WinInit.ini, 02 the restart record), then the file.
  printf '\0[windows]\r\nload=a b\r\n\r\n[Fuzz]\r\nkey = "quoted" \r\n;comment\r\nnovalue\r\n[empty]\r\n' > "$out/ini"
  printf '\1[rename]\r\nNUL=C:\\T\\B.TMP\r\nC:\\T\\C.DLL=C:\\T\\A.DLL\r\n[other]\r\nx=y\r\n' > "$out/wininit"
  printf '\2restart 1\n  deleted C:\\X\nrestart 2\n' > "$out/record"
  ;;
LaunchFilesFuzz)
  # The selector byte (00 a shell link, 01 a program stub), then the file.
  printf '\0TSQ-LINK 1\r\ntarget C:\\FUZZ.EXE\r\ndescription Play\r\nicon C:\\FUZZ.EXE,0\r\narguments -x\r\nfolder C:\\\r\n' > "$out/link"
  printf '\1TSQ-PROGRAM 1\r\nprogram tsq\r\nversion 1.2.3.4\r\n' > "$out/stub"
  ;;
HelpFileFuzz)
  # Help files: a small good one (paragraphs, list items, a tab, CR LF), one with many short topics,
  # and damaged ones (a topic without text, text before the first topic).
  printf 'TSQ-HELP 1\r\n@title Fuzz Help\r\n@topic Mills and men\r\nThree men in a row\r\nmake a mill.\r\n\r\n- One\titem.\r\n- Another\r\n  item.\r\n@topic Keys\r\nPress Escape.\r\n' > "$out/good"
  { printf 'TSQ-HELP 1\n@title Many\n'; for i in 1 2 3 4 5 6 7 8; do printf '@topic Topic %s\nText %s with a longer line that wraps in the pane.\n\n- an item\n' "$i" "$i"; done; } > "$out/many"
  printf 'TSQ-HELP 1\n@title Broken\n@topic Empty\n@topic Next\nx\n' > "$out/empty-topic"
  printf 'TSQ-HELP 1\n@title Broken\ntext first\n' > "$out/text-first"
  ;;
HostTextsFuzz)
  # The selector byte (00 lpstat's output, 01 user-dirs.dirs, 02 a shared window list), then the text.
  printf '\0office\nlab-2\n-evil\n' > "$out/lpstat-e"
  printf '\0system default destination: office\n' > "$out/lpstat-d"
  printf '\0office accepting requests since Mon\nold not accepting requests since Tue\n' > "$out/lpstat-a"
  printf '\1XDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_DOCUMENTS_DIR="$HOME/My Documents"\n' > "$out/user-dirs"
  printf '\1XDG_DOCUMENTS_DIR="/srv/documents"\n' > "$out/user-dirs-absolute"
  printf '\0021\tMainFrame\tTSQ\n2\tOther\tsecond window\n' > "$out/window-list"
  ;;
CursorFileFuzz)
  # A .cur with one 2 x 2 frame, and an animated cursor of two such frames with rates and a sequence.
  python3 - "$out" <<'PY'
import struct, sys, os
out = sys.argv[1]
def row(d): return d + b'\0' * ((-len(d)) % 4)
pal1 = b'\0\0\0\0' + b'\xff\xff\xff\0'
dib = struct.pack('<IiiHHIIiiII', 40, 2, 4, 1, 1, 0, 0, 0, 0, 2, 0) + pal1 + row(b'\x80') + row(b'\x40') + row(b'\x40') + row(b'\x00')
cur = struct.pack('<HHH', 0, 2, 1) + struct.pack('<BBBBHHII', 2, 2, 0, 0, 1, 0, len(dib), 22) + dib
def chunk(cid, data): return cid + struct.pack('<I', len(data)) + data + (b'\0' if len(data) % 2 else b'')
anih = struct.pack('<9I', 36, 2, 3, 0, 0, 0, 0, 6, 1)
frames = b'fram' + chunk(b'icon', cur) + chunk(b'icon', cur)
body = b'ACON' + chunk(b'anih', anih) + chunk(b'rate', struct.pack('<3I', 6, 12, 6)) + chunk(b'seq ', struct.pack('<3I', 0, 1, 0)) + chunk(b'LIST', frames)
ani = b'RIFF' + struct.pack('<I', len(body)) + body
open(os.path.join(out, 'one.cur'), 'wb').write(cur)
open(os.path.join(out, 'two.ani'), 'wb').write(ani)
PY
  ;;
WaveImageFuzz)
  # WAVE files PlaySound and WaveMix read: 8-bit mono, 16-bit stereo, and one with an extra chunk.
  python3 - "$out" <<'PY'
import struct, sys, os
out = sys.argv[1]
def chunk(cid, data): return cid + struct.pack('<I', len(data)) + data + (b'\0' if len(data) % 2 else b'')
def wave(ch, rate, bits, samples, extra=b''):
    align = ch * bits // 8
    fmt = struct.pack('<HHIIHH', 1, ch, rate, rate * align, align, bits)
    body = b'WAVE' + chunk(b'fmt ', fmt) + extra + chunk(b'data', samples)
    return b'RIFF' + struct.pack('<I', len(body)) + body
open(os.path.join(out, 'mono8.wav'), 'wb').write(wave(1, 11025, 8, bytes(range(0, 250, 25))))
open(os.path.join(out, 'stereo16.wav'), 'wb').write(wave(2, 22050, 16, struct.pack('<8h', 0, 1000, -1000, 32767, -32768, 5, 6, 7)))
open(os.path.join(out, 'extra.wav'), 'wb').write(wave(1, 8000, 8, b'\x80\x81\x82', chunk(b'LIST', b'INFOxxxx')))
PY
  ;;
*)
  echo "seeds.sh: no seeds known for $name" >&2
  exit 2
  ;;
esac
