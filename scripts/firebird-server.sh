#!/usr/bin/env bash
# Starts the local Firebird server (127.0.0.1:3050) that the shared-database tests use,
# with SYSDBA's password set to the one in the shipped database settings.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/root.sh
pass=$(sed -n 's/^password=//p' data/database.ini | tr -d '\r')
sec=/var/lib/firebird/3.0/system/security3.fdb
as_root /etc/init.d/firebird3.0 stop >/dev/null 2>&1 || true
printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$pass" |
  as_root isql-fb -q -user SYSDBA "$sec" >/dev/null
# An embedded program run as root before the server (the demo, a benchmark) leaves the engine's
# shared files in /tmp/firebird owned by root; the server, as its own user, then fails every
# login on the trace file. Root keeps its access to them whoever owns them.
if [ -d /tmp/firebird ]; then
  as_root find /tmp/firebird -maxdepth 1 -type f -user root -exec chown firebird:firebird {} + || true
fi
as_root /etc/init.d/firebird3.0 start >/dev/null
for _ in $(seq 1 50); do
  if (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then exit 0; fi
  sleep 0.2
done
echo "Firebird server did not start" >&2
exit 1
