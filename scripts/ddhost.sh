#!/usr/bin/env bash
# Builds the module, ddhost and regsvr (Release, in build/release; nothing
# else: scripts/bench.sh builds the benchmark in a folder of its own) and runs
# ddhost with the given arguments against the module on the simulated
# instrument (default: ddhost info). The packages it needs are installed first
# where missing (scripts/install-deps.sh --tools), as long as build/release is
# not configured. With nothing to build it prints nothing but ddhost's
# output. JOBS sets the build's jobs (default: all cores; scripts/jobs.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/jobs.sh"
source "$root/scripts/release.sh"
read_jobs "$(nproc)"
# The packages once, before the folder is configured: a configured folder
# has found them.
release_configured || "$root/scripts/install-deps.sh" --tools >&2
build_release ddhost regsvr
if (($# == 0)); then set -- info; fi
exec "$root/build/release/bin/ddhost" "$@"
