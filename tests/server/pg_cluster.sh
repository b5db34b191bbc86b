#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the service's tests and benchmarks.
#
#   pg_cluster.sh start STATE_FILE   initdb + pg_ctl start in a new temporary folder; writes the
#                                    address of its `postgres` database to STATE_FILE
#   pg_cluster.sh stop STATE_FILE    stops the cluster and removes its folder and STATE_FILE
#   pg_cluster.sh pause STATE_FILE   stops the server and keeps its data (an outage)
#   pg_cluster.sh resume STATE_FILE  starts it again on the same data
#
# The cluster accepts connections only on a Unix socket inside its own folder (mode 0700, trust
# authentication), so it needs no free TCP port and no other local user can reach it. initdb
# refuses to run as root: under root it runs as the `postgres` system user. Durability is off for
# speed unless PG_CLUSTER_DURABLE=1 (benchmarks that kill processes set it).
set -euo pipefail

usage() { echo "usage: $0 start|stop|pause|resume STATE_FILE" >&2; exit 2; }
[[ $# -eq 2 ]] || usage
action=$1
state=$2

find_bindir() {
  local dir
  for dir in "$(pg_config --bindir 2>/dev/null || true)" /usr/lib/postgresql/*/bin; do
    if [[ -n $dir && -x $dir/initdb && -x $dir/pg_ctl ]]; then echo "$dir"; return; fi
  done
  if command -v initdb >/dev/null && command -v pg_ctl >/dev/null; then
    dirname "$(command -v initdb)"; return
  fi
  echo "pg_cluster: the PostgreSQL server programs (initdb, pg_ctl) are missing;" \
       "install the postgresql package (scripts/bootstrap does)" >&2
  exit 1
}

as_owner=()
if [[ $(id -u) -eq 0 ]]; then
  if ! id postgres >/dev/null 2>&1; then
    echo "pg_cluster: running as root needs the postgres system user (from the postgresql package)" >&2
    exit 1
  fi
  as_owner=(runuser -u postgres --)
fi

stop_cluster() {
  [[ -f $state.folder ]] || return 0
  local folder
  folder=$(cat "$state.folder")
  "${as_owner[@]}" "$(find_bindir)/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$folder"
  rm -f "$state" "$state.folder"
}

case $action in
start)
  stop_cluster # one left by an interrupted run
  bindir=$(find_bindir)
  # Under root the cluster's user must reach the folder, which a private TMPDIR may not allow.
  parent=${TMPDIR:-/tmp}
  if ((${#as_owner[@]})); then parent=/tmp; fi
  folder=$(mktemp -d "$parent/nestara-pg.XXXXXX")
  chmod 0700 "$folder"
  if ((${#as_owner[@]})); then chown postgres: "$folder"; fi
  "${as_owner[@]}" "$bindir/initdb" -D "$folder/data" -U nestara -A trust -E UTF8 --no-locale --no-sync \
    >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; rm -rf "$folder"; exit 1; }
  settings="-c listen_addresses='' -c unix_socket_directories='$folder' -c port=5432 -c max_connections=300"
  if [[ ${PG_CLUSTER_DURABLE:-0} != 1 ]]; then
    # The cluster lives for one test run: nothing needs to survive a crash.
    settings+=" -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  fi
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 -o "$settings" start \
    >/dev/null ||
    { cat "$folder/server.log" >&2; rm -rf "$folder"; exit 1; }
  encoded=${folder//\//%2F}
  echo "postgresql://nestara@$encoded:5432/postgres" >"$state"
  echo "$folder" >"$state.folder"
  echo "$settings" >"$folder/settings"
  echo "pg_cluster: started in $folder"
  ;;
pause)
  folder=$(cat "$state.folder")
  "${as_owner[@]}" "$(find_bindir)/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null
  echo "pg_cluster: paused"
  ;;
resume)
  folder=$(cat "$state.folder")
  "${as_owner[@]}" "$(find_bindir)/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
    -o "$(cat "$folder/settings")" start >/dev/null
  echo "pg_cluster: resumed"
  ;;
stop)
  stop_cluster
  echo "pg_cluster: stopped"
  ;;
*) usage ;;
esac
