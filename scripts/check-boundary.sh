#!/usr/bin/env bash
# Nothing above platform/ may reach the operating system directly: it goes through the layer.
root=${1:-.}
cd "$root" || exit 2
status=0
check() { # pattern, advice [grep options]
  local hits
  hits=$(grep -rnE --include='*.h' --include='*.cpp' "${@:3}" "$1" \
         engine entities framework shell games setup tools devtools 2>/dev/null)
  if [ -n "$hits" ]; then
    printf '%s\n%s\n\n' "$2" "$hits"
    status=1
  fi
}
check '#include *[<"](SDL|SDL2/)' "SDL belongs to platform/: use the layer's window, input, timer and audio calls."
check '#include *<(unistd|fcntl|dirent|dlfcn|pthread|windows|signal)\.h>|#include *<sys/' \
      "OS headers belong to platform/: use its files, machine and clock calls."
check '#include *<(filesystem|thread)>' "Use platform/ for files and threads."
# Benchmarks time themselves with the host's steady clock; the program's own time is the platform's.
check '#include *<chrono>' "Use platform/ for time." --exclude-dir=bench
check '\bgetenv *\(' "Use the platform settings instead of getenv."
check '\bstd::rand\b|\bsrand *\(' "Use the engine's random numbers."
check '[^a-zA-Z_.:>]time *\(' "Use timeGetTime from platform/Clock.h."
check '\bsystem_clock\b' "Use timeGetTime from platform/Clock.h."
check '\bfopen *\(|std::[io]?fstream' "Use the platform's disk files (platform/DiskFile.h)."
exit $status
