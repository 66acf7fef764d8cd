#!/usr/bin/env bash
# Installs the Debian packages that are missing: with no argument every package the project uses
# (scripts/packages.txt and scripts/packages-test.txt: building and running the program and the
# example, the tests and the benchmarks); with --main only what the main job needs (packages.txt).
#
# Runs apt-get update once, then installs only what is missing. Installing needs root: as an
# ordinary user the packages are installed through sudo where sudo can be used; otherwise the
# script lists the missing packages, prints the command an administrator must run, and exits 1.
# Nothing missing: exits 0 without root.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/packages.txt" "$here/packages-test.txt")
case "${1:-}" in
  "") ;;
  --main) lists=("$here/packages.txt") ;;
  *) echo "usage: install-deps.sh [--main]" >&2; exit 2 ;;
esac

mapfile -t wanted < <(cat "${lists[@]}" | grep -vE '^\s*(#|$)' | sort -u)
missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#wanted[@]} packages are installed"
  exit 0
fi
echo "install-deps: missing Debian packages: ${missing[*]}"

command="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
ask_administrator() {
  echo "install-deps: $1. An administrator must run, as root:" >&2
  echo "  $command" >&2
  exit 1
}

export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -eq 0 ]; then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
  exit 0
fi
# sudo is used where it can ask for a password (a terminal) or needs none.
if ! command -v sudo >/dev/null 2>&1; then
  ask_administrator "installing them needs root, and there is no sudo"
fi
if ! sudo -n true 2>/dev/null && [ ! -t 0 ]; then
  ask_administrator "installing them needs root, and sudo cannot be used without a terminal"
fi
sudo DEBIAN_FRONTEND=noninteractive apt-get update \
  && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" \
  || ask_administrator "installing them through sudo failed"
