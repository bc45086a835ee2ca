#!/usr/bin/env bash
# Runs a command against a throw-away PostgreSQL cluster: initdb in a fresh temporary folder, the server on a Unix
# socket in that folder only (no TCP port, so parallel runs never meet), the sample table loaded, then the
# command with PGHOST/PGPORT/PGUSER/PGDATABASE set. The server is stopped and the folder removed on every way
# out, a failing command included; the command's exit status is the script's.
#
# Tests of faults on the server stop, pause and restart it with server_ctl.sh (ORV_PG_SERVER names it).
#
# The server refuses to run as root: as root the cluster belongs to the system user "orvtest" (made when missing).
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 command [args...]" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
bindir="${ORV_PG_BINDIR:-}"
if [ -z "$bindir" ]; then
  if command -v pg_config >/dev/null 2>&1 && [ -x "$(pg_config --bindir)/initdb" ]; then
    bindir="$(pg_config --bindir)"
  else
    bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
  fi
fi
for tool in initdb pg_ctl psql; do
  if [ ! -x "$bindir/$tool" ] && ! command -v "$tool" >/dev/null 2>&1; then
    echo "run_with_cluster: $tool not found: install the Debian package postgresql (scripts/setup.sh does)" >&2
    exit 1
  fi
done
tool() { if [ -x "$bindir/$1" ]; then echo "$bindir/$1"; else command -v "$1"; fi; }

as_owner=()
owner="$(id -un)"
if [ "$(id -u)" -eq 0 ]; then
  owner=orvtest
  id -u "$owner" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$owner"
  as_owner=(runuser -u "$owner" --)
fi

dir="$(mktemp -d "${TMPDIR:-/tmp}/orvpg.XXXXXX")"
started=0
cleanup() {
  status=$?
  if [ "$started" -eq 1 ]; then
    "$here/server_ctl.sh" resume >/dev/null 2>&1 || true # a test that ended with the server paused
    "${as_owner[@]}" "$(tool pg_ctl)" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
chmod 755 "$dir"
[ "$owner" != "$(id -un)" ] && chown "$owner" "$dir"

"${as_owner[@]}" "$(tool initdb)" -D "$dir/data" -U "$owner" --auth=trust --encoding=UTF8 --locale=C.UTF-8 \
  >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
started=1
export PGHOST="$dir" PGPORT=5432 PGUSER="$owner" PGDATABASE=postgres
export ORV_PG_DATA="$dir/data" ORV_PG_BINDIR="$bindir" ORV_PG_OWNER="$owner" ORV_PG_SERVER="$here/server_ctl.sh"
"$here/server_ctl.sh" start || { cat "$dir/server.log" >&2; exit 1; }

unset PGPASSWORD PGSERVICE PGHOSTADDR
"$(tool psql)" -X -q -v ON_ERROR_STOP=1 -f "$here/sample.sql" >/dev/null
"$@"
