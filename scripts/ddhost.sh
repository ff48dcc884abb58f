#!/usr/bin/env bash
# Builds the module, ddhost and regsvr (Release, in build/release; nothing
# else: scripts/bench.sh builds the benchmark in a folder of its own) and runs
# ddhost with the given arguments against the module on the simulated
# instrument (default: ddhost info). JOBS sets the build's jobs (default: all
# cores; scripts/jobs.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/jobs.sh"
read_jobs "$(nproc)"
"$root/scripts/install-deps.sh" >&2
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DQRV_TESTS=OFF -DQRV_BENCHMARKS=OFF >&2
cmake --build "$root/build/release" -j"$jobs" --target ddhost regsvr >&2
if (($# == 0)); then set -- info; fi
exec "$root/build/release/bin/ddhost" "$@"
