#!/usr/bin/env bash
# The deployment on loopback: nginx with TLS (a certificate made here) in front of three
# crisp-leaderboard instances on a Redis primary with a replica.
#   cluster-test.sh SERVER_BINARY
# - the three hold one rate limit: a client's requests spread over them are refused past
#   the limit, counted once;
# - under a load of signed submissions through the proxy one instance is killed: the
#   others take over, only the requests it had in flight fail (502), and every acknowledged
#   score is in the store;
# - the primary is stopped once the replica has everything (WAIT) and the replica promoted:
#   every acknowledged score is on it, and the instances, pointed at it, serve again.
# Without nginx, redis-server, openssl, curl or python3 it is skipped (77), saying which.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
server=$1
source "$here/cluster.sh"
missing=$(cluster_missing)
if [ -n "$missing" ]; then
  echo "skipped: $missing is missing (scripts/setup installs it)"
  exit 77
fi
[ -x "$server" ] || { echo "no server at $server"; exit 1; }

work=$(mktemp -d /tmp/crisp-deploy-XXXXXX)
trap 'stop_all; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  echo "--- nginx errors"; tail -n 20 "$work/nginx-error.log" 2> /dev/null || true
  exit 1
}
load() { python3 "$here/load.py" "$@"; }

LIMIT=40
PLAYERS=40
make_certificate || fail "openssl could not make a certificate: $(cat "$work/openssl.log")"
primary=$(free_port)
replica=$(free_port)
start_redis primary "$primary"
start_redis replica "$replica" "$primary"
wait_replica "$replica"
ports=()
for i in 0 1 2; do ports+=("$(free_port)"); done
# The first fills the players bench0.. (secrets secret0..), first sessions a year ago.
start_server 0 "${ports[0]}" "$primary" --rate-limit $LIMIT --fill $PLAYERS
start_server 1 "${ports[1]}" "$primary" --rate-limit $LIMIT
start_server 2 "${ports[2]}" "$primary" --rate-limit $LIMIT
proxy=$(free_port)
# nginx's own per-address limit is set out of the way here: the limit under test is the
# servers' shared one.
RATE=1000r/s BURST=1000 CONNECTIONS=100 start_nginx "$proxy" "${ports[@]}"
echo "nginx on $proxy (TLS) -> ${ports[*]}; Redis $primary, replica $replica"

# Over plain HTTP the proxy does not answer; over TLS with the certificate it does.
curl -s --max-time 2 "http://localhost:$proxy/v1/health" | grep -q '"ok":true' && fail "the proxy answered plain HTTP"
curl -sf --cacert "$work/cert.pem" "https://localhost:$proxy/v1/health" | grep -q '"ok":true' ||
  fail "no health through the proxy"

# Bodies: a submission may carry a replay, any other request is small; nginx's refusal is
# JSON like the servers'.
pad=$(printf 'x%.0s' $(seq 3000))
answer=$(load one "$proxy" "$work/cert.pem" POST /v1/players --body "{\"name\":\"big\",\"pad\":\"$pad\"}")
[[ "$answer" == '413 {"error":'* ]] || fail "a 3 KB registration: $answer"
answer=$(load one "$proxy" "$work/cert.pem" POST /v1/scores --player $((PLAYERS - 1)) \
  --body "{\"score\":1,\"replay\":\"$pad\"}")
# Through to a server, which finds no game in it.
[[ "$answer" != 413* && "$answer" == *replay* ]] || fail "a 3 KB submission with a replay: $answer"
echo "a 3 KB submission with a replay of nothing: ${answer:0:120}"

# One limit across the three: a burst from one address. The counts go by the minute, so
# the burst keeps clear of a minute's end.
[ $(( $(date +%s) % 60 )) -lt 52 ] || sleep $(( 61 - $(date +%s) % 60 ))
before=$(wc -l < "$work/nginx-access.log")
counts=$(load burst "$proxy" "$work/cert.pem" --address 127.0.3.1 --count $((LIMIT + 10)))
echo "a burst of $((LIMIT + 10)) from one address: $counts"
[ "$counts" = "{\"200\": $LIMIT, \"429\": 10}" ] || fail "the limit of $LIMIT was not held across the instances: $counts"
spread=$(tail -n +"$((before + 1))" "$work/nginx-access.log" | awk '$1 == "127.0.3.1" {print $3}' | sort -u | wc -l)
[ "$spread" = 3 ] || fail "the burst reached $spread instances, not 3"

