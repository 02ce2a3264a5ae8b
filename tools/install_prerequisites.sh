#!/usr/bin/env bash
# Installs, with apt-get, whatever this machine lacks of what building and playing need, and
# with --tests also what the tests, the benchmarks and the fuzzer need.
#   bash tools/install_prerequisites.sh           # to build and play
#   bash tools/install_prerequisites.sh --tests   # to build and run every test
set -euo pipefail

packages=(cmake ninja-build g++ libncurses-dev nlohmann-json3-dev libcli11-dev)
if [ "${1:-}" = "--tests" ]; then
  packages+=(clang libclang-rt-14-dev libgtest-dev libbenchmark-dev tmux python3 ncurses-term
             gnuplot-nox)
fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
