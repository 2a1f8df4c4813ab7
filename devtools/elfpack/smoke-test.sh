#!/usr/bin/env bash
# Runs elfpack on two small files and checks the header and directory bytes it wrote.
set -euo pipefail
elfpack=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'abc' > "$dir/a.bin"
printf 'hello' > "$dir/b.bin"
printf "# fixture\n'IMG ' 7 a.bin\nPAL 3 b.bin\n" > "$dir/list.txt"
"$elfpack" --version 2.1 "$dir/out.elf" --list "$dir/list.txt" > /dev/null
hex=$(od -An -tx1 -v "$dir/out.elf" | tr -d ' \n')
expect_at() { # byte offset, expected hex
  local got=${hex:$(($1 * 2)):${#2}}
  [ "$got" = "$2" ] || { echo "offset $1: got $got, expected $2"; exit 1; }
}
expect_at 0 "454c4620"            # "ELF "
expect_at 4 "0001"                # big-endian byte-order word
expect_at 12 "0201"               # version 2.1
expect_at 16 "00000002"           # two entries
expect_at 24 "0000005c"           # directory right after the 92-byte header
expect_at 92 "494d4720000000070000000000000003"  # 'IMG ' 7 first ('IMG ' < 'PAL ')
expect_at 112 "50414c20000000030000000000000005" # 'PAL ' 3, five bytes
size=$(stat -c %s "$dir/out.elf")
[ "$size" -eq $((92 + 40 + 8)) ] || { echo "size $size"; exit 1; }
# Bad input is refused with a message, not a crash.
if "$elfpack" "$dir/x.elf" IMG notanumber "$dir/a.bin" 2> "$dir/err"; then echo "bad id accepted"; exit 1; fi
grep -q "32-bit integer" "$dir/err"
if "$elfpack" "$dir/x.elf" IMG 1 "$dir/missing.bin" 2> /dev/null; then echo "missing file accepted"; exit 1; fi
# A wrong argument is named, not only answered with the usage.
if "$elfpack" "$dir/x.elf" IMG 1 2> "$dir/err"; then echo "two-thirds of a resource accepted"; exit 1; fi
grep -q "TYPE ID FILE" "$dir/err"
if "$elfpack" --version 300.1 "$dir/x.elf" IMG 1 "$dir/a.bin" 2> "$dir/err"; then echo "version 300 accepted"; exit 1; fi
grep -q "0 to 255" "$dir/err"
echo "elfpack smoke test passed"
