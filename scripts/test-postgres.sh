#!/usr/bin/env bash
# A throw-away PostgreSQL for the server tests (ctest starts and stops it around them):
#   scripts/test-postgres.sh start DIR   a fresh cluster in DIR, removing any left there
#   scripts/test-postgres.sh stop DIR    stops it and removes DIR
# It runs as an unprivileged user (postgres when started as root) and listens only on a Unix
# socket in DIR (mode 0700, no TCP port at all), so "trust" needs no password and lets nobody
# else in. The tests connect with postgresql://morselmaw@/postgres?host=DIR.
set -euo pipefail
cmd=${1:-}
dir=${2:-}
if [ -z "$dir" ] || { [ "$cmd" != start ] && [ "$cmd" != stop ]; }; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "test-postgres: no PostgreSQL server found (Debian package postgresql-15)" >&2
  exit 1
fi
run=()
if [ "$(id -u)" -eq 0 ]; then
  run=(runuser -u postgres --)
fi

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    "${run[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

if [ "$cmd" = stop ]; then
  stop
  exit 0
fi
stop
mkdir -p "$dir"
chmod 700 "$dir"
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$dir"
fi
if ! "${run[@]}" "$bin/initdb" -D "$dir/data" -A trust -U morselmaw -E UTF8 --no-sync \
    >"$dir/initdb.log" 2>&1; then
  cat "$dir/initdb.log" >&2
  exit 1
fi
# Durability is not under test on PostgreSQL (the kill tests run on SQLite): no fsync.
if ! "${run[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-c listen_addresses='' -k $dir -c fsync=off -c max_connections=400" start >/dev/null; then
  cat "$dir/server.log" >&2
  exit 1
fi
