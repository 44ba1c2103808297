#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite, with the local Firebird server that the
# shared-database tests use.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
bash scripts/build.sh
bash scripts/firebird-server.sh
export LISTAVO_TEST_SERVER=127.0.0.1
ctest --test-dir build --output-on-failure -j2 --timeout 900
