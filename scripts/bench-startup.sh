#!/usr/bin/env bash
# The tools' start-up, an old build against the current tree, side by side in
# one run: each round runs every case once with the old tools and once with
# the new (which first in a round alternates), and the medians of the wall
# time and their ratio (new / old; 1.0 or less is no dearer) are printed:
#   info      ddhost info               (the default module beside ddhost)
#   show      ddhost show tag
#   regsvr    regsvr MODULE, then regsvr -u MODULE, on a temp store of its own
# and, for the sanitized builds when both are given, info and show again.
# Then, once for each build: the instructions of `ddhost info` (the tool and
# its trial load, by valgrind's callgrind, or `perf stat` where it counts
# them) and its system calls (strace -c -f).
# The current tree's tools are built in build/bench-startup (Release) and,
# for the sanitized cases, build/bench-startup-sanitized (Debug, sanitizers
# on): folders of this script's own, which neither the tests nor another
# script build in.
# Usage: scripts/bench-startup.sh OLD_BUILD [OLD_SANITIZED_BUILD]
#   OLD_BUILD (or QRV_OLD_BUILD): a Release build folder of the old tree,
#   with bin/ddhost, bin/regsvr and the module; OLD_SANITIZED_BUILD (or
#   QRV_OLD_SANITIZED_BUILD): a sanitized one (-DQRV_SANITIZE=ON). Either old
#   build needs only the targets ddhost and regsvr (-DQRV_TESTS=OFF
#   -DQRV_BENCHMARKS=OFF). ROUNDS (default 30; a whole number from 1 to
#   9999) rounds; JOBS (default 3; scripts/jobs.sh) build jobs. Arguments,
#   ROUNDS and the old builds' files are checked before anything is built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/jobs.sh"
read_jobs 3
old="${1:-${QRV_OLD_BUILD:-}}"
old_sanitized="${2:-${QRV_OLD_SANITIZED_BUILD:-}}"
usage="usage: $0 OLD_BUILD [OLD_SANITIZED_BUILD] (build folders with bin/ddhost, bin/regsvr and bin/QRVTMB_HC9B30201.dll)"
# What is echoed of the input, in one line of plain ASCII: in the C locale each
# byte that is no printable character shows as '?'.
shown() { local LC_ALL=C; printf '%s' "${1//[^[:print:]]/?}"; }
if (($# > 2)); then
  echo "bench-startup.sh: it takes two build folders at most, not $# arguments; $usage" >&2
  exit 2
elif [[ -z $old ]]; then
  echo "$usage" >&2
  exit 2
fi
# Empty is unset; leading zeros make no other number, as with JOBS: 08 is eight.
rounds_given="${ROUNDS:-}"
rounds="${rounds_given:-30}"
rounds="${rounds#"${rounds%%[!0]*}"}"
if ! [[ $rounds =~ ^[1-9][0-9]{0,3}$ ]]; then
  echo "bench-startup.sh: ROUNDS must be a whole number of rounds from 1 to 9999, not '$(shown "$rounds_given")'" >&2
  exit 2
fi
# Everything the rounds run, so that a wrong folder is told now and not after
# minutes of building: a directory passes -x, and a missing regsvr or module
# would only fail in the first round.
for folder in "$old" ${old_sanitized:+"$old_sanitized"}; do
  for file in ddhost regsvr QRVTMB_HC9B30201.dll; do
    if [[ $file == *.dll ]]; then what="a regular file"; else what="a regular executable file"; fi
    if ! [[ -f $folder/bin/$file && ($file == *.dll || -x $folder/bin/$file) ]]; then
      echo "bench-startup.sh: '$(shown "$folder")' holds no bin/$file that is $what: give a build folder of the old tree; $usage" >&2
      exit 2
    fi
  done
done
old="$(cd "$old" && pwd)"
build() {  # folder cmake-options...
  local folder="$1"
  shift
  cmake -S "$root" -B "$folder" "$@" -DQRV_TESTS=OFF -DQRV_BENCHMARKS=OFF >&2
  cmake --build "$folder" -j"$jobs" --target ddhost regsvr >&2
}
build "$root/build/bench-startup" -DCMAKE_BUILD_TYPE=Release
new="$root/build/bench-startup"
if [[ -n $old_sanitized ]]; then
  old_sanitized="$(cd "$old_sanitized" && pwd)"
  build "$root/build/bench-startup-sanitized" -DCMAKE_BUILD_TYPE=Debug -DQRV_SANITIZE=ON
  new_sanitized="$root/build/bench-startup-sanitized"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QRV_REGISTRY_FILE="$work/store.json"

# One case of one build: its commands, each of which must succeed.
run_case() {  # case build
  local bin="$2/bin"
  case "$1" in
    info | sanitized-info) "$bin/ddhost" info ;;
    show | sanitized-show) "$bin/ddhost" show tag ;;
    regsvr)
      rm -f "$QRV_REGISTRY_FILE"
      "$bin/regsvr" "$bin/QRVTMB_HC9B30201.dll" && "$bin/regsvr" -u "$bin/QRVTMB_HC9B30201.dll"
      ;;
  esac
}

