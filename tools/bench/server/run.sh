#!/usr/bin/env bash
# Benchmarks of nestara-server on loopback, bounded in time: throughput and latency of
# GET /services and POST /solver/solve (writes), acknowledged writes read back, the cost of
# GET /services with 10k and 100k centres in other cities, a SIGKILL during a write burst,
# and the Express + better-sqlite3 peer on a copy of the same database.
#
#   tools/bench/server/run.sh [SERVER-BINARY] [SECONDS-PER-RUN]
#
# Needs wrk, python3, node (the peer: `npm ci` in tools/bench/peer). Figures on a shared machine
# are noisy: run it when nothing else does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
server=${1:-$here/../../../build/release/server/nestara-server}
seconds=${2:-10}
connections=8
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

start_server() { # DB PORT
  "$server" --listen "127.0.0.1:$2" --db "$1" --sign-ins-per-address 1000000 --sign-ins-per-phone 1000000 \
    >"$work/server.out" 2>/dev/null &
  server_pid=$!
  pids+=("$server_pid")
  for _ in $(seq 100); do curl -sf "http://127.0.0.1:$2/healthz" >/dev/null && return; sleep 0.1; done
  echo "server did not start" >&2; exit 1
}
sign_in() { # PORT
  curl -sf -X POST -H 'Content-Type: application/json' -d '{"phone":"09120000099"}' \
    "http://127.0.0.1:$1/api/v1/auth/login" | python3 -c 'import json,sys; print(json.load(sys.stdin)["access_token"])'
}
measure() { # NAME URL [LUA]
  local script=${3:-$here/get.lua}
  local out
  out=$(wrk -t2 -c$connections -d"${seconds}s" --latency -s "$script" "$2")
  local rps p50 p99
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  printf '| %s | %s | %s | %s |\n' "$1" "$rps" "$p50" "$p99"
  grep -o 'acknowledged=[0-9]*' <<<"$out" | cut -d= -f2 >"$work/acknowledged" || true
}
rows() { python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute(sys.argv[2]).fetchone()[0])" "$@"; }

echo "| run ($connections connections, ${seconds}s, wrk -t2) | req/s | p50 | p99 |"
echo "|---|---|---|---|"
db=$work/nestara.db
start_server "$db" 8801
export NESTARA_TOKEN
NESTARA_TOKEN=$(sign_in 8801)
measure "nestara-server GET /services (seed data)" "http://127.0.0.1:8801/api/v1/services?city_id=1&category=health"
before=$(rows "$db" "SELECT COUNT(*) FROM plan_requests")
measure "nestara-server POST /solver/solve" "http://127.0.0.1:8801/api/v1/solver/solve" "$here/plans.lua"
acknowledged=$(cat "$work/acknowledged")
kill -TERM "$server_pid"; wait "$server_pid" || true
stored=$(( $(rows "$db" "SELECT COUNT(*) FROM plan_requests") - before ))
# Requests still in flight when wrk stops are stored but not counted by wrk, so stored may exceed it.
echo "lost writes: $(( acknowledged > stored ? acknowledged - stored : 0 )) (acknowledged $acknowledged, stored $stored)"

# The peer on a copy of the same database (the server stopped cleanly, so the copy is whole).
cp "$db" "$work/peer.db"
if [[ -f $here/../peer/node_modules/better-sqlite3/build/Release/better_sqlite3.node ]]; then
  node "$here/../peer/server.js" "$work/peer.db" 8790 >/dev/null &
  pids+=("$!")
  for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:8790/" && break; sleep 0.1; done
  measure "peer (Express + better-sqlite3) GET /services" "http://127.0.0.1:8790/api/v1/services?city_id=1&category=health"
else
  echo "peer skipped: run npm ci in tools/bench/peer"
fi

# Growth: centres in a city the request does not ask for.
for extra in 10000 90000; do
  python3 "$here/grow_centers.py" "$db" "$extra"
  start_server "$db" 8801
  measure "nestara-server GET /services, +$(rows "$db" "SELECT COUNT(*) FROM centers") centres elsewhere" \
    "http://127.0.0.1:8801/api/v1/services?city_id=1&category=health"
  kill -TERM "$server_pid"; wait "$server_pid" || true
done

# SIGKILL in the middle of a write burst (4 clients writing one request after another), then a restart.
burst() { # CLIENT
  while true; do
    code=$(curl -s -o /dev/null -w '%{http_code}' -X POST -H 'Content-Type: application/json' \
      -H "Authorization: Bearer $NESTARA_TOKEN" -d '{"message": "مسکن", "barriers": ["housing"]}' \
      http://127.0.0.1:8801/api/v1/solver/solve) || true
    [[ $code == 200 ]] || break
    echo ok >>"$work/acks.$1"
  done
}
start_server "$db" 8801
before=$(rows "$db" "SELECT COUNT(*) FROM plan_requests")
bursts=()
for c in 1 2 3 4; do burst "$c" & bursts+=("$!"); done
sleep "$seconds"
kill -KILL "$server_pid"
wait "${bursts[@]}" 2>/dev/null || true
wait "$server_pid" 2>/dev/null || true
acknowledged=$(cat "$work"/acks.* | wc -l)
start_server "$db" 8801
stored=$(( $(rows "$db" "SELECT COUNT(*) FROM plan_requests") - before ))
echo "SIGKILL during a write burst: lost acknowledged writes: $(( acknowledged > stored ? acknowledged - stored : 0 )) (acknowledged $acknowledged, stored $stored); integrity_check: $(rows "$db" "PRAGMA integrity_check")"
kill -TERM "$server_pid"; wait "$server_pid" || true
