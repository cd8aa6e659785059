#!/usr/bin/env bash
# The leaderboard server on loopback, in one run: submissions a second and the 99th
# percentile latency of submit and rank, with SQLite and with Redis, for tables of 10,000
# and 1,000,000 players; then submissions while four other clients read ranks (the
# writer and the readers side by side); beside them redis-benchmark's own unpipelined ZADD
# on the same redis-server. Each figure is the median of REPEAT runs (default 3).
#   bench/leaderboard.sh [BUILD_DIR] [PLAYERS...]    default build/release, 10000 1000000
# STORES="sqlite" (or "redis") measures one store only. Another build's program (the one
# before a change) runs the same load: bench/leaderboard.sh build/before 1000000.
#
# The load: wrk, 2 threads and 8 kept-alive connections, 5 s after a 1 s warm-up (the
# warm-up opens the server's store connections and fills its player cache). Debian's wrk
# sends as fast as it is answered and has no fixed rate, so the load is kept below the
# cores instead: 2 wrk threads + 8 server threads at work + redis-server = 11 of this
# machine's cores, leaving room for the rest of the machine. More connections than cores
# measure the kernel's run queue, not the server. wrk also "corrects" for coordinated
# omission: a request that takes k times the mean adds k samples between, so one stall of
# 200 ms (a dropped handshake's retransmission) becomes hundreds of slow samples and can
# carry the 99th percentile by itself; the table shows the 99.9th percentile and the
# slowest request beside the 99th for that reason. LATENCY_CONNECTIONS and WRK_THREADS
# change the load. A server that takes only signed requests is sent requests signed
# beforehand for each wrk run (bench/leaderboard_load.py sign, bench/leaderboard_signed.lua),
# each sent once; one from before signing is sent Bearer requests.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 1000000)
server=$build/app/crisp-leaderboard/crisp-leaderboard
for tool in wrk redis-server redis-benchmark redis-cli; do
  command -v $tool > /dev/null || { echo "bench/leaderboard.sh: $tool is missing (scripts/setup installs it)" >&2; exit 2; }
done
[ -x "$server" ] || { echo "bench/leaderboard.sh: build $server first" >&2; exit 2; }

