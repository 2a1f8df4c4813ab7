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
    # A 4 x 2 8-bit picture with a 2-colour table; the same with a core header; a 1-bit picture
    # with a V5 header.
    hex() { printf "$(printf '%s' "$1" | tr -d ' \n' | sed 's/\(..\)/\\x\1/g')"; }
    hex '424d 46000000 00000000 3e000000
         28000000 04000000 02000000 0100 0800 00000000 00000000 130b0000 130b0000 02000000 00000000
         00000000 ffffff00
         00010001 01000100' > "$out/eight"
    hex '424d 28000000 00000000 20000000
         0c000000 0400 0200 0100 0800
         000000 ffffff
         00010001 01000100' > "$out/core"
    hex '424d 9a000000 00000000 92000000
         7c000000 08000000 02000000 0100 0100 00000000 00000000 00000000 00000000 02000000 00000000'"$(printf '00%.0s' $(seq 1 84))"'
         00000000 ff00ff00
         a5000000 5a000000' > "$out/v5-mono"
    ;;
  *)
    echo "seeds.sh: no seeds known for $name" >&2
    exit 2
    ;;
  esac
}

make_seeds "$2"
