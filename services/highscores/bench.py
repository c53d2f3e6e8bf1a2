#!/usr/bin/env python3
"""Throughput and latency of the high-score service on loopback, against the goal: at least 3,000
submissions per second from 20 clients with a p99 latency at or under 20 ms, every answered submission
durable.

The service runs on a fresh SQLite file pinned to one core; the load comes from loadgen.c (compiled here
with cc), a single-threaded epoll client pinned to another core that costs a few microseconds per
request, so the figures are the service's. It sends signed submissions, each once, with a new
connection per submission as the game does (per-request) and on kept connections (keep-alive), and
prints for each submissions per second, the latency percentiles and the service's CPU time per
submission; before them, SQLite's limit of durable one-row commits per second on the same disk. Every
answered submission is then looked up in the file. With --slow N, N connections that trickle a byte each
second stay open meanwhile. Without slow connections, wrk (when installed) then loads the service for
--wrk-seconds in each mode (bench.lua), with SQLite's commit limit measured just before and after it.

  python3 services/highscores/bench.py [--clients 20] [--submissions 6000] [--slow 0] [--mode both]
                                       [--wrk-seconds 8]
"""

import argparse
import os
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "tests"))
import service_process as sp  # noqa: E402

# The goal at 20 clients.
GOAL_PER_SECOND = 3000
GOAL_P99_MS = 20
MODES = ("per-request", "keep-alive")


def percentile(sorted_values, fraction):
    index = min(len(sorted_values) - 1, max(0, int(round(fraction * len(sorted_values) + 0.5)) - 1))
    return sorted_values[index]


