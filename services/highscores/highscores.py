#!/usr/bin/env python3
"""The game's online high-score service: an HTTP server on loopback that keeps each course's table of
results in one SQLite file.

  GET /submit?device=D&score=S&course=C&digest=H   stores one result; D is the game's device identifier
                                                   (a lowercase UUID), H the lowercase hex MD5 of the
                                                   texts D, S, C and the shared text joined together
  GET /table?course=C                              the course's ten best results as text, best first:
                                                   one "rank|value" line per result

One event loop reads and parses every connection, so a slow client costs a socket and a small buffer, not
a thread; each request has a whole-request deadline and the connections open at once are capped, those of
one peer address at a share of the cap. Pipelined requests are answered in order, a bounded number each
turn of the connection, with back-pressure on the unsent answers (counted in the socket's buffer too). The
submissions of concurrent clients, and the pipelined ones of one client, are stored by one writer thread
in one transaction each round (a group commit), synced before any of them is answered. An identical
submission is stored once; each course keeps its best rows only, pruned in the same transaction. Bad
requests get 400, a wrong digest 403, an unknown course or path 404, a HEAD submission 405 (HEAD stores
nothing). The shared text comes from the environment variable KRELO_HIGHSCORES_SHARED_TEXT, with the
game's default; it and the digests never reach the log.
"""

# Sections (each marked "[SECTION] name" below):
#   Texts and limits of the protocol
#   Queries and their values
#   The store and its writer
#   Submissions and tables answered
#   The log
#   Reading a request's head
#   Connections
#   The server
#   Start-up

import argparse
import asyncio
import collections
import email.utils
import faulthandler
import hashlib
import hmac
import ipaddress
import logging
import math
import os
import re
import resource
import signal
import socket
import sqlite3
import sys
import threading
import time
import urllib.parse

# [SECTION] Texts and limits of the protocol

# The game's default shared text and table texts (game/flow/GameTexts.cs holds the same values).
DEFAULT_SHARED_TEXT = "krelo-pinball-highscores-7f3a"
SHARED_TEXT_VARIABLE = "KRELO_HIGHSCORES_SHARED_TEXT"
FIELD_SEPARATOR = "|"
LINE_SEPARATOR = "\n"
ACCEPTED_TEXT = "accepted"

# Courses 1 to 10 have a score table (their number) and a time table (their number plus 100).
COURSES = frozenset(list(range(1, 11)) + list(range(101, 111)))
FIRST_TIME_TABLE = 100
TABLE_ROWS = 10
# The game's device identifier: the random UUID of the install, lowercase, as the player makes it. Its fixed
# form keeps the digits of the device and of the score apart in the digest's text.
DEVICE_FORM = re.compile(r"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")
MAX_VALUE = 2**31 - 1
DECIMAL_TEXT = re.compile("[0-9-]+")
DIGEST_FORM = re.compile("[0-9a-f]{32}")

# The game's time rule (game/flow/GameManager.cs, game/gameplay/PlayerData.cs): a time table holds the
# time base less the final time in hundredths, and every point scored takes creditPerPoint seconds off
# the final time, which can so end below zero.
TIME_BASE = 1000000
CREDIT_PER_POINT_SECONDS = 0.005
# The largest score a course can pay. The ten sections' pins, clear bonuses and streak bonuses pay 6,300;
# the default leaves room for every pickup, bumper, scatter, group and raccoon a course adds.
DEFAULT_MAX_SCORE = 100000
# Rows kept per course: every shown table (the best ten) stays exact.
DEFAULT_KEEP_ROWS = 1000

# A request line (without its line end) and a head (with the blank line that ends it) larger than these
# are refused (414, 431).
MAX_REQUEST_LINE_BYTES = 8 * 1024
MAX_HEAD_BYTES = 16 * 1024
MAX_HEADER_LINES = 100
# The methods served: HEAD is answered as GET without the content (RFC 9110 section 9.3.2).
METHODS = ("GET", "HEAD")
# RFC 9110 section 5.6.2: a token; section 5.5: a field value of visible characters, spaces, tabs and
# opaque bytes above 0x7F. RFC 9112 section 2.3: the version's form.
TOKEN = re.compile(r"[!#$%&'*+.^_`|~0-9A-Za-z-]+")
TOKEN_BYTES = re.compile(TOKEN.pattern.encode("ascii"))
FIELD_VALUE = re.compile("[\t\x20-\x7e\x80-\xff]*")
REQUEST_TARGET = re.compile("[\x21-\x7e]+")
HTTP_VERSION = re.compile(r"HTTP/([0-9])\.([0-9])")
# Empty lines a client may send before a request line (RFC 9112 section 2.2): ignored.
LEADING_EMPTY_LINES = re.compile(rb"(?:\r?\n)+")
# A Host value (RFC 9112 section 3.2): a registered name, an IPv4 address or a bracketed IP literal, and
# an optional port.
HOST_VALUE = re.compile(r"(?:(\[[^\]]*\])|((?:[A-Za-z0-9._~!$&'()*+,;=-]|%[0-9A-Fa-f]{2})*))(?::[0-9]*)?")
IP_FUTURE = re.compile(r"v[0-9A-Fa-f]+\.[A-Za-z0-9._~!$&'()*+,;=:-]+")
# An absolute-form request target (RFC 9112 section 3.2.2): scheme, authority, then path and query.
ABSOLUTE_FORM = re.compile(r"([A-Za-z][A-Za-z0-9+.-]*)://([^/?#]*)(.*)", re.DOTALL)
# A request must arrive whole within this many seconds of the connection (or of the previous answer).
DEFAULT_REQUEST_SECONDS = 10.0
# Connections served at once; further ones are closed at once.
DEFAULT_MAX_CONNECTIONS = 4096
LISTEN_BACKLOG = 1024
# Submissions stored in one transaction at most.
MAX_GROUP = 512
# The write-ahead log's bounds: a checkpoint once it holds this many pages (a one-row commit adds four,
# about 16 KiB; a quarter of SQLite's default), and its file cut back to this size after a checkpoint.
WAL_CHECKPOINT_PAGES = 256
WAL_LIMIT_BYTES = 1024 * 1024
# Back-pressure on a connection: above this many unsent answer bytes nothing more is parsed, and above
# this many bytes of input waiting nothing more is read. The unsent answers are counted where they wait:
# the socket's send buffer is set to SOCKET_SEND_BYTES (the kernel doubles it for its bookkeeping), and the
# transport's buffer takes the rest.
MAX_UNSENT_BYTES = 64 * 1024
SOCKET_SEND_BYTES = 16 * 1024
MAX_WAITING_INPUT_BYTES = 64 * 1024
# Requests a connection has answered in one turn before the other connections get theirs.
TURN_REQUESTS = 16
# Pipelined submissions of one connection that wait for the same commit at most.
MAX_GROUPED_SUBMISSIONS = 64
# Access lines of one connection a second at most, and the part of a path they show.
ACCESS_LINES_PER_SECOND = 20
MAX_LOGGED_PATH = 64
LOG_PREFIX = "highscores: "

