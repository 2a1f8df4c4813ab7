#!/usr/bin/env bash
# The resource compiler (cmake/EmbedResources.cmake): the files a script names are embedded byte for
# byte under their names, and a file that is missing, or named outside the files folder, stops the
# build naming the script and the file.
set -euo pipefail
src=${1:?usage: embed-resources-test.sh SOURCE_ROOT}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/files"
printf 'BM\000\377' > "$dir/files/tile.bmp"
: > "$dir/files/empty.txt"
embed() { cmake -DSCRIPT="$dir/$1" -DOUT="$dir/out.cpp" -DFUNCTION=TestScript -DFILES="$dir/files" \
                -P "$src/cmake/EmbedResources.cmake" > "$dir/log" 2>&1; }

printf 'STRINGTABLE\n  1 "one"\nEND\nBITMAP 7 "tile.bmp"\n  BITMAP 8 "tile.bmp"\nRCDATA EMPTY "empty.txt"\n' > "$dir/good.rc"
embed good.rc || { echo "a good script failed:"; cat "$dir/log"; exit 1; }
expect() {
  grep -qF "$1" "$dir/out.cpp" || { echo "the generated source lacks '$1':"; cat "$dir/out.cpp"; exit 1; }
}
expect 'const uint8_t kFile0[] = {'
expect '0x42,0x4d,0x00,0xff,'
expect '{"tile.bmp", std::span<const uint8_t>(kFile0, 4)},'
expect '{"empty.txt", std::span<const uint8_t>(kFile1, 0)},'
expect 'std::span<const platform::ResourceFile> TestScriptFiles() {'
expect 'STRINGTABLE'
[ "$(grep -c 'kFile[0-9]*\[\] = ' "$dir/out.cpp")" = 2 ] || { echo "a file named twice is embedded twice"; exit 1; }

printf 'STRINGTABLE\n  1 "one"\nEND\n' > "$dir/plain.rc"
embed plain.rc || { echo "a script without files failed:"; cat "$dir/log"; exit 1; }
expect 'return {};'

refused() { # script line, words the message must hold
  printf '%s\n' "$1" > "$dir/bad.rc"
  if embed bad.rc; then echo "'$1' was embedded"; exit 1; fi
  # CMake wraps its messages: compare with the line breaks and indents made single blanks.
  tr -s ' \n' '  ' < "$dir/log" | grep -qF "$2" || { echo "the message for '$1' lacks '$2':"; cat "$dir/log"; exit 1; }
}
refused 'WAVE 1 "missing.wav"' 'names the file "missing.wav", which is not in the files folder'
refused 'ICON 1 "../files/tile.bmp"' 'the file name "../files/tile.bmp" must be a plain name inside the files folder'
refused "CURSOR 1 \"$dir/files/tile.bmp\"" 'must be a plain name inside the files folder'
echo "embed-resources: all cases passed"