def cpu_seconds(pid):
    """User and system CPU time of a process so far, all its threads."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def hold_slow_connections(port, count, stop):
    """Opens count connections that each send a byte of a request line every second until stop, from an
    address of their own (the load's address has its share of the connections to itself)."""
    held = []
    for _ in range(count):
        try:
            held.append(socket.create_connection(("127.0.0.1", port), timeout=5, source_address=("127.0.0.2", 0)))
        except OSError:
            break
    sp.trickle(held, stop, 1.0)
    for connection in held:
        connection.close()
    return len(held)


def build_loadgen(folder):
    program = os.path.join(folder, "loadgen")
    subprocess.run(["cc", "-O2", "-o", program, os.path.join(HERE, "loadgen.c")], check=True)
    return program


def durable_insert_limit(folder, seconds=1.0):
    """One-row commits per second that SQLite syncs to the disk of folder, set up as the service's file
    is (write-ahead log, full sync)."""
    path = os.path.join(folder, "limit.sqlite")
    db = sqlite3.connect(path, isolation_level=None)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("PRAGMA synchronous=FULL")
    db.execute("CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, v INTEGER)")
    commits, began = 0, time.perf_counter()
    while time.perf_counter() - began < seconds:
        db.execute("BEGIN IMMEDIATE")
        db.execute("INSERT INTO t (v) VALUES (?)", (commits,))
        db.execute("COMMIT")
        commits += 1
    rate = commits / (time.perf_counter() - began)
    db.close()
    return rate


def cores():
    """The service's core and the load's: the last two this process may use (one core: the same)."""
    usable = sorted(os.sched_getaffinity(0))
    return usable[-1], usable[-2] if len(usable) > 1 else usable[-1]


def run(mode, args, shared, loadgen, folder, service_core, load_core):
    """One run of the load against a fresh service: the figures, and whether the run passed."""
    db = os.path.join(folder, "bench-%s.sqlite" % mode)
    # Every submission is kept, so that each answered one can be found in the file afterwards.
    service = sp.start_service(db, shared, ["--keep", str(args.submissions + 10)],
                               preexec_fn=lambda: os.sched_setaffinity(0, {service_core}))
    # Each client's share of the submissions comes from a device of its own.
    submissions, each = [], max(1, args.submissions // args.clients)
    for k in range(args.submissions):
        if k % each == 0:
            device = str(uuid.uuid4())
        submissions.append((device, k + 1, 1 + k % 10))
    targets, results = os.path.join(folder, "targets-" + mode), os.path.join(folder, "results-" + mode)
    with open(targets, "w") as out:
        out.writelines(sp.submission_query(d, v, c, shared) + "\n" for d, v, c in submissions)
    stop, held = threading.Event(), [0]
    slow = threading.Thread(target=lambda: held.__setitem__(0, hold_slow_connections(service.port, args.slow, stop)))
    try:
        # 1. The slow connections, then the load.
        if args.slow:
            slow.start()
            time.sleep(2.0)
        load = os.getloadavg()[0]
        began, cpu_began = time.perf_counter(), cpu_seconds(service.proc.pid)
        subprocess.run([loadgen, str(service.port), str(args.clients), targets, results, mode], check=True,
                       preexec_fn=lambda: os.sched_setaffinity(0, {load_core}))
        elapsed, cpu = time.perf_counter() - began, cpu_seconds(service.proc.pid) - cpu_began
    finally:
        stop.set()
        if args.slow:
            slow.join()
        service.stop()
    # 2. Every answered submission is in the file.
    with open(results) as answers_file:
        answers = [tuple(int(field) for field in line.split()) for line in answers_file]
    with sqlite3.connect(db) as connection:
        stored = set(connection.execute("SELECT device, value, course FROM results"))
    answered = [s for s, (status, _) in zip(submissions, answers) if status == 200]
    lost = sum(1 for submission in answered if submission not in stored)
    failed = len(submissions) - len(answered)
    latencies = sorted(latency / 1000.0 for _, latency in answers)
    rate, p99 = len(latencies) / elapsed, percentile(latencies, 0.99)
    print("%s: clients %d, submissions %d, failed %d, answered but not stored %d%s" % (
        mode, args.clients, len(latencies), failed, lost, ", slow connections held %d" % held[0] if args.slow else ""))
    print("  submissions per second: %.0f (service on core %d, load on core %d; load average %.1f on %d cores)"
          % (rate, service_core, load_core, load, os.cpu_count()))
    print("  service CPU per submission: %.0f us (%.0f%% of a core; a core of its own would serve %.0f/s)" % (
        1e6 * cpu / len(latencies), 100 * cpu / elapsed, len(latencies) / cpu if cpu else float("inf")))
    print("  latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f" % (
        percentile(latencies, 0.5), percentile(latencies, 0.9), p99, latencies[-1]))
    if args.clients == 20 and not args.slow:
        met = rate >= GOAL_PER_SECOND and p99 <= GOAL_P99_MS and not failed and not lost
        print("  goal (>= %d/s, p99 <= %d ms at 20 clients, all durable): %s" % (
            GOAL_PER_SECOND, GOAL_P99_MS, "met" if met else "not met"))
    return not failed and not lost


def wrk_run(mode, args, shared, folder, service_core, load_core):
    """One wrk run of --wrk-seconds against a fresh service: prints its figures; whether none failed and
    the file holds at least as many results as were answered."""
    db = os.path.join(folder, "wrk-%s.sqlite" % mode)
    # More submissions than the service could take in the time: each is sent once.
    count = int(args.wrk_seconds * 6 * GOAL_PER_SECOND)
    paths = os.path.join(folder, "wrk-paths")
    with open(paths, "w") as out:
        for k in range(count):
            if k % 300 == 0:
                device = str(uuid.uuid4())
            out.write(sp.submission_query(device, k + 1, 1 + k % 10, shared) + "\n")
    service = sp.start_service(db, shared, ["--keep", str(count + 10)],
                               preexec_fn=lambda: os.sched_setaffinity(0, {service_core}))
    try:
        cpu_began = cpu_seconds(service.proc.pid)
        run = subprocess.run(["wrk", "-t", "1", "-c", str(args.clients), "-d", "%gs" % args.wrk_seconds,
                              "-s", os.path.join(HERE, "bench.lua"), "http://127.0.0.1:%d" % service.port, "--",
                              paths, "close" if mode == "per-request" else "keep"],
                             capture_output=True, text=True, check=True,
                             preexec_fn=lambda: os.sched_setaffinity(0, {load_core}))
        cpu = cpu_seconds(service.proc.pid) - cpu_began
    finally:
        service.stop()
    fields = [int(field) for field in run.stdout.split("wrk-summary ", 1)[1].split()]
    requests, duration_us, bad_status, socket_errors, p50, p90, p99, largest = fields[:8]
    answered = requests - bad_status
    with sqlite3.connect(db) as connection:
        stored = connection.execute("SELECT COUNT(*) FROM results").fetchone()[0]
    rate = requests / (duration_us / 1e6)
    print("wrk %s: clients %d, %.0f s, submissions answered %d, refused %d, socket errors %d, stored %d%s" % (
        mode, args.clients, duration_us / 1e6, answered, bad_status, socket_errors, stored,
        " (the submissions ran out)" if requests >= count else ""))
    print("  submissions per second: %.0f; service CPU per submission %.0f us (%.0f%% of a core)" % (
        rate, 1e6 * cpu / max(1, requests), 100 * cpu / (duration_us / 1e6)))
    print("  latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f" % (p50 / 1000, p90 / 1000, p99 / 1000, largest / 1000))
    if args.clients == 20:
        met = rate >= GOAL_PER_SECOND and p99 / 1000 <= GOAL_P99_MS and not bad_status and stored >= answered
        print("  goal (>= %d/s, p99 <= %d ms at 20 clients, all durable): %s" % (
            GOAL_PER_SECOND, GOAL_P99_MS, "met" if met else "not met"))
    return not bad_status and stored >= answered


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--clients", type=int, default=20)
    parser.add_argument("--submissions", type=int, default=6000, help="in all, spread over the clients")
    parser.add_argument("--slow", type=int, default=0, help="slow connections held open meanwhile")
    parser.add_argument("--mode", choices=MODES + ("both",), default="both",
                        help="a new connection per submission, kept connections, or one run of each")
    parser.add_argument("--wrk-seconds", type=float, default=8.0,
                        help="the time of each wrk run (0: none; never with slow connections)")
    args = parser.parse_args()
    shared = os.environ.get("KRELO_HIGHSCORES_SHARED_TEXT") or "krelo-pinball-highscores-7f3a"
    folder = tempfile.mkdtemp(prefix="highscores-bench-")
    try:
        loadgen = build_loadgen(folder)
        service_core, load_core = cores()
        # The slow connections' trickling runs here: on the load's core, not the service's.
        os.sched_setaffinity(0, {load_core})
        print("SQLite durable one-row commits per second on this disk: %.0f" % durable_insert_limit(folder))
        modes = MODES if args.mode == "both" else (args.mode,)
        passed = [run(mode, args, shared, loadgen, folder, service_core, load_core) for mode in modes]
        if args.wrk_seconds > 0 and not args.slow:
            if shutil.which("wrk") is None:
                print("wrk is not installed (scripts/install-deps): no wrk figures")
            else:
                for mode in modes:
                    before = durable_insert_limit(folder)
                    passed.append(wrk_run(mode, args, shared, folder, service_core, load_core))
                    print("  SQLite durable one-row commits per second on this disk, before and after: %.0f, %.0f"
                          % (before, durable_insert_limit(folder)))
    finally:
        shutil.rmtree(folder)
    return 0 if all(passed) else 1


if __name__ == "__main__":
    sys.exit(main())
