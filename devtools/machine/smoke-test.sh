#!/usr/bin/env bash
# tsq_machine on a machine named by --machine (as a desktop entry starts it), whatever
# TSQ_MACHINE_ROOT says: a value it stores is read back from that machine, the per-user machine is
# never made, and a machine that is gone is refused with a message instead of being made empty.
set -euo pipefail
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_DATA_HOME="$dir/data" HOME="$dir/home"
unset TSQ_MACHINE_ROOT TSQ_BACKEND
key='HKEY_LOCAL_MACHINE\SOFTWARE\Corvane'
TSQ_MACHINE_ROOT="$dir/made" "$tool" show > /dev/null
"$tool" --machine "$dir/made" reg set "$key" Probe sz here
got=$(TSQ_MACHINE_ROOT="$dir/made" "$tool" reg get "$key" Probe)
[ "$got" = "here" ] || { echo "the value went elsewhere: got '$got'"; exit 1; }
# The option wins over the environment.
TSQ_MACHINE_ROOT="$dir/other" "$tool" --machine "$dir/made" reg get "$key" Probe > /dev/null
[ ! -e "$dir/other" ] || { echo "the machine of TSQ_MACHINE_ROOT was made"; exit 1; }
[ ! -e "$dir/data" ] || { echo "the per-user machine was made"; exit 1; }
if "$tool" --machine "$dir/gone" show 2> "$dir/err"; then echo "a missing machine was accepted"; exit 1; fi
grep -q "there is no machine in $dir/gone" "$dir/err" || { cat "$dir/err"; exit 1; }
[ ! -e "$dir/gone" ] || { echo "the missing machine was made empty"; exit 1; }
if "$tool" --machine 2> "$dir/err"; then echo "--machine without a folder was accepted"; exit 1; fi
grep -q "needs the machine's root folder" "$dir/err"
echo "tsq_machine smoke test passed"
