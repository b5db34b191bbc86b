#!/usr/bin/env bash
# The directory with many services: how long `nestara-server directory import` takes for a
# package of N services (first import, then the same package again, which changes nothing), and
# what GET /services and the HSDS list answer afterwards (wrk, 8 connections).
#
#   tools/bench/directory/run.sh [SERVER-BINARY] [SERVICES] [SECONDS-PER-RUN]
#
# Measure on the Release build (cmake --preset release); needs wrk, python3 and curl.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../../..
server=${1:-$root/build/release/server/nestara-server}
services=${2:-100000}
seconds=${3:-10}
work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_server() {
  "$server" --listen 127.0.0.1:8811 --db "$work/nestara.db" --sign-in-code off >"$work/server.out" 2>/dev/null &
  server_pid=$!
  for _ in $(seq 100); do curl -sf http://127.0.0.1:8811/healthz >/dev/null && return; sleep 0.1; done
  echo "the server did not start" >&2
  exit 1
}
stop_server() { kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=; }
timed() { # LABEL COMMAND...
  local start end
  start=$(date +%s.%N)
  "${@:2}" >"$work/last.out"
  end=$(date +%s.%N)
  printf '| %s | %.1f s | %s |\n' "$1" "$(echo "$end - $start" | bc)" "$(tail -1 "$work/last.out")"
}

python3 "$here/make_package.py" "$services" "$work/package" "$root/server/directory/hsds/datapackage.json"
start_server
stop_server
import=(directory import "$work/package" --mapping "$work/package/mapping.map" --db "$work/nestara.db")
echo "| $services services | time | result |"
echo "|---|---|---|"
timed "check only" "$server" "${import[@]}" --check
timed "first import" "$server" "${import[@]}"
timed "the same again" "$server" "${import[@]}"

start_server
export NESTARA_TOKEN
NESTARA_TOKEN=$(curl -sf -H 'Content-Type: application/json' -d '{"phone":"09120000000"}' \
  http://127.0.0.1:8811/api/v1/auth/login | python3 -c 'import json,sys; print(json.load(sys.stdin)["access_token"])')
echo
echo "| after the import | requests/s | p50 | p99 |"
echo "|---|---|---|---|"
measure() { # NAME TARGET
  wrk -t2 -c8 -d"${seconds}s" --latency -s "$root/tools/bench/server/get.lua" "http://127.0.0.1:8811$2" >"$work/wrk.out"
  python3 "$root/tools/bench/server/wrk_sum.py" "$1" "$work/wrk.out"
}
measure "GET /services?city_id=1&category=health" "/api/v1/services?city_id=1&category=health"
measure "GET /hsds/services (first page of 50)" "/hsds/services"
measure "GET /hsds/services?page=1000" "/hsds/services?page=1000"
measure "GET /hsds/services?search=1234" "/hsds/services?search=1234"
