#!/usr/bin/env python3
"""Throughput and latency of the high-score service on loopback: starts the service on a fresh SQLite
file, sends signed submissions from concurrent clients (one connection per request, as the game does)
and prints submissions per second and the latency percentiles.

  python3 services/highscores/bench.py [--clients 20] [--submissions 2000]
"""

import argparse
import os
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "tests"))
import service_process as sp  # noqa: E402


def percentile(sorted_values, fraction):
    index = min(len(sorted_values) - 1, max(0, int(round(fraction * len(sorted_values) + 0.5)) - 1))
    return sorted_values[index]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--clients", type=int, default=20)
    parser.add_argument("--submissions", type=int, default=2000, help="in all, spread over the clients")
    args = parser.parse_args()
    shared = os.environ.get("KRELO_HIGHSCORES_SHARED_TEXT") or "krelo-pinball-highscores-7f3a"
    folder = tempfile.mkdtemp(prefix="highscores-bench-")
    service = sp.start_service(os.path.join(folder, "bench.sqlite"), shared)
    latencies, failures, lock = [], [0], threading.Lock()
    each = args.submissions // args.clients
    start_gate = threading.Barrier(args.clients + 1)

    def client(number):
        mine = []
        start_gate.wait()
        for k in range(each):
            query = sp.submission_query("bench-%d" % number, number * each + k + 1, 1 + k % 10, shared)
            began = time.perf_counter()
            status, _ = sp.get(service.port, query)
            mine.append(time.perf_counter() - began)
            if status != 200:
                with lock:
                    failures[0] += 1
        with lock:
            latencies.extend(mine)

    try:
        threads = [threading.Thread(target=client, args=(n,)) for n in range(args.clients)]
        for thread in threads:
            thread.start()
        start_gate.wait()
        began = time.perf_counter()
        for thread in threads:
            thread.join()
        elapsed = time.perf_counter() - began
    finally:
        service.stop()
        shutil.rmtree(folder)
    latencies.sort()
    print("clients %d, submissions %d, failed %d" % (args.clients, len(latencies), failures[0]))
    print("submissions per second: %.0f" % (len(latencies) / elapsed))
    print("latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f" % tuple(
        1000 * v for v in (percentile(latencies, 0.5), percentile(latencies, 0.9), percentile(latencies, 0.99), latencies[-1])))
    return 1 if failures[0] else 0


if __name__ == "__main__":
    sys.exit(main())
