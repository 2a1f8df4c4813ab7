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
  *)
    echo "seeds.sh: no seeds known for $name" >&2
    exit 2
    ;;
  esac
}

make_seeds "$2"
