#!/usr/bin/env bash
# Benchmarks of nestara-server on loopback, each run bounded in time:
#  - throughput and p50/p99 latency of GET /services and POST /solver/solve (a stored plan each)
#    for one instance on SQLite and for 1, 2 and 4 instances on one PostgreSQL database;
#  - lost writes: every plan acknowledged during the runs is read back afterwards;
#  - SIGKILL of an instance in the middle of a write burst, a restart, acknowledged plans lost and
#    the database checked (PRAGMA integrity_check, pg_amcheck);
#  - the cost of GET /services, /stories and /market with 10k and 100k rows they do not ask for,
#    and of unfiltered /stories and /market whose bounded replies those rows fill;
#  - side by side with the Express + better-sqlite3 peer on copies of the same SQLite database:
#    GET /services and POST /solver/solve at 8 and 64 connections, then GET /services at 8
#    connections while 1,000 and 10,000 idle kept-alive connections are held open, with the memory
#    each idle connection costs and how many of them the server closed meanwhile; and for the
#    first four, the CPU time each process spent per request.
#
#   tools/bench/server/run.sh [SERVER-BINARY] [SECONDS-PER-RUN] [sqlite|postgresql|peer|all]
#
# Needs wrk, python3, curl, the PostgreSQL server programs (a throwaway cluster is started in a
# temporary folder and removed at the end) and node for the peer (`npm ci` in tools/bench/peer).
# Several instances share the load generator's connections: one wrk per instance, the throughputs
# added and the worst percentile shown. Figures on a shared machine are noisy: run it when nothing
# else does.
set -euo pipefail
# Ten thousand idle connections, their server and the load generator need the descriptors.
ulimit -n "$(ulimit -Hn)"
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../../..
server=${1:-$root/build/release/server/nestara-server}
seconds=${2:-10}
stores=${3:-all}
connections=8
work=$(mktemp -d)
pids=()
pg_state=$work/pg.url
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [[ -f $pg_state ]] && "$root/tests/server/pg_cluster.sh" stop "$pg_state" >/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

