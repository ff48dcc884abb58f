#!/usr/bin/env bash
# Builds the libFuzzer target with clang (ASan and UBSan, everything
# instrumented) into build/fuzz, writes the seed corpus (one input per request
# of every registered item) and runs the fuzzer with the given libFuzzer
# options (default: a brief run of 10 seconds), or with --mutations=N first
# (N a whole number from 0 to 999999999, checked before anything is installed
# or built).
# Found inputs go to build/fuzz/. JOBS sets the build's jobs (default: all
# cores; scripts/jobs.sh); the fuzzer runs one process unless its own -jobs
# and -workers say otherwise.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/jobs.sh"
read_jobs "$(nproc)"
# --mutations=N (see below), told before the build rather than after it. N is
# decimal, leading zeros too (08 is eight); the bound keeps -runs, N plus the
# inputs replayed, within libFuzzer's int.
mutations=
if (($# >= 1)) && [[ "$1" == --mutations=* ]]; then
  given="${1#--mutations=}"
  shift
  if ! [[ $given =~ ^0*([0-9]{1,9})$ ]]; then
    echo "fuzz.sh: --mutations wants a whole number from 0 to 999999999, not '$(LC_ALL=C && printf '%s' "${given//[^[:print:]]/?}")'" >&2
    exit 2
  fi
  mutations=$((10#${BASH_REMATCH[1]}))
fi
"$root/scripts/install-deps.sh" >&2
cmake -S "$root" -B "$root/build/fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQRV_FUZZ=ON -DQRV_TESTS=OFF -DQRV_BENCHMARKS=OFF >&2
cmake --build "$root/build/fuzz" -j"$jobs" --target qrv_fuzz_requests >&2
fuzzer="$root/build/fuzz/bin/qrv_fuzz_requests"
seeds="$root/build/fuzz/seeds"
corpus="$root/build/fuzz/corpus"
rm -rf "$seeds"
QRV_FUZZ_WRITE_SEEDS="$seeds" "$fuzzer"
mkdir -p "$corpus"
# --mutations=N: replay every input of the corpus and the seeds once, then try
# exactly N mutated inputs. libFuzzer's -runs counts every execution: the empty
# input it tries first, each replayed input, and, with its per-input leak check
# on, a second run of an input that keeps memory (the host keeps attributes
# between inputs); with that check off the count is exact. Leaks are still
# caught by the live-object check after every input and LeakSanitizer at exit.
if [[ -n $mutations ]]; then
  inputs=$(find "$corpus" "$seeds" -maxdepth 1 -type f | wc -l)
  set -- -detect_leaks=0 -runs=$((1 + inputs + mutations)) "$@"
fi
if (($# == 0)); then set -- -max_total_time=10; fi
cd "$root/build/fuzz"
exec "$fuzzer" -timeout=10 -max_len=256 -len_control=0 -artifact_prefix="$root/build/fuzz/" "$@" "$corpus" "$seeds"