REASONS = {200: "OK", 400: "Bad Request", 403: "Forbidden", 404: "Not Found", 405: "Method Not Allowed",
           408: "Request Timeout",
           414: "URI Too Long", 431: "Request Header Fields Too Large", 500: "Internal Server Error",
           501: "Not Implemented", 505: "HTTP Version Not Supported"}

log = logging.getLogger("highscores")


# [SECTION] Queries and their values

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
    values = {}
    for field in query.split("&") if query else ():
        name, equals, value = field.partition("=")
        if not equals:
            raise RequestError(400, "malformed query")
        if "%" in field or "+" in field:
            try:
                name = urllib.parse.unquote_plus(name, errors="strict")
                value = urllib.parse.unquote_plus(value, errors="strict")
            except UnicodeDecodeError:
                raise RequestError(400, "malformed query")
        if name not in names or name in values:
            raise RequestError(400, "unexpected or repeated parameter")
        values[name] = value
    missing = [name for name in names if name not in values]
    if missing:
        raise RequestError(400, "missing parameter " + missing[0])
    return values


def parse_decimal(text, low, high, name):
    """A decimal integer in its canonical form (the digest covers the text as sent) within [low, high]."""
    if not text or len(text) > 11 or not DECIMAL_TEXT.fullmatch(text):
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


class ValueRanges:
    """The values a game can submit to each kind of table, from the largest score a course can pay."""

    def __init__(self, max_score):
        self.max_score = max_score
        # The largest time credit, in hundredths, bounds how far a final time can fall below zero.
        self.max_time = TIME_BASE + math.ceil(round(max_score * CREDIT_PER_POINT_SECONDS * 100, 6))

    def check(self, course, value):
        if course < FIRST_TIME_TABLE:
            allowed = 1 <= value <= self.max_score
        else:
            # The time base itself is the tables' empty entry.
            allowed = 1 <= value <= self.max_time and value != TIME_BASE
        if not allowed:
            raise RequestError(400, "score is out of range for the table")


# [SECTION] The store and its writer

