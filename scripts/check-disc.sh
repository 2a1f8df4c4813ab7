#!/usr/bin/env bash
# Before the game starts: some drive of the machine it runs on must hold \Data\KESTREL.ELF (the
# stand-in disc). Reads the machine's drive table (platform/machine/Machine.h) the way the program
# does; a machine not made yet has only its drive C. Exits 1 with the file and the machine named.
set -euo pipefail
root=${TSQ_MACHINE_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/tessary/machine}
folders=("$root/C")
if [ -f "$root/drives.txt" ]; then
  folders=()
  while read -r letter type folder _; do
    case "$letter" in ''|'#'*) continue ;; esac
    [ "$type" = none ] && continue
    case "$folder" in /*) ;; *) folder="$root/$folder" ;; esac
    folders+=("$folder")
  done < "$root/drives.txt"
fi
for folder in "${folders[@]}"; do
  if [ -d "$folder" ] && find "$folder" -maxdepth 2 -ipath "$folder/data/kestrel.elf" -type f | grep -q .; then
    exit 0
  fi
done
echo "No drive of the machine in $root holds \\Data\\KESTREL.ELF: the stand-in disc is not built yet" \
     "(its issue builds it and mounts it as the CD-ROM drive)." >&2
exit 1
