#!/usr/bin/env bash
# Sets up, builds and starts Listavo. On the first run it makes an embedded demo database in
# build/bin/dados/ and a config.ini beside the program that points at it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
# Only what running needs: the program (with the log and email programs it carries) and the
# database maker for the demo database; scripts/test.sh builds the rest.
bash scripts/build.sh listavo listavo-db
bin=$PWD/build/bin
if [ ! -f "$bin/config.ini" ]; then
  mkdir -p "$bin/dados"
  [ -f "$bin/dados/base.fdb" ] || "$bin/listavo-db" create "$bin/dados/base.fdb" --demo "${LISTAVO_DEMO_CONTACTS:-3000}"
  # Line 1: the database; line 2: the data folder with its trailing separator (CR LF lines).
  printf '%s\r\n%s\r\n' "$bin/dados/base.fdb" "$bin/dados/" > "$bin/config.ini"
fi
exec "$bin/listavo"