class ScoreStore:
    """Every course's results in one SQLite file: one connection for the writer thread, one for reads."""

    def __init__(self, path, keep_rows=DEFAULT_KEEP_ROWS):
        self.keep_rows = keep_rows
        self._db = sqlite3.connect(path, check_same_thread=False, isolation_level=None)
        try:
            self._check_usable()
            self._db.execute("PRAGMA journal_mode=WAL")
            # A commit reaches the disk before it returns: an answered submission survives a crash.
            self._db.execute("PRAGMA synchronous=FULL")
            # The write-ahead log stays small: a checkpoint once it holds WAL_CHECKPOINT_PAGES pages, and
            # the file cut back to WAL_LIMIT_BYTES after each one.
            self._db.execute("PRAGMA wal_autocheckpoint=%d" % WAL_CHECKPOINT_PAGES)
            self._db.execute("PRAGMA journal_size_limit=%d" % WAL_LIMIT_BYTES)
            # A log left large (a full disk, a crash) is moved into the file before anything is stored.
            self.checkpoint()
            self._db.execute("CREATE TABLE IF NOT EXISTS results ("
                             " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                             " course INTEGER NOT NULL,"
                             " device TEXT NOT NULL,"
                             " value INTEGER NOT NULL)")
            self._db.execute("CREATE INDEX IF NOT EXISTS results_by_course ON results (course, value DESC, id)")
            self._db.execute("CREATE INDEX IF NOT EXISTS results_by_device ON results (course, device, value)")
            # Rows per course, as committed: a course is pruned only when it holds more than it keeps.
            # Writer thread.
            self._counts = dict(self._db.execute("SELECT course, COUNT(*) FROM results GROUP BY course").fetchall())
            # A file of an earlier service may hold more rows than kept now.
            self.add_many([], courses=COURSES)
        except BaseException:
            self._db.close()
            raise
        self._reader = sqlite3.connect(path, check_same_thread=False, isolation_level=None)
        self._read_lock = threading.Lock()

    def _check_usable(self):
        """Raises sqlite3.Error for a file that is no database, is damaged or may not be written, before
        anything is written to it."""
        problems = [row[0] for row in self._db.execute("PRAGMA quick_check").fetchall()]
        if problems != ["ok"]:
            raise sqlite3.DatabaseError("database disk image is malformed (%s)" % problems[0])
        self._db.execute("BEGIN IMMEDIATE")
        self._db.execute("ROLLBACK")

    def add_many(self, results, courses=()):
        """Stores (course, device, value) results in one synced transaction, each once, and prunes every
        course they touch (and the given ones) to its kept rows. Writer thread."""
        counts = dict(self._counts)
        self._db.execute("BEGIN IMMEDIATE")
        try:
            for course, device, value in results:
                added = self._db.execute("INSERT INTO results (course, device, value) SELECT ?, ?, ? WHERE NOT"
                                         " EXISTS (SELECT 1 FROM results WHERE course = ? AND device = ? AND"
                                         " value = ?)", (course, device, value, course, device, value)).rowcount
                counts[course] = counts.get(course, 0) + added
            for course in set(courses) | set(result[0] for result in results):
                # The rows beyond the kept ones, taken from the worst end: the best rows are never walked.
                excess = counts.get(course, 0) - self.keep_rows
                if excess > 0:
                    counts[course] -= self._db.execute(
                        "DELETE FROM results WHERE id IN (SELECT id FROM results WHERE course = ?"
                        " ORDER BY value ASC, id DESC LIMIT ?)", (course, excess)).rowcount
            self._db.execute("COMMIT")
            self._counts = counts
        except BaseException as failure:
            # SQLite has already rolled back after some failures (a full disk among them): then there is
            # nothing to undo. Either way the error raised is the first one.
            if self._db.in_transaction:
                try:
                    self._db.execute("ROLLBACK")
                except sqlite3.Error as error:
                    log.warning("rollback failed: %s", error)
            if isinstance(failure, sqlite3.Error):
                # A write that failed (a full disk) leaves the log as large as it got: emptied now, its
                # space returns, and the next commit finds room once the disk has any.
                self.checkpoint()
            raise

    def checkpoint(self):
        """Moves the write-ahead log into the file and empties it; a failure (no room yet) is logged and
        leaves the log for the next try. Writer thread."""
        try:
            self._db.execute("PRAGMA wal_checkpoint(TRUNCATE)").fetchall()
        except sqlite3.Error as error:
            log.warning("checkpoint failed: %s", error)

    def top(self, course, count=TABLE_ROWS):
        """The best values of a course, best first; equal values in the order they arrived."""
        with self._read_lock:
            rows = self._reader.execute("SELECT value FROM results WHERE course = ? ORDER BY value DESC, id ASC"
                                        " LIMIT ?", (course, count)).fetchall()
        return [row[0] for row in rows]

    def close(self):
        self._reader.close()
        self._db.close()


class GroupWriter:
    """The one thread that stores submissions: it takes every submission waiting, stores them in one
    transaction and only then completes each one (with None, or the error that failed the group: any
    error fails its group only, the thread lives on). deliver(completions,
    failure) runs in the writer thread once per group; by default it calls each completion there."""

    def __init__(self, store, deliver=None):
        self._store = store
        self._deliver = deliver or (lambda completions, failure: [done(failure) for done in completions])
        self._waiting = []
        self._stopping = False
        self._ready = threading.Condition(threading.Lock())
        self._thread = threading.Thread(target=self._run, name="highscores-writer", daemon=True)
        self._thread.start()

    def submit(self, course, device, value, done):
        with self._ready:
            self._waiting.append((course, device, value, done))
            if len(self._waiting) == 1:
                self._ready.notify()

    def stop(self):
        """Stores what is still waiting, then ends the thread."""
        with self._ready:
            self._stopping = True
            self._ready.notify()
        self._thread.join()

    def _run(self):
        while True:
            with self._ready:
                while not self._waiting and not self._stopping:
                    self._ready.wait()
                group, self._waiting = self._waiting[:MAX_GROUP], self._waiting[MAX_GROUP:]
                if not group:
                    return
            failure = None
            try:
                self._store.add_many([item[:3] for item in group])
            except sqlite3.Error as error:
                log.error("storage failed: %s", error)
                failure = error
            except Exception as error:
                # Any other failure fails its group only: the thread goes on with the next one.
                log.error("storage failed: %s: %s", type(error).__name__, error, exc_info=True)
                failure = error
            try:
                self._deliver([item[3] for item in group], failure)
            except Exception:
                log.error("answering a stored group failed", exc_info=True)


# [SECTION] Submissions and tables answered

_date = [0, ""]


def http_date():
    """The Date field's text, made once a second."""
    now = int(time.time())
    if now != _date[0]:
        _date[:] = [now, email.utils.formatdate(now, usegmt=True)]
    return _date[1]


def table_text(values):
    return "".join(str(rank + 1) + FIELD_SEPARATOR + str(value) + LINE_SEPARATOR for rank, value in enumerate(values))


class HighScoreService:
    """The two requests: checks a submission and hands it to the writer; answers a table query."""

    def __init__(self, store, writer, shared_text, ranges):
        self.store = store
        self.writer = writer
        self.ranges = ranges
        self._shared_text = shared_text

    def check_submission(self, query):
        """The (course, device, value) of a valid, signed submission; raises RequestError otherwise."""
        values = parse_query(query, ("device", "score", "course", "digest"))
        device = values["device"]
        if not DEVICE_FORM.fullmatch(device):
            raise RequestError(400, "device identifier is not the game's")
        score = parse_decimal(values["score"], 1, MAX_VALUE, "score")
        course = parse_decimal(values["course"], -MAX_VALUE - 1, MAX_VALUE, "course")
        digest = values["digest"]
        if not DIGEST_FORM.fullmatch(digest):
            raise RequestError(400, "digest is not 32 lowercase hexadecimal digits")
        expected = digest_hex(device + values["score"] + values["course"] + self._shared_text)
        if not hmac.compare_digest(expected.encode("ascii"), digest.encode("ascii")):
            raise RequestError(403, "wrong digest")
        if course not in COURSES:
            raise RequestError(404, "unknown course")
        self.ranges.check(course, score)
        return course, device, score

    def table(self, query):
        values = parse_query(query, ("course",))
        course = parse_decimal(values["course"], -MAX_VALUE - 1, MAX_VALUE, "course")
        if course not in COURSES:
            raise RequestError(404, "unknown course")
        return table_text(self.store.top(course))


