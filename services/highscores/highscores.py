#!/usr/bin/env python3
"""The game's online high-score service: an HTTP server on loopback that keeps each course's table of
results in one SQLite file.

  GET /submit?device=D&score=S&course=C&digest=H   stores one result; H is the lowercase hex MD5 of the
                                                   texts D, S, C and the shared text joined together
  GET /table?course=C                              the course's ten best results as text, best first:
                                                   one "rank|value" line per result

A submission is committed (and synced) before it is answered. Bad requests get 400, a wrong digest 403,
an unknown course or path 404. The shared text comes from the environment variable
KRELO_HIGHSCORES_SHARED_TEXT, with the game's default; it and the digests never reach the log.
"""

import argparse
import faulthandler
import hashlib
import hmac
import http.server
import logging
import os
import signal
import sqlite3
import sys
import threading
import urllib.parse

# The game's default shared text and table texts (game/flow/GameTexts.cs holds the same values).
DEFAULT_SHARED_TEXT = "krelo-pinball-highscores-7f3a"
SHARED_TEXT_VARIABLE = "KRELO_HIGHSCORES_SHARED_TEXT"
FIELD_SEPARATOR = "|"
LINE_SEPARATOR = "\n"
ACCEPTED_TEXT = "accepted"

# Courses 1 to 10 have a score table (their number) and a time table (their number plus 100).
COURSES = frozenset(list(range(1, 11)) + list(range(101, 111)))
TABLE_ROWS = 10
MAX_DEVICE_BYTES = 256
MAX_VALUE = 2**31 - 1
# A client that sends nothing for this long is dropped.
SOCKET_TIMEOUT_SECONDS = 10

log = logging.getLogger("highscores")


class RequestError(Exception):
    """A request that is answered with an error status and a short text."""

    def __init__(self, status, text):
        super().__init__(text)
        self.status = status
        self.text = text