started=()
start_server() { # DB PORT
  # Phone-only sign-in: the benchmarks measure the service's answers, not a code's round trip; one
  # family asks for every plan, so its quotas are lifted.
  "$server" --listen "127.0.0.1:$2" --db "$1" --sign-in-code off \
    --sign-ins-per-address 1000000 --sign-ins-per-phone 1000000 \
    --plans-per-hour 1000000 --listings-per-day 1000000 --active-listings 1000000 \
    --connections-per-address 20000 --max-connections 20000 >"$work/server.$2.out" 2>/dev/null &
  server_pid=$!
  pids+=("$server_pid")
  started+=("$server_pid")
  for _ in $(seq 100); do curl -sf "http://127.0.0.1:$2/healthz" >/dev/null && return; sleep 0.1; done
  echo "server did not start" >&2; exit 1
}
stop_servers() {
  for p in "${started[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${started[@]}"; do wait "$p" 2>/dev/null || true; done
  started=()
}
sign_in() { # PORT
  curl -sf -X POST -H 'Content-Type: application/json' -d '{"phone":"09120000099"}' \
    "http://127.0.0.1:$1/api/v1/auth/login" | python3 -c 'import json,sys; print(json.load(sys.stdin)["access_token"])'
}
# NAME PATH SCRIPT PORT...: one wrk per instance, the connections divided between them.
measure() {
  local name=$1 path=$2 script=$3; shift 3
  local each=$((connections / $#)) threads=$(($# == 1 ? 2 : 1)) port wrks=()
  for port in "$@"; do
    wrk -t"$threads" -c"$each" -d"${seconds}s" --latency -s "$script" "http://127.0.0.1:$port$path" \
      >"$work/wrk.$port" &
    wrks+=("$!")
  done
  wait "${wrks[@]}"
  python3 "$here/wrk_sum.py" "$name, $connections connections" "${@/#/$work/wrk.}" | tee -a "$work/table"
  cat "${@/#/$work/wrk.}" | grep -o 'acknowledged=[0-9]*' | cut -d= -f2 | paste -sd+ | bc >"$work/acknowledged" || true
}
sqlite_rows() { python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute(sys.argv[2]).fetchone()[0])" "$@"; }
pg_rows() { psql -Atq "$1" -c "$2"; }
# Every table and index of the database checked by PostgreSQL's amcheck.
pg_check() { # DB
  "$(pg_config --bindir)/pg_amcheck" --install-missing --heapallindexed "$1" && echo "pg_amcheck: no corruption"
}
rows() { if [[ $1 == postgresql://* ]]; then pg_rows "$@"; else sqlite_rows "$@"; fi; }

# Plans acknowledged by wrk against plans stored, for the runs since `before`.
lost_writes() { # DB BEFORE LABEL
  local acknowledged stored
  acknowledged=$(cat "$work/acknowledged")
  stored=$(( $(rows "$1" "SELECT COUNT(*) FROM plan_requests") - $2 ))
  # Requests in flight when wrk stops are stored but not counted by wrk, so stored may exceed it.
  echo "$3: lost writes $(( acknowledged > stored ? acknowledged - stored : 0 )) (acknowledged $acknowledged, stored $stored)" \
    | tee -a "$work/notes"
}

# SIGKILL of the first instance during a write burst of 4 clients, a restart, then the check.
kill_during_burst() { # DB CHECK-COMMAND...
  local db=$1; shift
  burst() { # CLIENT
    while true; do
      code=$(curl -s -o /dev/null -w '%{http_code}' -X POST -H 'Content-Type: application/json' \
        -H "Authorization: Bearer $NESTARA_TOKEN" -d '{"message": "مسکن", "barriers": ["housing"]}' \
        http://127.0.0.1:8801/api/v1/solver/solve) || true
      [[ $code == 200 ]] || break
      echo ok >>"$work/acks.$1"
    done
  }
  rm -f "$work"/acks.*
  start_server "$db" 8801
  local victim=$server_pid before bursts=()
  before=$(rows "$db" "SELECT COUNT(*) FROM plan_requests")
  for c in 1 2 3 4; do burst "$c" & bursts+=("$!"); done
  sleep "$seconds"
  kill -KILL "$victim"
  wait "${bursts[@]}" 2>/dev/null || true
  wait "$victim" 2>/dev/null || true
  started=()
  local acknowledged stored
  acknowledged=$(cat "$work"/acks.* | wc -l)
  start_server "$db" 8801
  stored=$(( $(rows "$db" "SELECT COUNT(*) FROM plan_requests") - before ))
  echo "SIGKILL during a write burst ($(basename "${db%%\?*}")): lost acknowledged writes $(( acknowledged > stored ? acknowledged - stored : 0 )) (acknowledged $acknowledged, stored $stored); check: $("$@" 2>&1 | tail -1)" \
    | tee -a "$work/notes"
  stop_servers
}

resident_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

start_peer() { # DB PORT
  node "$here/../peer/server.js" "$1" "$2" >/dev/null &
  peer=$!
  pids+=("$peer")
  for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$2/" && return; sleep 0.1; done
}

# GET /services at 8 connections while COUNT idle kept-alive connections are held open.
with_idle() { # LABEL PORT PID COUNT
  local label=$1 port=$2 pid=$3 count=$4 before during
  before=$(resident_kib "$pid")
  mkfifo "$work/hold.in"
  python3 "$here/hold.py" "$port" "$count" "/api/v1/services?city_id=1&category=health" "$NESTARA_TOKEN" \
    <"$work/hold.in" >"$work/hold.out" &
  local holder=$!
  exec {hold_fd}>"$work/hold.in"
  until grep -q '^held' "$work/hold.out" 2>/dev/null; do sleep 0.2; done
  during=$(resident_kib "$pid")
  connections=8 measure "$label with $(grep -o '[0-9]*' "$work/hold.out" | head -1) idle kept-alive connections: GET /services" \
    "/api/v1/services?city_id=1&category=health" "$here/get.lua" "$port"
  exec {hold_fd}>&-
  wait "$holder" || true
  echo "$label, $count idle connections: $(( (during - before) / count )) KiB each (resident $before -> $during KiB); $(tail -1 "$work/hold.out")" \
    | tee -a "$work/notes"
  rm -f "$work/hold.in" "$work/hold.out"
}

# CPU time (user and system) of a process, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# NAME PID PATH SCRIPT PORT: measure, and the CPU time the process spent per request meanwhile,
# which the other load on the machine changes far less than the throughput.
measure_cpu() {
  local name=$1 pid=$2 before requests
  before=$(cpu_ticks "$pid")
  measure "$name" "$3" "$4" "$5"
  requests=$(awk '/requests in/{print $1}' "$work/wrk.$5")
  echo "$name, $connections connections: $(( ($(cpu_ticks "$pid") - before) * 1000000 / $(getconf CLK_TCK) / requests )) µs of CPU per request" \
    | tee -a "$work/notes"
}

side_by_side() { # DB
  local db=$1
  if [[ ! -f $here/../peer/node_modules/better-sqlite3/build/Release/better_sqlite3.node ]]; then
    echo "peer skipped: run npm ci in tools/bench/peer" | tee -a "$work/notes"
    return
  fi
  # The token is in both copies: signed in before the copy, with the service stopped cleanly.
  start_server "$db" 8801
  NESTARA_TOKEN=$(sign_in 8801)
  stop_servers
  cp "$db" "$work/peer.db"
  start_server "$db" 8801
  local service=$server_pid
  start_peer "$work/peer.db" 8790
  for connections in 8 64; do
    measure_cpu "service: GET /services" "$service" "/api/v1/services?city_id=1&category=health" "$here/get.lua" 8801
    measure_cpu "peer: GET /services" "$peer" "/api/v1/services?city_id=1&category=health" "$here/get.lua" 8790
    measure_cpu "service: POST /solver/solve" "$service" "/api/v1/solver/solve" "$here/plans.lua" 8801
    measure_cpu "peer: POST /solver/solve" "$peer" "/api/v1/solver/solve" "$here/plans.lua" 8790
  done
  connections=8
  for count in 1000 10000; do
    with_idle "service" 8801 "$service" "$count"
    with_idle "peer" 8790 "$peer" "$count"
  done
  kill "$peer"; wait "$peer" 2>/dev/null || true
  stop_servers
}

growth() { # DB LABEL
  local db=$1 label=$2 extra
  for extra in 10000 90000; do
    python3 "$here/grow.py" "$db" "$extra"
    start_server "$db" 8801
    NESTARA_TOKEN=$(sign_in 8801)
    local n; n=$(rows "$db" "SELECT COUNT(*) FROM centers")
    measure "$label GET /services, $n centres (+$((n - seed_centres)) elsewhere)" \
      "/api/v1/services?city_id=1&category=health" "$here/get.lua" 8801
    measure "$label GET /stories?topic=economy, $(rows "$db" "SELECT COUNT(*) FROM stories") stories" \
      "/api/v1/stories?topic=economy" "$here/get.lua" 8801
    measure "$label GET /market?city_id=1, $(rows "$db" "SELECT COUNT(*) FROM market_items") listings" \
      "/api/v1/market?city_id=1" "$here/get.lua" 8801
    # Unfiltered, the added rows are in the reply's set: what a flood of one family costs the others.
    measure "$label GET /market, every city (200 answered)" "/api/v1/market" "$here/get.lua" 8801
    measure "$label GET /stories, every topic (200 answered)" "/api/v1/stories" "$here/get.lua" 8801
    stop_servers
  done
}

export NESTARA_TOKEN
echo "| run (${seconds}s each) | req/s | p50 | p99 |" >"$work/table"
echo "|---|---|---|---|" >>"$work/table"
cat "$work/table"

if [[ $stores == all || $stores == sqlite ]]; then
  db=$work/nestara.db
  start_server "$db" 8801
  NESTARA_TOKEN=$(sign_in 8801)
  seed_centres=$(rows "$db" "SELECT COUNT(*) FROM centers")
  measure "SQLite, 1 instance: GET /services (seed data)" "/api/v1/services?city_id=1&category=health" "$here/get.lua" 8801
  measure "SQLite, 1 instance: GET /stories (seed data)" "/api/v1/stories?topic=economy" "$here/get.lua" 8801
  measure "SQLite, 1 instance: GET /market (seed data)" "/api/v1/market?city_id=1" "$here/get.lua" 8801
  before=$(rows "$db" "SELECT COUNT(*) FROM plan_requests")
  measure "SQLite, 1 instance: POST /solver/solve" "/api/v1/solver/solve" "$here/plans.lua" 8801
  stop_servers
  lost_writes "$db" "$before" "SQLite"

  kill_during_burst "$db" sqlite_rows "$db" "PRAGMA integrity_check"
  growth "$db" "SQLite"
fi

if [[ $stores == all || $stores == peer ]]; then
  side_by_side "$work/side.db"
fi

if [[ $stores == all || $stores == postgresql ]]; then
  PG_CLUSTER_DURABLE=1 "$root/tests/server/pg_cluster.sh" start "$pg_state" >/dev/null
  admin=$(cat "$pg_state")
  psql -q "$admin" -c "CREATE DATABASE nestara_bench"
  db=${admin%/postgres}/nestara_bench
  for instances in 1 2 4; do
    ports=()
    for i in $(seq "$instances"); do start_server "$db" $((8800 + i)); ports+=($((8800 + i))); done
    NESTARA_TOKEN=$(sign_in 8801)
    seed_centres=$(rows "$db" "SELECT COUNT(*) FROM centers")
    measure "PostgreSQL, $instances instance(s): GET /services" "/api/v1/services?city_id=1&category=health" \
      "$here/get.lua" "${ports[@]}"
    before=$(rows "$db" "SELECT COUNT(*) FROM plan_requests")
    measure "PostgreSQL, $instances instance(s): POST /solver/solve" "/api/v1/solver/solve" "$here/plans.lua" "${ports[@]}"
    stop_servers
    lost_writes "$db" "$before" "PostgreSQL, $instances instance(s)"
  done
  kill_during_burst "$db" pg_check "$db"
  growth "$db" "PostgreSQL"
fi

echo
cat "$work/table"
echo
cat "$work/notes"