# [SECTION] The log

class TurnLogHandler(logging.StreamHandler):
    """Writes the lines that the event loop logs in one turn with one write: a request's line costs no
    write of its own. Warnings and errors, and lines of other threads, are written at once."""

    def __init__(self, stream):
        super().__init__(stream)
        self.loop = None
        self._loop_thread = None
        self._lines = []

    def attach(self, loop):
        self.loop, self._loop_thread = loop, threading.get_ident()

    def emit(self, record):
        in_loop = self.loop is not None and threading.get_ident() == self._loop_thread
        if not in_loop or record.levelno >= logging.WARNING:
            if in_loop:
                self.flush_lines()
            super().emit(record)
            return
        try:
            self._lines.append(self.format(record))
        except Exception:
            self.handleError(record)
            return
        if len(self._lines) == 1:
            self.loop.call_soon(self.flush_lines)

    def loop_line(self, text):
        """An INFO line of the event loop, written with the turn's other lines, without a log record."""
        self._lines.append(LOG_PREFIX + "INFO " + text)
        if len(self._lines) == 1:
            self.loop.call_soon(self.flush_lines)

    def flush_lines(self):
        if self._lines:
            text, self._lines = "\n".join(self._lines) + "\n", []
            with self.lock:
                self.stream.write(text)
                self.stream.flush()


# [SECTION] Reading a request's head

class Head:
    """A parsed request line and headers; version is the one the request is served as."""

    def __init__(self, method, target, version, keep_alive):
        self.method = method
        self.target = target
        self.version = version
        self.keep_alive = keep_alive
        # A submission's checked (course, device, value), once checked.
        self.submission = None


def end_of_head(buffer):
    """The index just past the blank line that ends a request head, or -1 while none ends within the
    largest head. Lines may end in CRLF or LF alone."""
    lf = buffer.find(b"\n\n", 0, MAX_HEAD_BYTES + 2)
    crlf = buffer.find(b"\n\r\n", 0, MAX_HEAD_BYTES + 3)
    ends = [i + 2 for i in (lf,) if i >= 0] + [i + 3 for i in (crlf,) if i >= 0]
    return min(ends) if ends else -1


def parse_head(data):
    """The request of a complete head. Anything that could let a body pass for a request (a body on a GET,
    a repeated or invalid Content-Length, a Transfer-Encoding) is refused: the answer closes the
    connection."""
    # Field values may carry opaque bytes above 0x7F; the request line and field names may not.
    text = data.decode("latin-1")
    lines = text.split("\n")
    lines = [line[:-1] if line.endswith("\r") else line for line in lines]
    while lines and lines[-1] == "":
        lines.pop()
    method, target, version = parse_request_line(lines[0] if lines else "")
    if len(lines) - 1 > MAX_HEADER_LINES:
        raise RequestError(431, "too many headers")
    lengths, hosts, codings, keep_alive = [], [], [], version == "HTTP/1.1"
    for line in lines[1:]:
        name, colon, value = line.partition(":")
        value = value.strip(" \t")
        if not colon or not TOKEN.fullmatch(name) or not FIELD_VALUE.fullmatch(value):
            raise RequestError(400, "malformed header")
        name = name.lower()
        if name == "content-length":
            lengths.append(value)
        elif name == "host":
            hosts.append(value)
        elif name == "transfer-encoding":
            codings += [coding.strip(" \t").lower() for coding in value.split(",") if coding.strip(" \t")]
        elif name == "connection":
            tokens = [token.strip(" \t").lower() for token in value.split(",")]
            if "close" in tokens:
                keep_alive = False
            elif "keep-alive" in tokens:
                keep_alive = True
    if codings:
        refuse_transfer_codings(codings, version, lengths)
    if len(lengths) > 1:
        raise RequestError(400, "repeated Content-Length")
    if lengths and not (lengths[0].isascii() and lengths[0].isdigit()):
        raise RequestError(400, "invalid Content-Length")
    if lengths and int(lengths[0]) != 0:
        raise RequestError(400, "request bodies are not taken")
    # RFC 9112 section 3.2: one Host line, a valid one, and for HTTP/1.1 never none.
    if len(hosts) > 1:
        raise RequestError(400, "repeated Host")
    if not hosts and version == "HTTP/1.1":
        raise RequestError(400, "missing Host")
    if hosts and not (hosts[0].isascii() and valid_host(hosts[0])):
        raise RequestError(400, "invalid Host")
    return Head(method, origin_form(target), version, keep_alive)


def refuse_transfer_codings(codings, version, lengths):
    """Refuses a request with a Transfer-Encoding: a body of unknown length (chunked not the last coding,
    RFC 9112 section 6.3), one beside a Content-Length or in HTTP/1.0 (section 6.1) is a bad request; a
    coding not implemented here before the final chunked is 501; a chunked body is not taken (400)."""
    if codings[-1] != "chunked" or lengths or version == "HTTP/1.0":
        raise RequestError(400, "request bodies are not taken")
    if any(coding != "chunked" for coding in codings):
        raise RequestError(501, "unsupported transfer coding")
    raise RequestError(400, "request bodies are not taken")


