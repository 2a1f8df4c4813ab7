#!/usr/bin/env bash
# Mounts the stand-in disc the build made (BUILD/disc) as the emulated machine's CD-ROM drive D:,
# so the programs started after it find \Data\KESTREL.ELF there.
set -euo pipefail
build=$1
disc=$(cd "$build" && pwd)/disc
tool=$(find "$build" -type f -name tsq_machine -perm -u+x | head -n 1)
if [ ! -f "$disc/Data/KESTREL.ELF" ] || [ -z "$tool" ]; then
  echo "The stand-in disc or tsq_machine has not been built; the CD-ROM drive stays as it was." >&2
  exit 0
fi
"$tool" mount D cdrom "$disc" 0 681574400 TESSARY >/dev/null
echo "Drive D: is the stand-in disc ($disc)."
