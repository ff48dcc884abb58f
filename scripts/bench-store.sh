#!/usr/bin/env bash
# Time and peak memory of the Release tools on registry stores near the 16 MiB
# bound, each run on a store of its own:
#   ddhost --progid QRVTMB_HC9B30201 info  on 16 MiB of keys without values
#                                           ({"K0000000":{},...}, 1.19 million
#                                           keys; the identifier is not registered)
#   regsvr MODULE, then regsvr -u MODULE    on 15 MB of such keys (1.1 million)
# Builds the Release tools in build/release first, unless QRV_BENCH_BIN names
# a folder that holds ddhost, regsvr and the module already, with JOBS jobs
# (default 3; scripts/jobs.sh).
# Usage: scripts/bench-store.sh [runs, default 1]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/jobs.sh"
source "$root/scripts/release.sh"
read_jobs 3
if (($# > 1)) || ! runs="$(whole_count "${1-1}")"; then
  echo "bench-store.sh: it takes the runs, a whole number from 1 to 9999, and nothing more (usage: scripts/bench-store.sh [RUNS])" >&2
  exit 2
fi
bin="${QRV_BENCH_BIN:-}"
if [[ -n $bin ]]; then
  bench_bin_holds ddhost regsvr QRVTMB_HC9B30201.dll libqrvhartcomps.so
else
  build_release ddhost regsvr qrvmodule
  bin="$root/build/release/bin"
fi
module="$bin/QRVTMB_HC9B30201.dll"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A store of `keys` keys without values, as a registry writes one that
# indented would pass the bound: 14 bytes a key, without blanks.
make_store() {  # file keys
  awk -v n="$2" 'BEGIN { printf "{"; for (i = 0; i < n; i++) printf "%s\"K%07d\":{}", (i ? "," : ""), i; printf "}\n" }' >"$1"
}

# Seconds of wall-clock time and the peak resident set in MB (10^6 bytes) of one run, and
# the tool's exit status with the last line it wrote (its answer).
measure() {  # label store command...
  local label="$1" store="$2"
  shift 2
  local out="$work/out" took="$work/took"
  local status=0
  if [[ -x /usr/bin/time ]]; then
    QRV_REGISTRY_FILE="$store" /usr/bin/time -f '%e %M' -o "$took" "$@" >"$out" 2>&1 || status=$?
  else
    QRV_REGISTRY_FILE="$store" python3 -c '
import resource, subprocess, sys, time
start = time.monotonic()
with open(sys.argv[1], "w") as out:
    status = subprocess.call(sys.argv[3:], stdout=out, stderr=subprocess.STDOUT)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
open(sys.argv[2], "w").write("%.2f %d\n" % (time.monotonic() - start, peak))
sys.exit(status)' "$out" "$took" "$@" || status=$?
  fi
  read -r seconds kb < <(tail -n 1 "$took")
  printf '%-26s %6s s %6d MB  exit %d  %s\n' "$label" "$seconds" $((kb * 1024 / 1000000)) "$status" \
    "$(tail -n 1 "$out" | cut -c1-100)"
}

make_store "$work/16MiB.json" 1198372
make_store "$work/15MB.json" 1100000
ls -l "$work"/*.json | awk '{ printf "store %s: %d bytes\n", $NF, $5 }' | sed "s|$work/||"
for ((run = 1; run <= runs; ++run)); do
  measure "ddhost --progid ... info" "$work/16MiB.json" "$bin/ddhost" --progid QRVTMB_HC9B30201 info
  cp "$work/15MB.json" "$work/store.json"
  measure "regsvr" "$work/store.json" "$bin/regsvr" "$module"
  measure "regsvr (again)" "$work/store.json" "$bin/regsvr" "$module"
  measure "regsvr -u" "$work/store.json" "$bin/regsvr" -u "$module"
  # Registered and unregistered again, the store is the one it was, byte for byte.
  cmp -s "$work/15MB.json" "$work/store.json" && echo "store after regsvr -u: as before" ||
    echo "store after regsvr -u: DIFFERS from before"
done