def parse_request_line(line):
    """The method, target and version a request line is served with: a higher minor version of HTTP/1 is
    served as HTTP/1.1 (RFC 9112 section 2.3), another major version is refused (505), a method other
    than GET and HEAD is not implemented (501)."""
    parts = line.split(" ")
    if len(parts) != 3 or not TOKEN.fullmatch(parts[0]) or not REQUEST_TARGET.fullmatch(parts[1]):
        raise RequestError(400, "malformed request line")
    method, target, version = parts
    form = HTTP_VERSION.fullmatch(version)
    if not form:
        raise RequestError(400, "malformed request line")
    if form.group(1) != "1":
        raise RequestError(505, "unsupported HTTP version")
    if method not in METHODS:
        raise RequestError(501, "unsupported method")
    return method, target, "HTTP/1.0" if form.group(2) == "0" else "HTTP/1.1"


def refused_long_line(start):
    """The refusal of a request line above the limit, from its first bytes: a method that is not a token
    is malformed (400), one not served is not implemented (501) however long, else the line is too long
    (414)."""
    space = start.find(b" ")
    method = start[:space] if space >= 0 else start.rstrip(b"\r")
    if not TOKEN_BYTES.fullmatch(method):
        return RequestError(400, "malformed request line")
    if method.decode("ascii") not in METHODS:
        return RequestError(501, "unsupported method")
    return RequestError(414, "request line too long")


def valid_host(value, empty=True):
    """Whether a Host value, or the authority of an absolute target (empty=False), is uri-host [":" port]."""
    match = HOST_VALUE.fullmatch(value)
    if not match:
        return False
    literal, name = match.groups()
    if literal is not None:
        inside = literal[1:-1]
        if IP_FUTURE.fullmatch(inside):
            return True
        try:
            ipaddress.IPv6Address(inside)
        except ValueError:
            return False
        return True
    return empty or bool(name)


def origin_form(target):
    """The path and query of a request target: origin-form as it stands, absolute-form (RFC 9112 section
    3.2.2, as a proxy sends it) without its scheme and authority; any other form is a bad request."""
    if target.startswith("/"):
        return target
    match = ABSOLUTE_FORM.fullmatch(target)
    if not match or match.group(1).lower() not in ("http", "https"):
        raise RequestError(400, "malformed request target")
    authority, rest = match.group(2), match.group(3)
    # An http URI has a host, and no user information (RFC 9110 section 4.2).
    if "@" in authority or not valid_host(authority, empty=False):
        raise RequestError(400, "malformed request target")
    if rest.startswith("?"):
        return "/" + rest
    if rest.startswith("/") or not rest:
        return rest or "/"
    raise RequestError(400, "malformed request target")


# [SECTION] Connections

