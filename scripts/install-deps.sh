#!/usr/bin/env bash
# Installs the Debian packages the builds need, only those that are missing,
# with apt-get (through sudo unless run as root). `--tools` asks only for what
# the Release tools and module need (scripts/ddhost.sh), valgrind among them:
# a tool built where valgrind's header is found keeps quiet under valgrind,
# and a build does not look for the header again once it is installed.
# Without it, for every build: the tests, the interface check and the fuzzer.
set -euo pipefail
packages=(cmake g++ ninja-build nlohmann-json3-dev libcli11-dev valgrind)
if (($# > 1)) || { (($# == 1)) && [[ $1 != --tools ]]; }; then
  # One line of plain ASCII, whatever bytes the arguments hold.
  given="$*"
  LC_ALL=C && echo "install-deps.sh: it takes --tools or nothing, not '${given//[^[:print:]]/?}'" >&2
  exit 2
fi
(($# == 1)) || packages+=(make acl libgtest-dev libbenchmark-dev clang libclang-rt-dev lld binutils abigail-tools)
# One look at the package database for all of them: a package it does not
# know is missing as well.
installed="$(dpkg-query -W -f='${db:Status-Abbrev}${Package}\n' "${packages[@]}" 2>/dev/null || true)"
missing=()
for p in "${packages[@]}"; do
  [[ $'\n'$installed$'\n' == *$'\n'"ii $p"$'\n'* ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
