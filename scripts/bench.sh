#!/usr/bin/env bash
# Builds the Google Benchmark binary (Release, without tests) in a folder of its
# own, build/bench, and runs it with the given Google Benchmark options, e.g.
# --benchmark_filter=BM_FullSweep. JOBS sets the build's jobs (default: all
# cores; scripts/jobs.sh).
# Usage: scripts/bench.sh [BENCHMARK OPTION...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/jobs.sh"
read_jobs "$(nproc)"
"$root/scripts/install-deps.sh" >&2
cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DQRV_TESTS=OFF -DQRV_BENCHMARKS=ON >&2
cmake --build "$root/build/bench" -j"$jobs" --target qrv_bench >&2
exec "$root/build/bench/bin/qrv_bench" "$@"