# Milliseconds of one run, appended to the case's file of times.
timed() {  # case side build
  local start end
  start=$EPOCHREALTIME
  run_case "$1" "$3" >/dev/null 2>"$work/err" || {
    echo "$1 ($2) failed: $(head -n 1 "$work/err")" >&2
    exit 1
  }
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) * 1000 }' >>"$work/$1.$2"
}

cases=(info show regsvr)
[[ -n $old_sanitized ]] && cases+=(sanitized-info sanitized-show)
build_of() {  # case side
  if [[ $1 == sanitized-* ]]; then
    [[ $2 == old ]] && echo "$old_sanitized" || echo "$new_sanitized"
  else
    [[ $2 == old ]] && echo "$old" || echo "$new"
  fi
}
# One warm-up run of each, for the page cache.
for c in "${cases[@]}"; do
  for side in old new; do run_case "$c" "$(build_of "$c" "$side")" >/dev/null 2>&1 || true; done
done
for ((r = 0; r < rounds; r++)); do
  for c in "${cases[@]}"; do
    if ((r % 2 == 0)); then order=(old new); else order=(new old); fi
    for side in "${order[@]}"; do timed "$c" "$side" "$(build_of "$c" "$side")"; done
  done
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "wall time, median of $rounds interleaved rounds (ms):"
printf '  %-16s %10s %10s %7s\n' case old new ratio
for c in "${cases[@]}"; do
  o="$(median "$work/$c.old")"
  n="$(median "$work/$c.new")"
  printf '  %-16s %10s %10s %7s\n' "$c" "$o" "$n" "$(awk -v o="$o" -v n="$n" 'BEGIN { printf "%.3f", n / o }')"
done

# Instructions of `ddhost info`, the trial's child included.
instructions() {  # build
  if perf stat -x, -e instructions true 2>&1 | grep -q '^[0-9]'; then
    perf stat -x, -e instructions:u -o "$work/perf" "$1/bin/ddhost" info >/dev/null 2>&1
    awk -F, '/instructions/ { print $1 }' "$work/perf"
  elif command -v valgrind >/dev/null; then
    rm -f "$work"/callgrind.*
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.%p" "$1/bin/ddhost" info >/dev/null 2>&1
    # Each process's file ends with its total.
    cat "$work"/callgrind.* | awk '/^totals:/ { sum += $2 } END { print sum }'
  else
    echo "(neither perf nor valgrind)"
  fi
}
# System calls of `ddhost info`, the trial's child included.
system_calls() {  # build
  strace -f -c -o "$work/strace" "$1/bin/ddhost" info >/dev/null 2>&1
  awk '$NF == "total" { print $4 }' "$work/strace"
}
if command -v strace >/dev/null; then
  echo "ddhost info, old and new:"
  printf '  instructions  %12s %12s\n' "$(instructions "$old")" "$(instructions "$new")"
  printf '  system calls  %12s %12s\n' "$(system_calls "$old")" "$(system_calls "$new")"
fi
