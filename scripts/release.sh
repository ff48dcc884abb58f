# shellcheck shell=bash
# Sourced by the scripts that build in build/release (ddhost.sh, test.sh,
# bench-store.sh, bench-module.sh), after scripts/jobs.sh: `build_release
# TARGET...` builds the targets there, Release without tests or benchmarks,
# with `jobs` jobs, in one run of the build tool. A new folder is configured
# with Ninja, whose look at a build with nothing to do takes milliseconds; a
# configured one is not configured again, since it does so itself when a CMake
# file changes. Only real work shows, on standard error: with nothing to do,
# it prints nothing.
build_release() {
  local dir="$root/build/release"
  if [[ ! -f $dir/build.ninja && ! -f $dir/Makefile ]]; then
    # A folder whose configuration failed keeps the generator it was begun with.
    local generator=(-G Ninja)
    [[ -f $dir/CMakeCache.txt ]] && generator=()
    cmake "${generator[@]}" -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQRV_TESTS=OFF -DQRV_BENCHMARKS=OFF >&2
  elif [[ ! -f $dir/build.ninja ]]; then
    echo "${0##*/}: build/release was made for make, which takes seconds to find nothing to do: remove it once (rm -rf build/release) and it is made anew for Ninja" >&2
  fi
  # Ninja's look at the source folders (for sources added or removed) and its
  # word that it found nothing to do are no work.
  cmake --build "$dir" -j"$jobs" --target "$@" 2>&1 |
    { grep --line-buffered -vx -e 'ninja: no work to do\.' -e '\[0/[0-9]*\] Re-checking globbed directories\.\.\.' || true; } >&2
}