# A load, and an instance killed under it.
load submit "$proxy" "$work/cert.pem" --players $PLAYERS --count 25 --kill "${pid_of[server1]}" --kill-after 300 \
  --out "$work/load.json"
python3 - "$work/load.json" << 'PY' || fail "the load through the killed instance"
import json, sys
r = json.load(open(sys.argv[1]))
f = r["failures"]
print("load: %d acknowledged, %d failed (statuses %s, %.2f..%.2f s after the kill)" % (
    r["ok"], len(f), sorted({x["status"] for x in f}), min([x["after_kill"] for x in f], default=0),
    max([x["after_kill"] for x in f], default=0)))
assert r["killed"], "the instance was never killed"
assert r["ok"] + len(f) == 40 * 25
# One request in flight a player: at most that many can have been on the killed instance.
assert len(f) <= 40, "more failures than requests in flight"
bad = [x for x in f if x["status"] != 502 or not 0 <= x["after_kill"] < 2]
assert not bad, "failures other than the killed instance's requests in flight: %s" % bad[:3]
assert all("error" in json.loads(x["body"]) for x in f), "a failure without a JSON reason: %s" % f[:1]
PY

# Every acknowledged score is in the store: $1 is the Redis port to ask.
check_acknowledged() {
  python3 - "$work/load.json" "$1" << 'PY'
import json, subprocess, sys
best = json.load(open(sys.argv[1]))["best"]
assert len(best) == 40, "players without an acknowledged score"
for player, score in best.items():
    held = subprocess.run(["redis-cli", "-p", sys.argv[2], "zscore", "crisp:table:{alltime}", player],
                          capture_output=True, text=True).stdout.strip()
    assert held and float(held) >= score, "%s: %s acknowledged, %r held" % (player, score, held)
PY
}
check_acknowledged "$primary" || fail "an acknowledged score is not on the primary"

# Failover: the replica has every write (WAIT), the primary goes, the replica is promoted.
synced=$(redis-cli -p "$primary" wait 1 2000)
[ "$synced" = 1 ] || fail "WAIT answered $synced replicas"
offset=$(redis-cli -p "$primary" info replication | awk -F: '/^master_repl_offset/ {print $2}' | tr -d '\r')
copied=$(redis-cli -p "$replica" info replication | awk -F: '/^slave_repl_offset/ {print $2}' | tr -d '\r')
[ "$offset" = "$copied" ] || fail "the replica is at $copied of the primary's $offset"
kill -9 "${pid_of[primary]}"
wait "${pid_of[primary]}" 2> /dev/null || true
unset 'pid_of[primary]'
code=$(curl -s -o "$work/down.json" -w '%{http_code}' --cacert "$work/cert.pem" "https://localhost:$proxy/v1/health")
[ "$code" = 503 ] && grep -q Redis "$work/down.json" || fail "health without a primary: $code $(cat "$work/down.json")"
redis-cli -p "$replica" replicaof no one > /dev/null
redis-cli -p "$replica" info replication | grep -q "role:master" || fail "the replica was not promoted"
check_acknowledged "$replica" || fail "an acknowledged score was lost at the promotion"
# The instances are pointed at the new primary, one after the other.
for i in 0 1 2; do
  kill -9 "${pid_of[server$i]}" 2> /dev/null || true
  wait "${pid_of[server$i]}" 2> /dev/null || true
  start_server $i "${ports[$i]}" "$replica" --rate-limit $LIMIT
done
answer=$(load one "$proxy" "$work/cert.pem" GET "/v1/rank?board=alltime" --player 0)
expected=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["best"]["bench0"])' "$work/load.json")
[[ "$answer" == "200 "*"\"score\":$expected"* ]] || fail "bench0's rank after the promotion: $answer (best $expected)"
answer=$(load one "$proxy" "$work/cert.pem" POST /v1/scores --player 0 --body '{"score":200000}')
[[ "$answer" == "200 "*"\"kept\":true"* ]] || fail "a submission after the promotion: $answer"
[ "$(redis-cli -p "$replica" zscore 'crisp:table:{alltime}' bench0)" = 200000 ] ||
  fail "the submission after the promotion is not on the new primary"
echo "ok: one limit across three instances, an instance killed under load and a failover lost nothing acknowledged"