class Connection(asyncio.Protocol):
    """One client connection: reads request heads within their deadline and answers them in order, any
    number pipelined, a bounded number each turn before the other connections get theirs; closes after
    any refusal of the request's form. Pipelined submissions share the writer's commit; while
    submissions wait for it (within the request deadline) only further submissions are taken, and while
    the client leaves the answers unread nothing further is parsed; reading stops once a bounded amount
    of input is waiting. Its work ends at the first failed write or when the peer is gone."""

    def __init__(self, server):
        self._server = server
        self._transport = None
        self._buffer = bytearray()
        # The completions of this connection's submissions waiting for their commit, in order: the
        # requests behind them wait too.
        self._waiting = collections.deque()
        # A request asked to end the connection: nothing behind it is taken.
        self._last = False
        # The transport holds more unsent answers than its high-water mark.
        self._write_paused = False
        self._read_paused = False
        self._eof = False
        self._closed = False
        # After a refusal the rest of what the client sends is read and dropped until it closes.
        self._draining = False
        # The connection's one deadline: when it is due, what it calls (None: no deadline), and the timer
        # that checks it. A later deadline keeps the timer, which finds it moved and waits again: a
        # request's answer costs no timer of its own.
        self._deadline = 0.0
        self._on_deadline = None
        self._timer = None
        # The call that goes on serving once the other connections have had a turn, else None.
        self._turn = None
        self.address = "-"
        # The access lines of this connection in the current second, and the requests not logged.
        self._log_second = 0.0
        self._logged = 0
        self._unlogged = 0

    def connection_made(self, transport):
        self._transport = transport
        peer = transport.get_extra_info("peername")
        self.address = peer[0] if peer else "-"
        if not self._server.admit(self):
            self._closed = True
            transport.abort()
            return
        # What a client leaves unread is bounded where it waits: in the transport's buffer and in the
        # socket's (whose own default grows to megabytes).
        sock = transport.get_extra_info("socket")
        if sock is not None:
            try:
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, SOCKET_SEND_BYTES)
            except OSError:
                pass
        transport.set_write_buffer_limits(MAX_UNSENT_BYTES - 2 * SOCKET_SEND_BYTES)
        self._arm(self._server.request_seconds, self._expire)

    def connection_lost(self, exc):
        if exc is not None:
            # Once per connection, however many answers were still to go.
            log.info("%s connection lost: %s", self.address, exc)
        self._log_unlogged()
        self._closed = True
        self._disarm(True)
        if self._turn is not None:
            self._turn.cancel()
            self._turn = None
        self._server.leave(self)

    def data_received(self, data):
        if self._closed or self._draining:
            return
        self._server.busy(self)
        self._buffer += data
        if self._turn is not None:
            # Served at its next turn.
            if len(self._buffer) > MAX_WAITING_INPUT_BYTES:
                self._pause_reading()
            return
        # Without a line end nothing new is complete, and up to the request line's limit nothing is
        # refused yet: a client that sends a byte at a time costs no parsing for each.
        if b"\n" not in data and len(self._buffer) <= MAX_REQUEST_LINE_BYTES + 1:
            return
        self._serve()

    def eof_received(self):
        # A client that has sent all it will send still gets the answers to the requests it sent.
        self._eof = True
        if self._closed or self._draining:
            return False
        if self._turn is None:
            self._serve()
        return True

    def pause_writing(self):
        self._write_paused = True
        # A client that reads none of its answers is dropped after the request deadline.
        self._arm(self._server.request_seconds, self._abort)

    def resume_writing(self):
        self._write_paused = False
        self._disarm()
        if not self._closed and not self._draining and self._turn is None:
            self._serve()

    def _arm(self, seconds, callback):
        loop = self._server.loop
        self._deadline, self._on_deadline = loop.time() + seconds, callback
        if self._timer is not None and self._timer.when() > self._deadline:
            self._timer.cancel()
            self._timer = None
        if self._timer is None:
            self._timer = loop.call_at(self._deadline, self._check_deadline)

    def _disarm(self, ending=False):
        self._on_deadline = None
        if ending and self._timer is not None:
            self._timer.cancel()
            self._timer = None

    def _check_deadline(self):
        self._timer = None
        if self._on_deadline is None or self._closed:
            return
        if self._server.loop.time() < self._deadline:
            self._timer = self._server.loop.call_at(self._deadline, self._check_deadline)
            return
        callback, self._on_deadline = self._on_deadline, None
        callback()

    def _expire(self):
        if self._closed:
            return
        if self._waiting:
            # The writer did not store the submissions in time: it may still, but these answers say only
            # that they failed, and the connection ends.
            log.error("storage failed: no commit within %g s", self._server.request_seconds)
            count = len(self._waiting)
            self._waiting.clear()
            for _ in range(count - 1):
                self._write(500, b"storage failed\n", "")
            self._refuse(500, "storage failed", True)
        elif self._buffer:
            # Only a connection that had begun a request hears why it is closed.
            self._refuse(408, "request took too long")
        else:
            self._close()

    def _gone(self):
        """The connection is closed, or its transport is: after a failed write nothing more is done."""
        if not self._closed and self._transport.is_closing():
            self._closed = True
            self._disarm(True)
            self._server.leave(self)
        return self._closed

    def _close(self):
        if not self._closed:
            self._closed = True
            self._disarm(True)
            self._transport.close()

    def _abort(self):
        if not self._closed:
            self._closed = True
            self._disarm(True)
            self._transport.abort()

    def _continue(self):
        self._turn = None
        if not self._closed and not self._draining:
            self._serve()

    def _serve(self):
        """Answers the complete requests in the buffer in order, TURN_REQUESTS at most before the other
        connections have a turn, until submissions wait for their commit and the next request is no
        submission to join them, the unsent answers pass their bound, a write fails or no complete
        request is left; then sets reading and the deadline for what comes next."""
        taken = 0
        while not (self._last or self._write_paused or self._gone() or self._draining):
            if taken == TURN_REQUESTS:
                self._turn = self._server.loop.call_soon(self._continue)
                break
            head = self._take_head(bool(self._waiting))
            if head is None:
                break
            taken += 1
            if not head.keep_alive:
                self._last = True
            if not self._waiting:
                self._disarm()
            self._handle(head)
        if self._gone() or self._draining:
            return
        if self._turn is not None or self._waiting or self._write_paused or self._last:
            if len(self._buffer) > MAX_WAITING_INPUT_BYTES:
                self._pause_reading()
            if self._waiting and self._on_deadline is None:
                # Writing resumed while submissions wait: they keep a deadline.
                self._arm(self._server.request_seconds, self._expire)
            return
        if self._eof:
            # Nothing more will come: an unfinished request is dropped with the connection.
            self._close()
            return
        self._resume_reading()
        if not self._buffer:
            self._server.idle(self)
        if self._on_deadline is None:
            # The next request has a deadline of its own, from the previous answer.
            self._arm(self._server.request_seconds, self._expire)

    def _pause_reading(self):
        if not self._read_paused:
            self._read_paused = True
            self._transport.pause_reading()

    def _resume_reading(self):
        if self._read_paused:
            self._read_paused = False
            self._transport.resume_reading()

    def _take_head(self, submissions_only=False):
        """The next complete request head, parsed, or None; a refused one is answered and ends the
        connection (None). Empty lines before a request line are dropped. With submissions_only, only a
        valid submission (its checked result in head.submission) is taken: anything else stays in the
        buffer, to be taken once the submissions before it are answered."""
        if not self._buffer:
            return None
        leading = LEADING_EMPTY_LINES.match(self._buffer)
        if leading:
            del self._buffer[:leading.end()]
        end = end_of_head(self._buffer)
        line_end = self._buffer.find(b"\n", 0, MAX_REQUEST_LINE_BYTES + 2)
        line_size = line_end - (line_end > 0 and self._buffer[line_end - 1] == 13)
        if line_size > MAX_REQUEST_LINE_BYTES or (line_end < 0 and len(self._buffer) > MAX_REQUEST_LINE_BYTES + 1):
            if not submissions_only:
                refused = refused_long_line(bytes(self._buffer[:MAX_REQUEST_LINE_BYTES + 2]))
                self._refuse(refused.status, refused.text)
            return None
        if (end < 0 and len(self._buffer) > MAX_HEAD_BYTES) or end > MAX_HEAD_BYTES:
            if not submissions_only:
                self._refuse(431, "request head too large")
            return None
        if end < 0:
            return None
        try:
            head = parse_head(bytes(self._buffer[:end]))
            if submissions_only:
                path, _, query = head.target.partition("?")
                if path != "/submit" or head.method != "GET" or len(self._waiting) >= MAX_GROUPED_SUBMISSIONS:
                    return None
                head.submission = self._server.service.check_submission(query)
        except RequestError as refused:
            if not submissions_only:
                self._refuse(refused.status, refused.text)
            return None
        del self._buffer[:end]
        return head

    def _handle(self, head):
        path, _, query = head.target.partition("?")
        service = self._server.service
        try:
            if path == "/submit":
                if head.method != "GET":
                    # A submission stores a result: only a GET does (HEAD is a safe method).
                    self._answer(405, "submissions are sent with GET\n", path, head, "Allow: GET\r\n")
                    return
                course, device, value = head.submission or service.check_submission(query)

                def stored(failure):
                    self._stored(stored, failure, path, head)
                if not self._waiting:
                    # Submissions have the request deadline for their commit too.
                    self._arm(self._server.request_seconds, self._expire)
                self._waiting.append(stored)
                service.writer.submit(course, device, value, stored)
            elif path == "/table":
                self._answer(200, service.table(query), path, head)
            else:
                raise RequestError(404, "unknown path")
        except RequestError as refused:
            self._answer(refused.status, refused.text + "\n", path, head)
        except sqlite3.Error as error:
            log.error("storage failed: %s", error)
            self._answer(500, "storage failed\n", path, head)

    def _stored(self, completion, failure, path, head):
        if not self._waiting or self._waiting[0] is not completion:
            # Answered already, when its deadline passed.
            return
        self._waiting.popleft()
        if not self._waiting:
            self._disarm()
        if failure is None:
            self._answer(200, ACCEPTED_TEXT + LINE_SEPARATOR, path, head)
        else:
            self._answer(500, "storage failed\n", path, head)
        # The next pipelined submission may join the ones still waiting.
        if not self._closed and self._turn is None and (self._buffer or not self._waiting):
            self._serve()

    def _refuse(self, status, text, content=None):
        """Answers a request whose form is refused and ends the connection: what the client still sends
        is dropped (closing with unread bytes would reset the connection before the answer is read). The
        answer has content unless the request (by default the one in the buffer) is a HEAD."""
        log.warning("%s request refused: %s", self.address, status)
        if self._gone():
            return
        if content is None:
            content = not self._buffer.startswith(b"HEAD ")
        self._write(status, (text + "\n").encode("utf-8"), "Connection: close\r\n", content)
        self._draining = True
        self._buffer.clear()
        self._resume_reading()
        if self._gone():
            return
        if self._transport.can_write_eof():
            self._transport.write_eof()
        self._arm(1.0, self._abort)

    def _answer(self, status, text, path, head, fields=""):
        self._log_answer(head.method, path, status)
        if self._gone():
            return
        content = head.method != "HEAD"
        if not head.keep_alive:
            self._write(status, text.encode("utf-8"), fields + "Connection: close\r\n", content)
            self._close()
        elif head.version == "HTTP/1.0":
            # An HTTP/1.0 client keeps the connection only when told so (RFC 9112 Appendix C.2.2).
            self._write(status, text.encode("utf-8"), fields + "Connection: keep-alive\r\n", content)
        else:
            self._write(status, text.encode("utf-8"), fields, content)

    def _log_answer(self, method, path, status):
        """One access line: the request line carries the device and the digest, so only the path (cut
        short) and the status are logged, and ACCESS_LINES_PER_SECOND lines of a connection a second;
        the requests beyond them are counted in one line."""
        now = self._server.loop.time()
        if now - self._log_second >= 1.0:
            self._log_unlogged()
            self._log_second, self._logged = now, 0
        if self._logged < ACCESS_LINES_PER_SECOND:
            self._logged += 1
            if len(path) > MAX_LOGGED_PATH:
                path = path[:MAX_LOGGED_PATH] + "..."
            self._server.access("%s %s %s %d" % (self.address, method, path, status))
        else:
            self._unlogged += 1

    def _log_unlogged(self):
        if self._unlogged:
            self._server.access("%s %d more requests not logged" % (self.address, self._unlogged))
            self._unlogged = 0

    def _write(self, status, body, connection_field, content=True):
        """One answer; without its content for a HEAD request, whose head still gives the content's
        length."""
        head = ("HTTP/1.1 %d %s\r\nServer: KreloHighScores/1.0\r\nDate: %s\r\n"
                "Content-Type: text/plain; charset=utf-8\r\nContent-Length: %d\r\n%s\r\n") % (
            status, REASONS.get(status, "Error"), http_date(), len(body), connection_field)
        self._transport.write(head.encode("ascii") + body if content else head.encode("ascii"))

    def close_idle(self):
        """Closes a connection that waits for its next request, to make room for a new one."""
        self._close()


