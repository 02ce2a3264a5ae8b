#!/usr/bin/env bash
# Installs, with apt-get, whatever this machine lacks of what building and playing need, with
# --web also what the web build needs, with --python what the Python module needs, and with
# --tests what the tests, the benchmarks, the fuzzer, the strategy lab's plots, the Python
# module's tests (its Dask cluster and its notebook among them) and the browser tests need (the
# web build and the Python module included, and the browser tests' driver from npm).
#   bash tools/install_prerequisites.sh           # to build and play
#   bash tools/install_prerequisites.sh --web     # to build the web page as well
#   bash tools/install_prerequisites.sh --python  # to build the Python module as well
#   bash tools/install_prerequisites.sh --tests   # to build and run every test
set -euo pipefail

packages=(cmake ninja-build g++ libncurses-dev nlohmann-json3-dev libcli11-dev)
web_packages=(emscripten node-acorn fonts-dejavu-core python3-fonttools python3-brotli terser)
python_packages=(python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pandas)
case "${1:-}" in
  --web)
    packages+=("${web_packages[@]}")
    ;;
  --python)
    packages+=("${python_packages[@]}")
    ;;
  --tests)
    packages+=(clang clang-format libclang-rt-14-dev libgtest-dev libbenchmark-dev libxxhash-dev tmux python3
               ncurses-term gnuplot-nox valgrind)
    packages+=("${web_packages[@]}" chromium firefox-esr)
    packages+=("${python_packages[@]}" python3-pytest python3-distributed python3-matplotlib
               python3-nbconvert python3-ipykernel)
    ;;
esac
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node.js and npm drive the browser tests; one installed from elsewhere than Debian will do.
if [ "${1:-}" = "--tests" ]; then
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
fi
if [ ${#missing[@]} -ne 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# The browser tests' driver from the npm registry, exactly as locked; it never fetches a
# browser of its own (the tests use Debian's chromium and firefox-esr).
if [ "${1:-}" = "--tests" ]; then
  web_tests="$(cd "$(dirname "$0")/../tests/web" && pwd)"
  stamp="$web_tests/node_modules/.installed-lock.json"
  if ! cmp -s "$web_tests/package-lock.json" "$stamp"; then
    PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix "$web_tests" --no-audit --no-fund
    cp "$web_tests/package-lock.json" "$stamp"
  fi
fi
