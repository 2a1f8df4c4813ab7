#!/usr/bin/env bash
# The seed inputs of the script reader's fuzz target, shared by a libFuzzer run and the fuzz-smoke
# test of every build.
#   seeds.sh make TARGET_NAME FOLDER [TOOL]     writes the seeds into FOLDER
#   seeds.sh run TARGET_NAME TARGET [TOOL]      runs TARGET (built with the smoke driver) over them
set -euo pipefail
mode=$1 name=$2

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

case "$mode" in
make) make_seeds "$3" ;;
run)
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  make_seeds "$dir"
  # Each run copies the script and writes the registry through to the disk, so the smoke run
  # keeps to a few hundred mutations of each seed.
  "$3" --mutations=300 "$dir"/*
  ;;
*)
  echo "seeds.sh: the first argument is make or run" >&2
  exit 2
  ;;
esac
