#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs all tests,
# then runs the fuzzer briefly. JOBS sets the jobs of the builds and of ctest
# (default: all cores; scripts/jobs.sh).
set -euo pipefail
if (($# > 0)); then
  echo "test.sh: it takes no arguments (JOBS sets its jobs); run a test alone with ctest --test-dir build/test -R NAME" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
root="$PWD"
source scripts/jobs.sh
source scripts/release.sh
read_jobs "$(nproc)"
scripts/install-deps.sh
# The tools' library's exported interface against its baseline: a change needs
# its interface version raised (docs/contributing.md).
scripts/abi.sh
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DQRV_SANITIZE=ON -DQRV_BENCHMARKS=OFF
cmake --build build/test -j"$jobs"
# The tools as users run them, without sanitizers, for the tests that limit
# their memory (a sanitizer's allocator reserves address space of its own).
build_release ddhost regsvr
export QRV_PLAIN_TOOLS="$PWD/build/release/bin"
ctest --test-dir build/test --output-on-failure -j"$jobs"
# The fuzzer at the module boundary, briefly: every seed (one input per request
# of every registered item) replayed, then 5,000 mutated inputs.
scripts/fuzz.sh --mutations=5000
