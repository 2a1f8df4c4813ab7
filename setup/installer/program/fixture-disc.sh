#!/usr/bin/env bash
# Writes a small installation disc for trying the installer by hand (`make setup`) until the
# stand-in disc builder makes the real one: Crvsetup\Product.Dat with its splash picture and the
# final dialog's button picture, and a program file to install.
#   fixture-disc.sh FOLDER
set -euo pipefail
out=$1
mkdir -p "$out/Crvsetup" "$out/TSQ/Data"

printf '%s\r\n' \
  'SplashScreenTitle Welcome to Tessary!;' \
  'SplashScreenArtBmp D:\Crvsetup\bkgnd.bmp;' \
  'SplashScreenArtPos 50, 40;' \
  'ProductName Tessary;' \
  'ProductVersion 1.0;' \
  'ProductExe TSQ;' \
  'UninstallExe Clearstone.exe;' \
  'ProductDir Tessary;' \
  'ProductSize 250000;' \
  'WelcomeDialogTitle Tessary Setup;' \
  'WelcomeDialog;' \
  'Disk TESSARY, Tessary Disc;' \
  'File [SourceDrive]\TSQ\TSQ.EXE, [InstallDir]\[ProductDir]\[ProductExe].exe;' \
  'File [SourceDrive]\TSQ\Data\Readme.txt, [InstallDir]\[ProductDir]\Readme.txt;' \
  'StartMenuRoot [ProductName];' \
  'StartMenu Play Tessary, [InstallDir]\[ProductDir]\[ProductExe].exe, Tessary, [InstallDir]\[ProductDir]\[ProductExe].exe;' \
  'RegistryEntry Corvane\[ProductName]\[ProductVersion], Install Path, [InstallDir]\[ProductDir]\[ProductExe].exe;' \
  'FinalText "Tessary is installed. Press the button to play, or Exit to leave the installer.";' \
  'FinalItem Play, [InstallDir]\[ProductDir]\[ProductExe].exe, "Play Tessary now", K;' \
  > "$out/Crvsetup/Product.Dat"

printf 'TSQ-PROGRAM 1\nprogram tsq\nversion 1.0.0.1\n' > "$out/TSQ/TSQ.EXE"
printf 'Tessary, installed from the fixture disc.\r\n' > "$out/TSQ/Data/Readme.txt"

python3 - "$out/Crvsetup" <<'PY'
import struct, sys

def bmp(path, width, height, colours, pixel):
    row = (width + 3) & ~3
    table = b''.join(bytes([b, g, r, 0]) for (r, g, b) in colours) + bytes(4 * (256 - len(colours)))
    bits = b''.join(bytes(pixel(x, y) for x in range(width)) + bytes(row - width)
                    for y in reversed(range(height)))
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 0, len(bits), 2835, 2835, 256, 0)
    offset = 14 + 40 + 1024
    with open(path, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', offset + len(bits), 0, 0, offset) + header + table + bits)

# The splash: a sky of 64 blues above green hills, with a board of three rings in the middle.
sky = [(20 + i, 40 + 2 * i, 120 + 2 * i) for i in range(64)]
hills = [(30, 110 + i, 40) for i in range(32)]
wood = [(150, 100, 50), (90, 60, 30), (240, 230, 200)]
colours = [(0, 0, 0)] * 10 + sky + hills + wood

def splash(x, y):
    W, H = 400, 300
    hill = 200 + int(20 * ((x / W - 0.5) ** 2) * 4)
    cx, cy = W // 2, 140
    dx, dy = abs(x - cx), abs(y - cy)
    ring = max(dx, dy)
    if ring <= 90:
        if ring in (30, 31, 60, 61, 88, 89, 90) or (dx <= 1 and ring >= 30) or (dy <= 1 and ring >= 30):
            return 10 + 64 + 32 + 1
        if ring in range(28, 34) and (dx, dy) in ((0, ring), (ring, 0)):
            return 10 + 64 + 32 + 2
        return 10 + 64 + 32
    if y >= hill:
        return 10 + 64 + min(31, (y - hill) // 3)
    return 10 + min(63, y * 64 // 200)

bmp(sys.argv[1] + '/bkgnd.bmp', 400, 300, colours, splash)

# The final dialog's Play button: a white triangle on a dark green disc, on a magenta ground that
# takes the button's face colour.
def play(x, y):
    cx, cy = 23.5, 23.5
    if (x - cx) ** 2 + (y - cy) ** 2 > 21 ** 2:
        return 0
    if 17 <= x <= 33 and abs(y - cy) <= (33 - x) * 0.6:
        return 2
    return 1

bmp(sys.argv[1] + '/Play.bmp', 48, 48, [(255, 0, 255), (0, 100, 40), (255, 255, 255)], play)
PY
