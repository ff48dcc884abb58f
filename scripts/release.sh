# shellcheck shell=bash
# Sourced by the scripts that build in build/release (ddhost.sh, test.sh,
# bench-store.sh, bench-module.sh), after scripts/jobs.sh: `build_release
# TARGET...` builds the targets there, Release without tests or benchmarks,
# with `jobs` jobs, in one run of the build tool. A new folder is configured
# with Ninja, whose look at a build with nothing to do takes milliseconds; a
# configured one is not configured again, since it does so itself when a CMake
# file changes. Only real work shows, on standard error: with nothing to do,
# it prints nothing.

# Whether build/release is configured: it has a build tool's file.
release_configured() {
  [[ -f $root/build/release/build.ninja || -f $root/build/release/Makefile ]]
}

build_release() {
  local dir="$root/build/release"
  # The build tool writes its log and state there even where it finds nothing
  # to do, and would say so without naming the folder.
  if [[ -e $dir && ! -w $dir ]] || [[ ! -e $dir && -e $root/build && ! -w $root/build ]]; then
    echo "${0##*/}: build/release cannot be written by this user (${USER:-uid $(id -u)}): build as the user who can, or run build/release/bin/ddhost itself" >&2
    exit 1
  fi
  if ! release_configured; then
    # A folder whose configuration failed keeps the generator it was begun with.
    local generator=(-G Ninja)
    [[ -f $dir/CMakeCache.txt ]] && generator=()
    cmake "${generator[@]}" -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQRV_TESTS=OFF -DQRV_BENCHMARKS=OFF >&2
  elif [[ ! -f $dir/build.ninja ]]; then
    echo "${0##*/}: build/release was made for make, which takes seconds to find nothing to do: remove it once (rm -rf build/release) and it is made anew for Ninja" >&2
  fi
  # The build tool itself, in one run for all targets: cmake --build around
  # Ninja would cost as much again as its look for work, and around make runs
  # it once for each target. Their words of the folder and of targets found
  # built, Ninja's look at the source folders (for sources added or removed)
  # and its word that it found nothing to do are no work.
  if [[ -f $dir/build.ninja ]]; then
    ninja -C "$dir" -j"$jobs" "$@"
  else
    make -C "$dir" --no-print-directory -j"$jobs" "$@"
  fi 2>&1 | { grep --line-buffered -vxE -e 'ninja: Entering directory .*' -e 'ninja: no work to do\.' \
    -e '\[0/[0-9]+\] Re-checking globbed directories\.\.\.' -e '\[ *[0-9]+%\] Built target .*' \
    -e 'Consolidate compiler generated dependencies of target .*' || true; } >&2
}

# Where QRV_BENCH_BIN names a folder of built files to measure instead,
# `bench_bin_holds FILE...` refuses it in one line, exit 2, before anything is
# built or run, unless it holds each FILE as a regular file (the tools, whose
# names have no dot, executable): a run on a missing file would time only its
# failure.
bench_bin_holds() {
  local f
  for f in "$@"; do
    if ! [[ -f $QRV_BENCH_BIN/$f ]] || { [[ $f != *.* ]] && ! [[ -x $QRV_BENCH_BIN/$f ]]; }; then
      local LC_ALL=C
      echo "${0##*/}: QRV_BENCH_BIN '${QRV_BENCH_BIN//[^[:print:]]/?}' holds no $f (it names a folder with $*)" >&2
      exit 2
    fi
  done
}