work=$(mktemp -d /tmp/crisp-lb-bench-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; wait "$p" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

redis_port=$(free_port)
redis-server --port "$redis_port" --bind 127.0.0.1 --save "" --appendonly no --dir "$work" > "$work/redis.log" &
pids+=($!)
for _ in $(seq 100); do redis-cli -p "$redis_port" ping > /dev/null 2>&1 && break; sleep 0.05; done

connections=${LATENCY_CONNECTIONS:-8}
wrk_threads=${WRK_THREADS:-2}
repeat=${REPEAT:-3}
read -r -a stores <<< "${STORES:-sqlite redis}"
# wrk's summary: requests a second, the 99th and 99.9th percentiles and the slowest, in ms.
cat > "$work/report.lua" << 'EOF'
done = function(summary, latency, requests)
  local errors = summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.status +
    summary.errors.timeout
  io.write(string.format("REPORT %.0f %.2f %.2f %.2f %d\n", summary.requests / (summary.duration / 1e6),
    latency:percentile(99) / 1000, latency:percentile(99.9) / 1000, latency.max / 1000, errors))
end
EOF
signed=no
"$server" --help | grep -q Crisp-HMAC && signed=yes
if [ $signed = yes ]; then
  cat "bench/leaderboard_signed.lua" "$work/report.lua" > "$work/submit.lua"
  cp "$work/submit.lua" "$work/rank.lua"
else
  cat "bench/leaderboard_submit.lua" "$work/report.lua" > "$work/submit.lua"
  cat "bench/leaderboard_rank.lua" "$work/report.lua" > "$work/rank.lua"
fi
# Signs requests for one wrk run into $work/signed-NAME (nothing for a Bearer server).
sign() {  # script players threads name
  [ $signed = yes ] || return 0
  rm -rf "$work/signed-$4"
  local kind=()
  [ "$1" = rank ] && kind=(--rank)
  python3 bench/leaderboard_load.py sign --players "$2" --count 300000 --threads "$3" --out "$work/signed-$4" "${kind[@]}"
}
once() {  # script players url [out]: one 5 s run after a 1 s warm-up
  sign "$1" "$2" "$wrk_threads" warm
  SIGNED=$work/signed-warm PLAYERS=$2 wrk -t"$wrk_threads" -c"$connections" -d1s -s "$work/$1.lua" "$3" > /dev/null 2>&1
  sign "$1" "$2" "$wrk_threads" run
  SIGNED=$work/signed-run PLAYERS=$2 wrk -t"$wrk_threads" -c"$connections" -d5s -s "$work/$1.lua" "$3" > "$work/wrk-$1.out" 2>&1
  awk '$1 == "REPORT" {print $2, $3, $4, $5, $6}' "$work/wrk-$1.out"
}
# Submissions while four clients (one wrk thread, four connections) read ranks the whole
# time: the submitters' figures, then the readers' rate and 99th percentile.
mixed() {  # players url
  sign rank "$1" 1 readers
  # They read while the submitters' requests are signed too, and the whole of their run.
  local seconds=7
  [ $signed = yes ] && seconds=20
  SIGNED=$work/signed-readers PLAYERS=$1 wrk -t1 -c4 -d${seconds}s -s "$work/rank.lua" "$2" > "$work/wrk-readers.out" 2>&1 &
  local readers=$!
  sleep 0.5
  once submit "$1" "$2"
  wait $readers
  awk '$1 == "REPORT" {print $2, $3}' "$work/wrk-readers.out"
}
# The median of each column over the runs' lines.
median() {
  python3 -c '
import sys, statistics
rows = [l.split() for l in sys.stdin if l.strip()]
print(" ".join(str(statistics.median(float(r[i]) for r in rows)).removesuffix(".0") for i in range(len(rows[0]))))'
}
measure() {  # script players url: the medians of REPEAT runs
  for _ in $(seq "$repeat"); do once "$@"; done | median
}
measure_mixed() {  # players url
  for _ in $(seq "$repeat"); do echo "$(mixed "$@" | tr '\n' ' ')"; done | median
}

echo "wrk: $wrk_threads threads, $connections connections, 5 s a run, medians of $repeat runs;" \
  "latencies in ms (p99 / p99.9 / slowest)"
printf '%-7s %9s  %10s %22s  %10s %22s  %26s\n' store players submit/s "submit latency" rank/s "rank latency" \
  "submit/s beside 4 readers"
for store in "${stores[@]}"; do
  for n in "${sizes[@]}"; do
    port=$(free_port)
    args=(--listen "127.0.0.1:$port" --rate-limit 0 --fill "$n")
    if [ $store = sqlite ]; then
      args+=(--store sqlite --db "$work/board-$n.sqlite")
    else
      redis-cli -p "$redis_port" flushall > /dev/null
      args+=(--store redis --redis "127.0.0.1:$redis_port")
    fi
    "$server" "${args[@]}" > "$work/server.out" 2>&1 &
    spid=$!
    pids+=($spid)
    # The fill of a million players takes a while: the timing starts only once the server
    # listens with every player in its table.
    for _ in $(seq 6000); do grep -q listening "$work/server.out" && break; kill -0 $spid 2> /dev/null || break; sleep 0.1; done
    grep -q "filled $n players" "$work/server.out" && grep -q listening "$work/server.out" || {
      echo "bench/leaderboard.sh: the $store server did not fill $n players and listen:" >&2
      cat "$work/server.out" >&2
      exit 1
    }
    if [ $store = redis ]; then
      held=$(redis-cli -p "$redis_port" zcard "crisp:table:{alltime}")
      [ "$held" = "$n" ] || { echo "bench/leaderboard.sh: the all-time table holds $held players, not $n" >&2; exit 1; }
    fi
    url="http://127.0.0.1:$port"
    read -r srate sp99 sp999 smax serr < <(measure submit "$n" "$url")
    read -r rrate rp99 rp999 rmax rerr < <(measure rank "$n" "$url")
    read -r mrate mp99 _ _ merr rdrate rdp99 < <(measure_mixed "$n" "$url")
    printf '%-7s %9s  %10s %22s  %10s %22s  %26s\n' $store "$n" "$srate" "$sp99 / $sp999 / $smax" "$rrate" \
      "$rp99 / $rp999 / $rmax" "$mrate (p99 $mp99; ranks $rdrate/s p99 $rdp99)"
    [ "$serr" = 0 ] && [ "$rerr" = 0 ] && [ "$merr" = 0 ] ||
      echo "        (errors and non-2xx answers: submit $serr, rank $rerr, submit beside readers $merr)"
    # The log's file after all those runs (about a minute of load): what it grew to.
    [ $store = sqlite ] && [ -f "$work/board-$n.sqlite-wal" ] &&
      echo "        (SQLite log after the runs: $(($(stat -c %s "$work/board-$n.sqlite-wal") / 1048576)) MiB)"
    kill -TERM $spid; wait $spid || true
    # The server's count at its exit: the log's pages (and bytes) each submission wrote.
    [ $store = sqlite ] && awk '$1 == "SQLite" && $2 == "store:" {
      printf "        (SQLite log pages a submission: %.1f of %d bytes, %.1f KiB; %.1f submissions a commit, %.0f us each)\n",
        $9 / $3, $13, $9 * $13 / $3 / 1024, $3 / $6, $16 * 1000 / $3 }' "$work/server.out"
  done
done

echo
# Its default 50 connections, and as many as wrk kept open above, so that the ratio of the
# server's submissions to ZADD compares the same concurrency.
for c in 50 "$connections"; do
  echo "redis-benchmark on the same redis-server ($c connections, no pipelining):"
  redis-benchmark -p "$redis_port" -t zadd -n 300000 -c "$c" -q | tr '\r' '\n' | grep -i zadd | tail -1
done
