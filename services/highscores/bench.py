#!/usr/bin/env python3
"""Throughput and latency of the high-score service on loopback: starts the service on a fresh SQLite
file, sends signed submissions from concurrent clients (each a process of its own, one connection per
request, as the game does) and prints submissions per second, the latency percentiles and the service's
CPU time per submission. With --slow N, N connections that trickle a byte each second stay open meanwhile.
Every answered submission is then looked up in the file.

  python3 services/highscores/bench.py [--clients 20] [--submissions 6000] [--slow 0]
"""

import argparse
import multiprocessing
import os
import shutil
import socket
import sqlite3
import sys
import tempfile
import threading
import time
import uuid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "tests"))
import service_process as sp  # noqa: E402

# The goal at 20 clients.
GOAL_PER_SECOND = 3000
GOAL_P99_MS = 20


def percentile(sorted_values, fraction):
    index = min(len(sorted_values) - 1, max(0, int(round(fraction * len(sorted_values) + 0.5)) - 1))
    return sorted_values[index]


def client(port, shared, number, each, gate, results):
    """One client's submissions in turn: (latency, answered, device, value, course) each."""
    mine, device = [], str(uuid.uuid4())
    gate.wait()
    for k in range(each):
        value, course = number * each + k + 1, 1 + k % 10
        query = sp.submission_query(device, value, course, shared)
        began = time.perf_counter()
        try:
            status, _ = sp.get(port, query)
        except OSError:
            status = 0
        mine.append((time.perf_counter() - began, status == 200, device, value, course))
    results.put(mine)


def cpu_seconds(pid):
    """User and system CPU time of a process so far."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def hold_slow_connections(port, count, stop):
    """Opens count connections that each send a byte of a request line every second until stop."""
    held = []
    for _ in range(count):
        try:
            held.append(socket.create_connection(("127.0.0.1", port), timeout=5))
        except OSError:
            break
    sp.trickle(held, stop, 1.0)
    for connection in held:
        connection.close()
    return len(held)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--clients", type=int, default=20)
    parser.add_argument("--submissions", type=int, default=6000, help="in all, spread over the clients")
    parser.add_argument("--slow", type=int, default=0, help="slow connections held open meanwhile")
    args = parser.parse_args()
    shared = os.environ.get("KRELO_HIGHSCORES_SHARED_TEXT") or "krelo-pinball-highscores-7f3a"
    folder = tempfile.mkdtemp(prefix="highscores-bench-")
    db = os.path.join(folder, "bench.sqlite")
    # Every submission is kept, so that each answered one can be found in the file afterwards.
    service = sp.start_service(db, shared, ["--keep", str(args.submissions + 10)])
    each = args.submissions // args.clients
    context = multiprocessing.get_context("fork")
    gate, results = context.Barrier(args.clients + 1), context.Queue()
    stop, held = threading.Event(), [0]
    slow = threading.Thread(target=lambda: held.__setitem__(0, hold_slow_connections(service.port, args.slow, stop)))
    try:
        # 1. The slow connections, then the clients, started together.
        if args.slow:
            slow.start()
            time.sleep(2.0)
        workers = [context.Process(target=client, args=(service.port, shared, n, each, gate, results))
                   for n in range(args.clients)]
        for worker in workers:
            worker.start()
        load = os.getloadavg()[0]
        gate.wait()
        began, cpu_began = time.perf_counter(), cpu_seconds(service.proc.pid)
        answers = [answer for _ in workers for answer in results.get()]
        elapsed, cpu = time.perf_counter() - began, cpu_seconds(service.proc.pid) - cpu_began
        for worker in workers:
            worker.join()
        stop.set()
        if args.slow:
            slow.join()
    finally:
        stop.set()
        service.stop()
    # 2. Every answered submission is in the file.
    with sqlite3.connect(db) as connection:
        stored = set(connection.execute("SELECT device, value, course FROM results"))
    shutil.rmtree(folder)
    lost = sum(1 for answer in answers if answer[1] and answer[2:] not in stored)
    failed = sum(1 for answer in answers if not answer[1])
    latencies = sorted(answer[0] for answer in answers)
    rate, p99 = len(latencies) / elapsed, 1000 * percentile(latencies, 0.99)
    print("clients %d, submissions %d, failed %d, answered but not stored %d%s" % (
        args.clients, len(latencies), failed, lost, ", slow connections held %d" % held[0] if args.slow else ""))
    print("submissions per second: %.0f (load average %.1f on %d cores)" % (rate, load, os.cpu_count()))
    print("service CPU per submission: %.0f us (%.0f%% of a core)" % (1e6 * cpu / len(latencies), 100 * cpu / elapsed))
    print("latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f" % tuple(
        1000 * v for v in (percentile(latencies, 0.5), percentile(latencies, 0.9), percentile(latencies, 0.99), latencies[-1])))
    if args.clients == 20 and not args.slow:
        met = rate >= GOAL_PER_SECOND and p99 < GOAL_P99_MS
        print("goal (>= %d/s, p99 < %d ms at 20 clients): %s" % (GOAL_PER_SECOND, GOAL_P99_MS, "met" if met else "not met"))
    return 1 if failed or lost else 0


if __name__ == "__main__":
    sys.exit(main())
