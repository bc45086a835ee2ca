#!/usr/bin/env bash
# Stops, starts, pauses and resumes the server of the cluster that run_with_cluster.sh made, for the tests of
# faults on the server. It reads what that script exports: ORV_PG_DATA (the cluster's folder), ORV_PG_BINDIR,
# ORV_PG_OWNER (the system user the server runs as) and PGHOST (the socket's folder).
#   stop    the server ends at once, as in a crash (clients see their connections close)
#   start   the server runs again on the same socket (waits until it takes connections)
#   pause   every process of the server is stopped (SIGSTOP): connections stay open, nothing answers
#   resume  the paused processes go on (SIGCONT)
set -euo pipefail
: "${ORV_PG_DATA:?run through run_with_cluster.sh}" "${PGHOST:?run through run_with_cluster.sh}"
tool() { if [ -x "${ORV_PG_BINDIR:-}/$1" ]; then echo "$ORV_PG_BINDIR/$1"; else command -v "$1"; fi; }
as_owner=()
[ "${ORV_PG_OWNER:-$(id -un)}" != "$(id -un)" ] && as_owner=(runuser -u "$ORV_PG_OWNER" --)
# The server's processes: the postmaster (first line of its pid file) and its children.
server_pids() {
  [ -f "$ORV_PG_DATA/postmaster.pid" ] || return 0
  local main
  main="$(head -n 1 "$ORV_PG_DATA/postmaster.pid")"
  echo "$main"
  ps -o pid= --ppid "$main" || true
}
case "${1:-}" in
  stop) "${as_owner[@]}" "$(tool pg_ctl)" -D "$ORV_PG_DATA" -m immediate -w stop >/dev/null ;;
  start)
    "${as_owner[@]}" "$(tool pg_ctl)" -D "$ORV_PG_DATA" -l "$ORV_PG_DATA/../server.log" -w -t 60 \
      -o "-c listen_addresses='' -k $PGHOST -c fsync=off -c full_page_writes=off -c synchronous_commit=off" start \
      >/dev/null ;;
  pause) for pid in $(server_pids); do kill -STOP "$pid"; done ;;
  resume) for pid in $(server_pids); do kill -CONT "$pid" 2>/dev/null || true; done ;;
  *) echo "usage: $0 stop|start|pause|resume" >&2; exit 2 ;;
esac
