#!/usr/bin/env bash
# Configures and builds into build/ (programs in build/bin/), with as many jobs as the machine has
# cores. Usage: build.sh [target...]; without targets it builds everything, tests and benchmarks
# included.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j"$(nproc)" "${targets[@]}"
