#!/usr/bin/env bash
# Compares the exported interface of the tools' library, libqrvhartcomps.so,
# with the baseline kept in abi/libqrvhartcomps.abi: its symbols with their
# versions and the types they take and give, as abidw (libabigail) reads them
# from a build with debug information, in build/abi. It exits 0 where
# nothing exported changed. Otherwise it prints what changed (abidiff's
# report) and exits 1: a changed interface needs its version raised
# (QRV_INTERFACE_VERSION in CMakeLists.txt) and the baseline renewed, both in
# one commit (docs/contributing.md).
# Usage: scripts/abi.sh [--renew]   (--renew: writes the baseline anew from the build, where its
# interface changed with its version raised by one, or there is no baseline; a
# baseline that holds the build's interface is left as it was)
# JOBS sets the build's jobs (default: all cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/jobs.sh"
read_jobs "$(nproc)"
renew=0
if (($# > 1)); then
  echo "abi.sh: it takes one option at most, not $# arguments (usage: scripts/abi.sh [--renew])" >&2
  exit 2
elif (($# == 1)); then
  if [[ $1 != --renew ]]; then
    echo "abi.sh: '${1//[[:cntrl:]]/?}' is no option (usage: scripts/abi.sh [--renew])" >&2
    exit 2
  fi
  renew=1
fi
"$root/scripts/install-deps.sh" >&2
build="$root/build/abi"
# Its debug information names the tree's files from the tree's root
# (abi/debug-paths.cmake), so that any checkout reads the same.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQRV_TESTS=OFF -DQRV_BENCHMARKS=OFF \
  -DCMAKE_PROJECT_INCLUDE="$root/abi/debug-paths.cmake" >&2
cmake --build "$build" -j"$jobs" --target qrvhartcomps >&2
baseline="$root/abi/libqrvhartcomps.abi"
library="$build/bin/libqrvhartcomps.so"
# The interface version of the library built and of the baseline: the version
# every exported symbol carries, which the baseline says once, at its start.
version_of() {
  grep -o -m 1 -E "^  <!-- interface version [0-9]+|version='QRVHARTCOMPS_[0-9]+'" "$1" | grep -o -m 1 -E '[0-9]+' ||
    echo none
}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# What abidiff compares, in a form that is the same from any checkout and any
# build of the same interface: the types the exported functions and variables
# reach, without the functions abi/suppressions drops (and the types only they
# reach); no file locations or parameter names; and each type named by a hash
# of itself rather than by its place in the output, so that a change shows in
# the baseline where it is and nowhere else.
abidw --exported-interfaces-only --suppressions "$root/abi/suppressions" --no-show-locs --no-corpus-path \
  --no-comp-dir-path --no-parameter-names --type-id-style hash --out-file "$work/read.abi" "$library"
built_version="$(version_of "$work/read.abi")"
# The linker gives every symbol the interface version. The baseline says it
# once, on its second line, and writes QRVHARTCOMPS_N at each symbol, so that a
# new version changes that line rather than every symbol's: the versions are
# compared below, the rest by abidiff.
{
  head -n 1 "$work/read.abi"
  echo "  <!-- interface version $built_version: each symbol's version, QRVHARTCOMPS_$built_version, is written QRVHARTCOMPS_N -->"
  tail -n +2 "$work/read.abi" | sed "s/QRVHARTCOMPS_$built_version\([@']\)/QRVHARTCOMPS_N\1/g"
} >"$work/built.abi"
# What the build is against the baseline: the same interface (same); one
# changed under the same version (unversioned); the next version (next); or
# a version taken again, lower or skipped (step), which a module may know.
verdict=new
if [[ -f $baseline ]]; then
  status=0
  abidiff --suppressions "$root/abi/suppressions" "$baseline" "$work/built.abi" >"$work/report" ||
    status=$?
  # abidiff's status is a set of bits: 1 its own error, 2 a usage error, 4 a
  # change, 8 a change that breaks what was built against the baseline.
  if ((status & 3)); then
    cat "$work/report" >&2
    echo "abi.sh: abidiff could not compare the interfaces (status $status)" >&2
    exit 1
  fi
  baseline_version="$(version_of "$baseline")"
  if ((status == 0)) && [[ $built_version == "$baseline_version" ]]; then
    verdict=same
  elif [[ $built_version == "$baseline_version" ]]; then
    verdict=unversioned
  elif [[ $baseline_version =~ ^[0-9]+$ && $built_version == $((baseline_version + 1)) ]]; then
    verdict=next
  else
    verdict=step
  fi
elif ((!renew)); then
  echo "abi.sh: there is no baseline, $baseline: write it with scripts/abi.sh --renew" >&2
  exit 1
fi
versions="the library has interface version $built_version, the baseline ${baseline_version:-}"
# Why a build may not stand for the baseline, after what changed.
refused() {
  case $verdict in
    unversioned)
      cat "$work/report"
      echo "abi.sh: the exported interface of libqrvhartcomps.so changed (above), but its version, $built_version, did" \
        "not: raise QRV_INTERFACE_VERSION in CMakeLists.txt and renew the baseline (scripts/abi.sh --renew) in one commit" >&2
      ;;
    step) echo "abi.sh: $versions: a new interface takes the baseline's version raised by one" >&2 ;;
    *) return 1 ;;
  esac
}
if ((renew)); then
  if refused; then
    echo "abi.sh: the baseline is left as it was" >&2
    exit 1
  fi
  if [[ $verdict == same ]]; then
    echo "abi.sh: the baseline already holds this interface, interface version $built_version: it is left as it was," \
      "nothing to commit"
    exit 0
  fi
  mkdir -p "$(dirname "$baseline")"
  cp "$work/built.abi" "$baseline"
  echo "abi.sh: the baseline is renewed for interface version $built_version: commit it with the version"
  exit 0
fi
case $verdict in
  same)
    echo "abi.sh: the exported interface of libqrvhartcomps.so is the baseline's, interface version $built_version"
    exit 0
    ;;
  next)
    cat "$work/report"
    echo "abi.sh: $versions: renew the baseline (scripts/abi.sh --renew) and commit it with the version" >&2
    ;;
  step)
    cat "$work/report"
    refused
    ;;
  *) refused ;;
esac
exit 1
