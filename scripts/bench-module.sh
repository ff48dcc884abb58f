#!/usr/bin/env bash
# Time and peak memory of the module-file check (what ddhost and regsvr do
# before the system loader sees a file) against the system loader loading the
# same file (dlopen with every symbol bound, then dlclose), on the module, on
# the largest shared object of this machine and on a library of 100,000
# relocations grown to 40,000 loadable segments more and 60,000 section
# headers (tests/fixtures/many_relocations.S, tests/grown_library.h), or on the files
# named (each an existing regular file, or it is refused before anything is
# built), each in a process of its own, the median of `runs` runs:
#   check    host::CheckModuleFile(FILE)
#   load     dlopen(FILE, RTLD_NOW | RTLD_LOCAL), dlclose
#   start    neither: what a process of the driver costs by itself
# Builds the Release host library and module in build/release first, unless
# QRV_BENCH_BIN names a folder that holds libqrvhartcomps.so and the module,
# with JOBS jobs (default 3; scripts/jobs.sh).
# Usage: scripts/bench-module.sh [RUNS, default 5] [FILE...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/jobs.sh"
source "$root/scripts/release.sh"
read_jobs 3
# A first argument of digits alone is the runs; any other is the first FILE
# (a file whose name is digits alone is given as ./NAME).
runs=5
if (($# > 0)) && [[ $1 =~ ^[0-9]+$ ]]; then
  if ! runs="$(whole_count "$1")"; then
    echo "bench-module.sh: the runs are a whole number from 1 to 9999, not '$1' (usage: scripts/bench-module.sh [RUNS] [FILE...])" >&2
    exit 2
  fi
  shift
fi
# A name that is no regular file would only fail after the build, or, a folder
# or a device, be timed as a check and a load that both failed.
for f in "$@"; do
  if ! [[ -f $f ]]; then
    echo "bench-module.sh: '$(LC_ALL=C && printf '%s' "${f//[^[:print:]]/?}")' is no existing regular file (usage: scripts/bench-module.sh [RUNS] [FILE...])" >&2
    exit 2
  fi
done
bin="${QRV_BENCH_BIN:-}"
if [[ -n $bin ]]; then
  bench_bin_holds libqrvhartcomps.so QRVTMB_HC9B30201.dll
else
  build_release qrvhartcomps qrvmodule
  bin="$root/build/release/bin"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The driver: one of the three, on one file; says why a check refused it.
# `driver grow IN OUT` writes the grown library.
cat >"$work/driver.cpp" <<'CPP'
#include <dlfcn.h>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include "host/modules/module_file.h"
#include "tests/grown_library.h"
int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "grow") == 0) {
    std::ifstream in(argv[2], std::ios::binary);
    const std::string library{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::ofstream(argv[3], std::ios::binary) << qrvtest::GrownLibrary(library, 40000, 20000);
    return 0;
  }
  if (argc != 3) return 2;
  if (std::strcmp(argv[1], "check") == 0) {
    try {
      host::CheckModuleFile(argv[2]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  } else if (std::strcmp(argv[1], "load") == 0) {
    void* handle = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      std::fprintf(stderr, "%s\n", dlerror());
      return 1;
    }
    dlclose(handle);
  }
  return 0;
}
CPP
g++ -std=c++20 -O2 -I"$root" "$work/driver.cpp" -o "$work/driver" -L"$bin" -lqrvhartcomps -Wl,-rpath,"$bin" -ldl

files=("$@")
if ((${#files[@]} == 0)); then
  largest="$(find /usr/lib /lib -type f -name '*.so*' -printf '%s %p\n' 2>/dev/null | sort -n | tail -n 1 | cut -d' ' -f2-)"
  g++ -shared -o "$work/many_relocations.so" "$root/tests/fixtures/many_relocations.S" -Wl,--section-start=.data=0x10000000
  "$work/driver" grow "$work/many_relocations.so" "$work/grown.so"
  files=("$bin/QRVTMB_HC9B30201.dll" "$largest" "$work/grown.so")
fi

# Seconds and peak resident MB of one run of the driver; the median by time of `runs`.
measure() {  # what file
  local i
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%e %M' -o "$work/took" "$work/driver" "$1" "$2" 2>"$work/err" >/dev/null || {
      echo "$1 failed: $(head -n 1 "$work/err")" >&2
    }
    tail -n 1 "$work/took"
  done | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2) { printf "%6.2f s %6d MB", $1, $2 / 1024 }'
}

for f in "${files[@]}"; do
  printf '%s (%d MB)\n' "$f" $(($(stat -c %s "$f") / 1024 / 1024))
  for what in start check load; do
    printf '  %-6s %s\n' "$what" "$(measure "$what" "$f")"
  done
done