def digest_hex(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest()


def parse_query(query, names):
    """The named parameters of a query, each present exactly once; anything else is a bad request."""
    try:
        pairs = urllib.parse.parse_qsl(query, keep_blank_values=True, strict_parsing=bool(query),
                                       encoding="utf-8", errors="strict")
    except (ValueError, UnicodeDecodeError):
        raise RequestError(400, "malformed query")
    values = {}
    for name, value in pairs:
        if name not in names or name in values:
            raise RequestError(400, "unexpected or repeated parameter")
        values[name] = value
    missing = [name for name in names if name not in values]
    if missing:
        raise RequestError(400, "missing parameter " + missing[0])
    return values


def parse_decimal(text, low, high, name):
    """A decimal integer in its canonical form (the digest covers the text as sent) within [low, high]."""
    if not text or len(text) > 11 or not all(c in "0123456789-" for c in text):
        raise RequestError(400, name + " is not a decimal integer")
    try:
        value = int(text)
    except ValueError:
        raise RequestError(400, name + " is not a decimal integer")
    if str(value) != text:
        raise RequestError(400, name + " is not in its plain decimal form")
    if value < low or value > high:
        raise RequestError(400, name + " is out of range")
    return value


class ScoreStore:
    """Every course's results in one SQLite file; one connection, serialised by a lock."""

    def __init__(self, path):
        self._lock = threading.Lock()
        self._db = sqlite3.connect(path, check_same_thread=False, isolation_level=None)
        self._db.execute("PRAGMA journal_mode=WAL")
        # A commit reaches the disk before it returns: an answered submission survives a crash.
        self._db.execute("PRAGMA synchronous=FULL")
        self._db.execute("CREATE TABLE IF NOT EXISTS results ("
                         " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " course INTEGER NOT NULL,"
                         " device TEXT NOT NULL,"
                         " value INTEGER NOT NULL)")
        self._db.execute("CREATE INDEX IF NOT EXISTS results_by_course ON results (course, value DESC, id)")

    def add(self, course, device, value):
        with self._lock:
            self._db.execute("BEGIN IMMEDIATE")
            try:
                self._db.execute("INSERT INTO results (course, device, value) VALUES (?, ?, ?)",
                                 (course, device, value))
                self._db.execute("COMMIT")
            except BaseException:
                self._db.execute("ROLLBACK")
                raise

    def top(self, course, count=TABLE_ROWS):
        """The best values of a course, best first; equal values in the order they arrived."""
        with self._lock:
            rows = self._db.execute("SELECT value FROM results WHERE course = ? ORDER BY value DESC, id ASC LIMIT ?",
                                    (course, count)).fetchall()
        return [row[0] for row in rows]

    def close(self):
        with self._lock:
            self._db.close()


def table_text(values):
    return "".join(str(rank + 1) + FIELD_SEPARATOR + str(value) + LINE_SEPARATOR for rank, value in enumerate(values))


class HighScoreHandler(http.server.BaseHTTPRequestHandler):
    server_version = "KreloHighScores/1.0"
    protocol_version = "HTTP/1.1"
    timeout = SOCKET_TIMEOUT_SECONDS

    def do_GET(self):
        status, text = 200, ""
        try:
            path, _, query = self.path.partition("?")
            if path == "/submit":
                text = self.server.app.submit(query)
            elif path == "/table":
                text = self.server.app.table(query)
            else:
                raise RequestError(404, "unknown path")
        except RequestError as refused:
            status, text = refused.status, refused.text + "\n"
        except sqlite3.Error:
            log.exception("storage failed")
            status, text = 500, "storage failed\n"
        self.answer(status, text)

    def answer(self, status, text):
        body = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    # The request line carries the device and the digest: only the path and the status are logged.
    def log_request(self, code="-", size="-"):
        path = self.path.partition("?")[0] if isinstance(self.path, str) else "-"
        log.info("%s %s %s %s", self.client_address[0], self.command, path, code)

    # The server's own refusals (a malformed request line, a timeout) quote the request: only the status
    # is logged.
    def log_error(self, format, *args):
        status = args[0] if args and isinstance(args[0], int) else "-"
        log.warning("%s request refused: %s", self.client_address[0], status)


class HighScoreService:
    def __init__(self, store, shared_text):
        self.store = store
        self._shared_text = shared_text

    def submit(self, query):
        values = parse_query(query, ("device", "score", "course", "digest"))
        device = values["device"]
        if not device or len(device.encode("utf-8")) > MAX_DEVICE_BYTES:
            raise RequestError(400, "device identifier is empty or too long")
        score = parse_decimal(values["score"], 1, MAX_VALUE, "score")
        course = parse_decimal(values["course"], -MAX_VALUE - 1, MAX_VALUE, "course")
        digest = values["digest"]
        if len(digest) != 32 or any(c not in "0123456789abcdef" for c in digest):
            raise RequestError(400, "digest is not 32 lowercase hexadecimal digits")
        expected = digest_hex(device + values["score"] + values["course"] + self._shared_text)
        if not hmac.compare_digest(expected.encode("ascii"), digest.encode("ascii")):
            raise RequestError(403, "wrong digest")
        if course not in COURSES:
            raise RequestError(404, "unknown course")
        self.store.add(course, device, score)
        return ACCEPTED_TEXT + LINE_SEPARATOR

    def table(self, query):
        values = parse_query(query, ("course",))
        course = parse_decimal(values["course"], -MAX_VALUE - 1, MAX_VALUE, "course")
        if course not in COURSES:
            raise RequestError(404, "unknown course")
        return table_text(self.store.top(course))


class HighScoreServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    # The default backlog of 5 refuses connections when many clients arrive at once.
    request_queue_size = 128

    def __init__(self, address, app):
        super().__init__(address, HighScoreHandler)
        self.app = app


def main(argv=None):
    parser = argparse.ArgumentParser(description="The game's high-score service.")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, required=True, help="port to listen on; 0 picks a free one")
    parser.add_argument("--db", required=True, help="the SQLite file of the tables")
    args = parser.parse_args(argv)
    logging.basicConfig(level=logging.INFO, stream=sys.stderr, format="highscores: %(levelname)s %(message)s")

    shared_text = os.environ.get(SHARED_TEXT_VARIABLE) or DEFAULT_SHARED_TEXT
    store = ScoreStore(args.db)
    server = HighScoreServer((args.host, args.port), HighScoreService(store, shared_text))
    # SIGUSR1 writes every thread's stack to the log; SIGTERM stops the server the same way as Ctrl-C.
    faulthandler.register(signal.SIGUSR1, file=sys.stderr, all_threads=True)
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown, daemon=True).start())
    host, port = server.server_address[:2]
    # The one line on standard output: callers that asked for port 0 read the port from it.
    print("listening on %s:%d" % (host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
        store.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