# [SECTION] The server

class HighScoreServer:
    """The listening socket and the open connections. A peer address holds at most max_per_address of
    them: at that share its new connection takes the place of its own connection that has waited longest
    for its next request, else it is closed at once. At the cap a new connection takes the place of the
    one that has waited longest for its next request; when every open one is busy with a request, the
    new one is closed at once."""

    def __init__(self, service, max_connections, request_seconds, max_per_address=None):
        self.service = service
        self.max_connections = max_connections
        self.max_per_address = max_per_address or max(1, max_connections // 2)
        self.request_seconds = request_seconds
        self.loop = None
        # Writes one access line (the log handler's quick way, in main).
        self.access = lambda line: log.info("%s", line)
        self._open = set()
        self._held = {}
        # The connections without a request under way, the longest waiting first: all, and by address.
        self._idle = {}
        self._idle_by_address = {}
        self._refused = 0
        self._replaced = 0

    def admit(self, connection):
        address = connection.address
        if self._held.get(address, 0) >= self.max_per_address:
            if not self._make_room(self._idle_by_address.get(address),
                                   "connection limit of %d for one address reached" % self.max_per_address):
                return False
        elif len(self._open) >= self.max_connections:
            if not self._make_room(self._idle, "connection limit of %d reached" % self.max_connections):
                return False
        self._open.add(connection)
        self._held[address] = self._held.get(address, 0) + 1
        self._idle[connection] = None
        self._idle_by_address.setdefault(address, {})[connection] = None
        return True

    def _make_room(self, idle, limit):
        """Closes the longest idle of the connections, if there is one."""
        if not idle:
            self._refused += 1
            # One line per thousand refusals: a flood does not flood the log.
            if self._refused % 1000 == 1:
                log.warning("%s, none idle: connections refused", limit)
            return False
        oldest = next(iter(idle))
        self.leave(oldest)
        oldest.close_idle()
        self._replaced += 1
        if self._replaced % 1000 == 1:
            log.warning("%s: the longest idle connections closed", limit)
        return True

    def idle(self, connection):
        """The connection waits for its next request (it goes to the end of the idle order)."""
        if connection in self._open:
            self.busy(connection)
            self._idle[connection] = None
            self._idle_by_address[connection.address][connection] = None

    def busy(self, connection):
        if self._idle.pop(connection, 0) is None:
            del self._idle_by_address[connection.address][connection]

    def leave(self, connection):
        if connection in self._open:
            self.busy(connection)
            self._open.discard(connection)
            address = connection.address
            self._held[address] -= 1
            if not self._held[address]:
                del self._held[address]
                del self._idle_by_address[address]


# [SECTION] Start-up

def raise_open_file_limit(wanted):
    """Raises the soft limit of open files towards what the connection cap needs; the cap actually
    usable (a few descriptors stay for the database and the log)."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    needed = wanted + 64
    if soft != resource.RLIM_INFINITY and soft < needed:
        target = needed if hard == resource.RLIM_INFINITY else min(needed, hard)
        try:
            resource.setrlimit(resource.RLIMIT_NOFILE, (target, hard))
            soft = target
        except (ValueError, OSError):
            pass
    if soft == resource.RLIM_INFINITY:
        return wanted
    return max(1, min(wanted, soft - 64))


def main(argv=None):
    parser = argparse.ArgumentParser(description="The game's high-score service.")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, required=True, help="port to listen on; 0 picks a free one")
    parser.add_argument("--db", required=True, help="the SQLite file of the tables")
    parser.add_argument("--keep", type=int, default=DEFAULT_KEEP_ROWS,
                        help="rows kept per course, the best first (default %d)" % DEFAULT_KEEP_ROWS)
    parser.add_argument("--max-score", type=int, default=DEFAULT_MAX_SCORE,
                        help="the largest score a course can pay (default %d); it bounds the time tables too"
                        % DEFAULT_MAX_SCORE)
    parser.add_argument("--max-connections", type=int, default=DEFAULT_MAX_CONNECTIONS,
                        help="connections served at once (default %d)" % DEFAULT_MAX_CONNECTIONS)
    parser.add_argument("--max-connections-per-address", type=int,
                        help="connections of one peer address served at once (default half of --max-connections)")
    parser.add_argument("--request-seconds", type=float, default=DEFAULT_REQUEST_SECONDS,
                        help="time a request has to arrive whole (default %g)" % DEFAULT_REQUEST_SECONDS)
    args = parser.parse_args(argv)
    handler = TurnLogHandler(sys.stderr)
    logging.basicConfig(level=logging.INFO, handlers=[handler], format=LOG_PREFIX + "%(levelname)s %(message)s")
    if (args.keep < TABLE_ROWS or args.max_score < 1 or args.max_connections < 1 or args.request_seconds <= 0
            or (args.max_connections_per_address is not None and args.max_connections_per_address < 1)):
        parser.error("--keep must be at least %d; the limits must be positive" % TABLE_ROWS)

    # 1. The tables and their writer.
    shared_text = os.environ.get(SHARED_TEXT_VARIABLE) or DEFAULT_SHARED_TEXT
    try:
        store = ScoreStore(args.db, args.keep)
    except sqlite3.Error as error:
        # A file that is no database, is damaged or cannot be written: said in one line, left as it is.
        log.error("the database file %s cannot be used: %s", args.db, error)
        return 1
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def deliver(completions, failure):
        # One hop to the event loop per stored group.
        loop.call_soon_threadsafe(lambda: [done(failure) for done in completions])

    writer = GroupWriter(store, deliver)
    service = HighScoreService(store, writer, shared_text, ValueRanges(args.max_score))
    max_connections = raise_open_file_limit(args.max_connections)
    server = HighScoreServer(service, max_connections, args.request_seconds,
                             min(max_connections, args.max_connections_per_address or max_connections // 2))
    server.loop = loop
    server.access = handler.loop_line
    handler.attach(loop)

    # 2. The listening socket on the event loop; SIGTERM and Ctrl-C stop it, SIGUSR1 writes every
    # thread's stack to the log.
    try:
        listener = loop.run_until_complete(loop.create_server(lambda: Connection(server), args.host, args.port,
                                                              backlog=LISTEN_BACKLOG, reuse_address=True))
    except OSError as error:
        log.error("cannot listen on %s port %d: %s", args.host, args.port, error)
        writer.stop()
        loop.close()
        store.close()
        return 1
    stopped = asyncio.Event()
    for number in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(number, stopped.set)
    faulthandler.register(signal.SIGUSR1, file=sys.stderr, all_threads=True)
    host, port = listener.sockets[0].getsockname()[:2]
    # The one line on standard output: callers that asked for port 0 read the port from it.
    print("listening on %s:%d" % (host, port), flush=True)

    # 3. Serve until stopped; submissions already taken are stored before the file closes.
    try:
        loop.run_until_complete(stopped.wait())
    finally:
        listener.close()
        writer.stop()
        loop.run_until_complete(asyncio.sleep(0))
        handler.flush_lines()
        handler.attach(None)
        loop.close()
        store.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
