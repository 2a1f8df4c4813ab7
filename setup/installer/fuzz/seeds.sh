#!/usr/bin/env bash
# The seed inputs of the script reader's fuzz target, shared by the libFuzzer run
# (scripts/run-fuzz.sh) and the fuzz-smoke test of every build (scripts/fuzz-smoke.sh).
#   seeds.sh TARGET_NAME FOLDER [ELFPACK]   writes the seeds into FOLDER
set -euo pipefail
name=$1

make_seeds() { # folder
  local out=$1
  mkdir -p "$out"
  case "$name" in
  ScriptReaderFuzz)
    printf 'ProductName Tessary;\r\nProductVersion 1.0;\r\nProductDir [ProductName];\r\nSplashScreenArtPos 50, 50;\r\nProductSize 2000000;\r\nWelcomeDialog;\r\nFile [SourceDrive]\\Crvsetup\\TSQ.EXE, [InstallDir]\\[ProductDir]\\TSQ.EXE;\r\nRegistryEntryHex Corvane, Bytes, 01 02 0a;\r\nFinalItem "Play, [InstallDir]\\TSQ.EXE, Play now., K";\r\nFinalText Done.;\r\n' > "$out/script"
    printf '# comment ; "quoted\nFile "a;b#c", d;\n;\n  ;File lost;\nProductName "unclosed;\nFile x' > "$out/quotes"
    { printf '# '; head -c 509 /dev/zero | tr '\0' 'c'; printf 'File evil;\nProductName '; head -c 700 /dev/zero | tr '\0' 'n'; printf ';\nProductDir [ProductName][ProductName];\n'; } > "$out/long"
    printf '[InstallDir][SourceDrive][WindowsDir][SystemDir][TempDir][ProductVersion][ProductName][ProductDir][UtilityDir][ProductExe][UninstallExe][SetupDir];\nUtilityDir [TempDir][TempDir];\x1a;ProductName after;\n' > "$out/macros"
    ;;
  DibReadFuzz)
    # A 4 x 2 8-bit picture with a 2-colour table; a 1-bit one with a core header (which has no
    # colour count: 8 bits would need all 256 colours); a 1-bit picture with a V5 header.
    hex() { printf "$(printf '%s' "$1" | tr -d ' \n' | sed 's/\(..\)/\\x\1/g')"; }
    hex '424d 46000000 00000000 3e000000
         28000000 04000000 02000000 0100 0800 00000000 00000000 130b0000 130b0000 02000000 00000000
         00000000 ffffff00
         00010001 01000100' > "$out/eight"
    hex '424d 28000000 00000000 20000000
         0c000000 0400 0200 0100 0100
         000000 ffffff
         00010001 01000100' > "$out/core"
    hex '424d 9a000000 00000000 92000000
         7c000000 08000000 02000000 0100 0100 00000000 00000000 00000000 00000000 02000000 00000000'"$(printf '00%.0s' $(seq 1 84))"'
         00000000 ff00ff00
         a5000000 5a000000' > "$out/v5-mono"
    # 3 x 2 pictures of red, green, blue over white, black, yellow: 24 bits; 16 bits with 5-6-5
    # masks after the header; 32 bits with blue-first masks in a V5 header; run-length encoded at
    # 8 and at 4 bits (a literal run, an end of line, runs, a jump, the end mark).
    hex '424d 4e000000 00000000 36000000
         28000000 03000000 02000000 0100 1800 00000000 00000000 130b0000 130b0000 00000000 00000000
         ffffff 000000 00ffff 000000
         0000ff 00ff00 ff0000 000000' > "$out/deep24"
    hex '424d 52000000 00000000 42000000
         28000000 03000000 02000000 0100 1000 03000000 00000000 130b0000 130b0000 00000000 00000000
         00f80000 e0070000 1f000000
         ffff 0000 e0ff 0000
         00f8 e007 1f00 0000' > "$out/masks16"
    hex '424d a2000000 00000000 8a000000
         7c000000 03000000 02000000 0100 2000 03000000 00000000 130b0000 130b0000 00000000 00000000
         ff000000 00ff0000 0000ff00 00000000'"$(printf '00%.0s' $(seq 1 68))"'
         ffffff00 00000000 ffff0000
         ff000000 00ff0000 0000ff00' > "$out/v5-masks32"
    hex '424d 58000000 00000000 46000000
         28000000 03000000 02000000 0100 0800 01000000 12000000 130b0000 130b0000 04000000 00000000
         0000ff00 00ff0000 ff000000 ffffff00
         0003 030102 00 0000 0100 0002 0100 0102 0001' > "$out/rle8"
    hex '424d 4e000000 00000000 42000000
         28000000 03000000 02000000 0100 0400 02000000 0c000000 130b0000 130b0000 03000000 00000000
         0000ff00 00ff0000 ff000000
         0003 1020 0000 0201 0120 0001' > "$out/rle4"
    ;;
  *)
    echo "seeds.sh: no seeds known for $name" >&2
    exit 2
    ;;
  esac
}

make_seeds "$2"
