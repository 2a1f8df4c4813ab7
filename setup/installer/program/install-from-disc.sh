#!/usr/bin/env bash
# Installs from the stand-in disc by hand, as AutoPlay would (`make setup`): the built disc
# (BUILD/disc) is mounted as the CD-ROM drive D: of the machine (TSQ_MACHINE_ROOT, by default the
# per-user one) and the installer runs as D:\Crvsetup\Setstone.exe in a real window. The programs
# the disc's program files stand for (the game, the installer, the uninstaller, the launcher and the
# settings utility) are copied into one folder, BUILD/programs, where each started program looks
# for the others, with tsq_machine, which the installed Start Menu entries' desktop files run.
#   install-from-disc.sh BUILD
set -euo pipefail
build=$(cd "$1" && pwd)
programs=$build/programs
mkdir -p "$programs"
for program in tsq setstone clearstone lanthorn tunebox tsq_machine; do
  exe=$(find "$build" -path "$programs" -prune -o -type f -name "$program" -perm -u+x -print | head -n 1)
  if [ -z "$exe" ]; then
    echo "install-from-disc: $program has not been built" >&2
    exit 1
  fi
  cp -f "$exe" "$programs/$program"
done
if [ ! -f "$build/disc/Crvsetup/Product.Dat" ]; then
  echo "install-from-disc: the stand-in disc has not been built (cmake --build $build --target disc)" >&2
  exit 1
fi
"$(dirname "$0")/../../../scripts/mount-disc.sh" "$build"
export TSQ_PROGRAM_DIR=$programs
export TSQ_MODULE_FILE='D:\Crvsetup\Setstone.exe'
export TSQ_CURRENT_DIRECTORY='D:\Crvsetup'
exec "$programs/setstone"
