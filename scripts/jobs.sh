# shellcheck shell=bash
# Sourced by every script that builds or runs tests, for the number of jobs:
# `read_jobs DEFAULT` sets `jobs` to JOBS where it is set and not empty, else
# to DEFAULT. A JOBS that is no whole number from 1 to 9999 is refused in one
# line, exit 2, before anything is installed or built: of the numbers of 2^31
# or more, make refuses some with its whole usage and takes others wrapped round.
read_jobs() {  # DEFAULT
  local given="${JOBS:-}"
  jobs="${given:-$1}"
  # Leading zeros make no other number: 08 is eight jobs.
  jobs="${jobs#"${jobs%%[!0]*}"}"
  if ! [[ $jobs =~ ^[1-9][0-9]{0,3}$ ]]; then
    # One line of plain ASCII, whatever bytes JOBS holds: in the C locale each
    # byte that is no printable character shows as '?'.
    local LC_ALL=C
    echo "${0##*/}: JOBS must be a whole number of jobs from 1 to 9999, not '${given//[^[:print:]]/?}'" >&2
    exit 2
  fi
}
