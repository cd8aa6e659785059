#!/usr/bin/env python3
"""The deployment test's client: HTTPS through the proxy, requests signed as the game signs
them (the filled players bench<i>, secret<i>), each player from a loopback address of its own.

  submit PORT CA --players N --count C --kill PID --kill-after A --out FILE
      N players submit C rising scores each, one request in flight a player; once A have been
      acknowledged, PID is killed (SIGKILL). FILE gets, as JSON, each player's highest
      acknowledged score, the refusals and failures with their time after the kill, and
      the count of requests that were answered 200.
  burst PORT CA --address A --count C    C requests for the top from address A, each on a
      connection of its own; prints the count of each status, as JSON.
  one PORT CA METHOD TARGET --player I [--body B]   one signed request; prints the status
      and the body.
"""
import argparse
import hashlib
import hmac
import http.client
import json
import os
import signal
import ssl
import sys
import threading
import time

HASH_KEY = b"crisp-leaderboard secret v1....\0"  # the server's fixed key of the secret's hash


def authorization(player, method, target, body):
    key = hashlib.blake2b(b"secret%d" % player, digest_size=32, key=HASH_KEY).digest()
    ts, nonce = int(time.time()), os.urandom(16).hex()
    message = "crisp-hmac-v1\n%s\n%s\nbench%d\n%d\n%s\n%s" % (method, target, player, ts, nonce, body)
    sig = hmac.new(key, message.encode(), hashlib.sha256).hexdigest()
    return "Crisp-HMAC player=bench%d, ts=%d, nonce=%s, sig=%s" % (player, ts, nonce, sig)


def connect(args, address="127.0.0.1"):
    context = ssl.create_default_context(cafile=args.ca)  # the test's own certificate, checked
    return http.client.HTTPSConnection("localhost", args.port, context=context, timeout=10,
                                       source_address=(address, 0))


def ask(conn, method, target, body="", player=None):
    headers = {"Content-Type": "application/json"} if body else {}
    if player is not None:
        headers["Authorization"] = authorization(player, method, target, body)
    conn.request(method, target, body=body or None, headers=headers)
    answer = conn.getresponse()
    return answer.status, answer.read().decode(errors="replace")


def submit(args):
    lock = threading.Lock()
    state = {"acked": 0, "killed": None, "ok": 0}
    best = {}
    failures = []

    def player(i):
        conn = connect(args, "127.0.1.%d" % (i + 1))
        for k in range(1, args.count + 1):
            score = 100000 + k
            try:
                status, body = ask(conn, "POST", "/v1/scores", json.dumps({"score": score}), i)
            except (OSError, http.client.HTTPException) as e:
                status, body = 0, repr(e)
                conn.close()
                conn = connect(args, "127.0.1.%d" % (i + 1))
            now = time.monotonic()
            with lock:
                if status == 200:
                    state["ok"] += 1
                    best[i] = score
                    state["acked"] += 1
                    if state["acked"] == args.kill_after and args.kill:
                        os.kill(args.kill, signal.SIGKILL)
                        state["killed"] = time.monotonic()
                else:
                    failures.append({"player": i, "score": score, "status": status, "at": now, "body": body[:200]})
        conn.close()

    threads = [threading.Thread(target=player, args=(i,)) for i in range(args.players)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    killed = state["killed"]
    for f in failures:
        f["after_kill"] = None if killed is None else round(f.pop("at") - killed, 3)
    with open(args.out, "w") as out:
        json.dump({"best": {"bench%d" % i: s for i, s in best.items()}, "failures": failures,
                   "ok": state["ok"], "killed": killed is not None}, out)


def burst(args):
    counts = {}
    for _ in range(args.count):
        conn = connect(args, args.address)
        status, _ = ask(conn, "GET", "/v1/top?n=1")
        conn.close()
        counts[str(status)] = counts.get(str(status), 0) + 1
    print(json.dumps(counts))


def one(args):
    conn = connect(args)
    status, body = ask(conn, args.method, args.target, args.body, args.player)
    print(status, body)


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="what", required=True)
    for name in ("submit", "burst", "one"):
        s = sub.add_parser(name)
        s.add_argument("port", type=int)
        s.add_argument("ca")
    s = sub.choices["submit"]
    s.add_argument("--players", type=int, default=40)
    s.add_argument("--count", type=int, default=25)
    s.add_argument("--kill", type=int, default=0)
    s.add_argument("--kill-after", type=int, default=0)
    s.add_argument("--out", required=True)
    s = sub.choices["burst"]
    s.add_argument("--address", default="127.0.3.1")
    s.add_argument("--count", type=int, default=50)
    s = sub.choices["one"]
    s.add_argument("method")
    s.add_argument("target")
    s.add_argument("--player", type=int, default=None)
    s.add_argument("--body", default="")
    args = p.parse_args()
    {"submit": submit, "burst": burst, "one": one}[args.what](args)


if __name__ == "__main__":
    sys.exit(main())
