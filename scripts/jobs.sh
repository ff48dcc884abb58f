# shellcheck shell=bash
# `whole_count VALUE` prints VALUE as a whole number from 1 to 9999, where it
# is one, and fails otherwise. Leading zeros make no other number: 08 is
# eight, as the scripts' counts of jobs and runs all read it.
whole_count() {
  local n="${1#"${1%%[!0]*}"}"
  [[ $n =~ ^[1-9][0-9]{0,3}$ ]] && printf '%s' "$n"
}

# Sourced by every script that builds or runs tests, for the number of jobs:
# `read_jobs DEFAULT` sets `jobs` to JOBS where it is set and not empty, else
# to DEFAULT. A JOBS that is no whole number from 1 to 9999 is refused in one
# line, exit 2, before anything is installed or built: of the numbers of 2^31
# or more, make refuses some with its whole usage and takes others wrapped round.
read_jobs() {  # DEFAULT
  local given="${JOBS:-}"
  if ! jobs="$(whole_count "${given:-$1}")"; then
    # One line of plain ASCII, whatever bytes JOBS holds: in the C locale each
    # byte that is no printable character shows as '?'.
    local LC_ALL=C
    echo "${0##*/}: JOBS must be a whole number of jobs from 1 to 9999, not '${given//[^[:print:]]/?}'" >&2
    exit 2
  fi
}
