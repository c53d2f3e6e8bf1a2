"""The high-score service as a separate process on loopback: the answers to good and bad requests, the
table text, the shared text setting, what it logs, and submissions under load and across a kill -9."""

# Sections (each marked "[SECTION] name" below):
#   The game's texts and figures
#   The fixture
#   Answers, values and tables
#   Reading requests
#   Slow, idle and greedy peers
#   Storing under load and faults
#   Connection and process probes

import asyncio
import json
import os
import re
import resource
import selectors
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import uuid

import service_process as sp

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(sp.HERE)))
sys.path.insert(0, os.path.dirname(sp.SERVICE))
import highscores  # noqa: E402


# [SECTION] The game's texts and figures

def game_text(name):
    with open(os.path.join(ROOT, "game", "flow", "GameTexts.cs"), encoding="utf-8") as source:
        match = re.search(r'const string %s = "([^"]*)";' % name, source.read())
    return match.group(1)


def game_number(script, name):
    """A numeric field initialiser of a game script (game/flow or game/gameplay)."""
    for folder in ("flow", "gameplay"):
        path = os.path.join(ROOT, "game", folder, script + ".cs")
        if os.path.exists(path):
            with open(path, encoding="utf-8") as source:
                match = re.search(r"\b(?:int|float) %s = ([0-9.]+)f?;" % name, source.read())
            return float(match.group(1))
    raise LookupError(script)


def device(name):
    """A device identifier of the game's form (a lowercase UUID), one for each name."""
    return str(uuid.uuid5(uuid.NAMESPACE_OID, name))


DEFAULT_SHARED = game_text("HighScoreSharedText")
TIME_BASE = int(game_number("GameManager", "timeBase"))
MAX_SCORE = highscores.DEFAULT_MAX_SCORE
MAX_TIME = highscores.ValueRanges(MAX_SCORE).max_time


def most_a_course_pays(course):
    """An upper bound of the score of a course description (game/content/courses): every pin, every
    section's clear bonus and streak bonus, and everything its sections hold that pays, taken once."""
    pin = game_number("TriggerRelay", "pinPoints")
    clear = game_number("PlayerData", "setClearBonus")
    streak = game_number("PlayerData", "streakBonus")
    raccoon = game_number("RaccoonTrigger", "points")
    collectable = course.get("collectablePoints", 10)
    total = (len(course["sections"]) // 3) * streak
    for section in course["sections"]:
        group = section.get("group", {})
        total += section.get("pins", 0) * pin + clear + raccoon * bool(section.get("raccoonCatcher"))
        total += (section.get("collectables", 0) + group.get("members", 0)) * collectable + group.get("bonus", 0)
        total += sum(piece.get("points", 0) for piece in section.get("pieces", []))
    return total


# [SECTION] The fixture

class ServiceTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="highscores-")
        self.db = os.path.join(self.folder, "scores.sqlite")
        self.service = None

    def tearDown(self):
        if self.service is not None:
            self.service.stop()
        shutil.rmtree(self.folder)

    def start(self, shared_text=None, options=()):
        self.service = sp.start_service(self.db, shared_text, options)
        return self.service.port

    def stored_rows(self, course=None):
        with sqlite3.connect(self.db) as db:
            if course is None:
                return db.execute("SELECT course, device, value FROM results ORDER BY id").fetchall()
            return db.execute("SELECT device, value FROM results WHERE course = ? ORDER BY id", (course,)).fetchall()

    def submit(self, port, device, score, course, shared=DEFAULT_SHARED, digest=None):
        return sp.get(port, sp.submission_query(device, score, course, shared, digest))

    # [SECTION] Answers, values and tables

    def test_answers_by_request(self):
        # Without the setting the service checks with the game's default shared text.
        port = self.start()
        good = sp.submission_query(device("dev-1"), 10, 3, DEFAULT_SHARED)
        digest = good.rsplit("=", 1)[1]
        cases = [
            ("good submission", good, 200, "accepted\n"),
            ("time table", sp.submission_query(device("dev-1"), 999000, 103, DEFAULT_SHARED), 200, "accepted\n"),
            ("largest score", sp.submission_query(device("dev-1"), MAX_SCORE, 4, DEFAULT_SHARED), 200, "accepted\n"),
            ("above the largest score", sp.submission_query(device("dev-1"), MAX_SCORE + 1, 4, DEFAULT_SHARED), 400, None),
            ("score of the time base", sp.submission_query(device("dev-1"), TIME_BASE, 4, DEFAULT_SHARED), 400, None),
            ("negative final time", sp.submission_query(device("dev-1"), TIME_BASE + 1, 104, DEFAULT_SHARED), 200, "accepted\n"),
            ("largest time credit", sp.submission_query(device("dev-1"), MAX_TIME, 104, DEFAULT_SHARED), 200, "accepted\n"),
            ("above the largest credit", sp.submission_query(device("dev-1"), MAX_TIME + 1, 104, DEFAULT_SHARED), 400, None),
            ("time table's empty entry", sp.submission_query(device("dev-1"), TIME_BASE, 104, DEFAULT_SHARED), 400, None),
            ("time table 32-bit limit", sp.submission_query(device("dev-1"), 2**31 - 1, 101, DEFAULT_SHARED), 400, None),
            ("longest time", sp.submission_query(device("dev-1"), 1, 105, DEFAULT_SHARED), 200, "accepted\n"),
            ("random UUID device", sp.submission_query(str(uuid.uuid4()), 5, 3, DEFAULT_SHARED), 200, "accepted\n"),
            ("UTF-8 device", sp.submission_query("Spieler \u00e4\u00df \u2603", 5, 3, DEFAULT_SHARED), 400, None),
            ("uppercase UUID device", sp.submission_query(device("d").upper(), 5, 3, DEFAULT_SHARED), 400, None),
            ("UUID device without dashes", sp.submission_query(device("d").replace("-", ""), 5, 3, DEFAULT_SHARED), 400, None),
            ("UUID device in braces", sp.submission_query("{%s}" % device("d"), 5, 3, DEFAULT_SHARED), 400, None),
            ("UUID device cut short", sp.submission_query(device("d")[:-1], 5, 3, DEFAULT_SHARED), 400, None),
            ("UUID device and more", sp.submission_query(device("d") + "0", 5, 3, DEFAULT_SHARED), 400, None),
            ("unknown path", "/nothing", 404, None),
            ("no query", "/submit", 400, None),
            ("missing digest", "/submit?device=" + device("d") + "&score=1&course=3", 400, None),
            ("repeated score", good + "&score=11", 400, None),
            ("extra parameter", good + "&x=1", 400, None),
            ("score not decimal", "/submit?device=" + device("d") + "&score=1e3&course=3&digest=" + digest, 400, None),
            ("score with plus", "/submit?device=" + device("d") + "&score=%2B10&course=3&digest=" + digest, 400, None),
            ("score leading zero", "/submit?device=" + device("d") + "&score=010&course=3&digest=" + digest, 400, None),
            ("score zero", sp.submission_query(device("d"), 0, 3, DEFAULT_SHARED), 400, None),
            ("score negative", sp.submission_query(device("d"), -5, 3, DEFAULT_SHARED), 400, None),
            ("score above 32 bits", sp.submission_query(device("d"), 2**31, 3, DEFAULT_SHARED), 400, None),
            ("empty device", sp.submission_query("", 10, 3, DEFAULT_SHARED), 400, None),
            ("device too long", sp.submission_query("d" * 300, 10, 3, DEFAULT_SHARED), 400, None),
            ("bad UTF-8", "/submit?device=%FF&score=10&course=3&digest=" + digest, 400, None),
            ("uppercase digest", sp.submission_query(device("d"), 10, 3, DEFAULT_SHARED, digest.upper()), 400, None),
            ("short digest", sp.submission_query(device("d"), 10, 3, DEFAULT_SHARED, digest[:31]), 400, None),
            ("wrong digest", sp.submission_query(device("dev-2"), 10, 3, DEFAULT_SHARED, digest), 403, None),
            ("other shared text", sp.submission_query(device("dev-1"), 10, 3, "not the shared text"), 403, None),
            ("unknown course", sp.submission_query(device("dev-1"), 10, 11, DEFAULT_SHARED), 404, None),
            ("course 0", sp.submission_query(device("dev-1"), 10, 0, DEFAULT_SHARED), 404, None),
            ("course 100", sp.submission_query(device("dev-1"), 10, 100, DEFAULT_SHARED), 404, None),
            ("table of unknown course", "/table?course=42", 404, None),
            ("table course not decimal", "/table?course=three", 400, None),
            ("table without course", "/table", 400, None),
        ]
        for name, path, status, body in cases:
            with self.subTest(name):
                got_status, got_body = sp.get(port, path)
                self.assertEqual(status, got_status, got_body)
                if body is not None:
                    self.assertEqual(body, got_body)
        # Only the accepted submissions were stored.
        self.assertEqual((200, "1|10\n2|5\n"), sp.get(port, "/table?course=3"))
        self.assertEqual((200, "1|999000\n"), sp.get(port, "/table?course=103"))
        self.assertEqual((200, "1|%d\n" % MAX_SCORE), sp.get(port, "/table?course=4"))
        self.assertEqual((200, "1|%d\n2|%d\n" % (MAX_TIME, TIME_BASE + 1)), sp.get(port, "/table?course=104"))

    def test_value_bounds_follow_the_games_rules(self):
        # The service's time rule is the game's; every course of today pays less than the largest score.
        self.assertEqual(TIME_BASE, highscores.TIME_BASE)
        self.assertEqual(game_number("PlayerData", "creditPerPoint"), highscores.CREDIT_PER_POINT_SECONDS)
        self.assertEqual(TIME_BASE + MAX_SCORE // 2, MAX_TIME)
        folder = os.path.join(ROOT, "game", "content", "courses")
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), encoding="utf-8") as description:
                self.assertLess(most_a_course_pays(json.load(description)), MAX_SCORE, name)
        # The largest score is a setting, and it moves the time tables' bound with it.
        port = self.start(options=["--max-score", "2000"])
        self.assertEqual(200, self.submit(port, device("dev"), 2000, 1)[0])
        self.assertEqual(400, self.submit(port, device("dev"), 2001, 1)[0])
        self.assertEqual(200, self.submit(port, device("dev"), TIME_BASE + 1000, 101)[0])
        self.assertEqual(400, self.submit(port, device("dev"), TIME_BASE + 1001, 101)[0])

    def test_table_keeps_the_ten_best_in_order(self):
        port = self.start()
        self.assertEqual((200, ""), sp.get(port, "/table?course=1"))
        values = [50, 700, 300, 700, 20, 900, 10, 300, 400, 600, 800, 5, 100]
        for i, value in enumerate(values):
            self.assertEqual(200, self.submit(port, device("dev-%d" % i), value, 1)[0])
        best = sorted(values, reverse=True)[:10]
        expected = "".join("%d|%d\n" % (rank + 1, value) for rank, value in enumerate(best))
        self.assertEqual((200, expected), sp.get(port, "/table?course=1"))
        # Tables are per course, and survive a restart.
        self.assertEqual((200, ""), sp.get(port, "/table?course=2"))
        self.service.stop()
        port = self.start()
        self.assertEqual((200, expected), sp.get(port, "/table?course=1"))

    def test_shared_text_is_a_setting_and_never_logged(self):
        secret = "a-setting-only-this-test-knows"
        port = self.start(secret)
        query = sp.submission_query(device("dev-1"), 77, 4, secret)
        digest = query.rsplit("=", 1)[1]
        self.assertEqual(200, sp.get(port, query)[0])
        self.assertEqual(403, self.submit(port, device("dev-1"), 78, 4)[0])
        self.assertEqual(403, self.submit(port, device("dev-1"), 79, 4, shared=secret + "x")[0])
        # A malformed request line goes to the error log.
        self.assertEqual(400, sp.get(port, "/submit?device=" + secret + "&score=x&course=4&digest=" + digest)[0])
        self.assertEqual((200, "1|77\n"), sp.get(port, "/table?course=4"))
        log = self.service.stop()
        self.service = None
        self.assertIn("/submit", log)
        for hidden in (secret, digest, device("dev-1")):
            self.assertNotIn(hidden, log)

    def test_a_retried_submission_is_stored_once(self):
        port = self.start()
        # The same signed submission again and again, one after the other and at once: accepted each time.
        for _ in range(3):
            self.assertEqual((200, "accepted\n"), self.submit(port, device("dev-1"), 500, 2))
        answers = []
        threads = [threading.Thread(target=lambda: answers.append(self.submit(port, device("dev-1"), 700, 2))) for _ in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(60)
        self.assertEqual([(200, "accepted\n")] * 8, answers)
        # Another value, device or table is another result.
        self.assertEqual(200, self.submit(port, device("dev-2"), 500, 2)[0])
        self.assertEqual(200, self.submit(port, device("dev-1"), 501, 2)[0])
        self.assertEqual(200, self.submit(port, device("dev-1"), 500, 102)[0])
        self.assertEqual((200, "1|700\n2|501\n3|500\n4|500\n"), sp.get(port, "/table?course=2"))
        self.assertEqual([(2, device("dev-1"), 500), (2, device("dev-1"), 700), (2, device("dev-2"), 500), (2, device("dev-1"), 501), (102, device("dev-1"), 500)],
                         self.stored_rows())

    def test_each_course_keeps_its_best_rows(self):
        # A file of an earlier service with more rows than kept is cut back when the service starts.
        with sqlite3.connect(self.db) as db:
            db.execute("CREATE TABLE results (id INTEGER PRIMARY KEY AUTOINCREMENT, course INTEGER NOT NULL,"
                       " device TEXT NOT NULL, value INTEGER NOT NULL)")
            db.executemany("INSERT INTO results (course, device, value) VALUES (6, ?, ?)",
                           [("old-%d" % i, 100 + i) for i in range(30)])
        port = self.start(options=["--keep", "12"])
        self.assertEqual([("old-%d" % i, 100 + i) for i in range(18, 30)], self.stored_rows(6))
        # Each answered submission leaves at most the kept rows: the best, equal values in arrival order.
        values = [50, 700, 300, 700, 20, 900, 10, 300, 400, 600, 800, 5, 100, 300, 650, 1, 2000, 300]
        for i, value in enumerate(values):
            self.assertEqual(200, self.submit(port, device("dev-%d" % i), value, 7)[0])
            self.assertLessEqual(len(self.stored_rows(7)), 12)
        self.assertEqual(200, self.submit(port, device("dev-x"), 3, 8)[0])
        ranked = sorted(enumerate(values), key=lambda entry: (-entry[1], entry[0]))[:12]
        self.assertEqual(sorted((device("dev-%d" % i), v) for i, v in ranked), sorted(self.stored_rows(7)))
        expected = "".join("%d|%d\n" % (rank + 1, value) for rank, (_, value) in enumerate(ranked[:10]))
        self.assertEqual((200, expected), sp.get(port, "/table?course=7"))
        # A result below every kept row is accepted and leaves the table as it was.
        self.assertEqual((200, "accepted\n"), self.submit(port, device("dev-low"), 4, 7))
        self.assertEqual((200, expected), sp.get(port, "/table?course=7"))
        self.assertEqual([(device("dev-x"), 3)], self.stored_rows(8))

    def test_a_captured_submission_cannot_be_replayed_as_another_score(self):
        # The digest joins device, score and course without separators: moving the device's last digit
        # to the front of the score keeps the digest. The device's fixed form refuses the moved one.
        port = self.start()
        captured = device("captured")[:-3] + "a57"
        query = sp.submission_query(captured, 300, 4, DEFAULT_SHARED)
        self.assertEqual((200, "accepted\n"), sp.get(port, query))
        digest = query.rsplit("=", 1)[1]
        replayed = sp.submission_query(captured[:-1], 7300, 4, DEFAULT_SHARED, digest)
        self.assertEqual(digest, sp.submission_query(captured[:-1], 7300, 4, DEFAULT_SHARED).rsplit("=", 1)[1])
        self.assertEqual(400, sp.get(port, replayed)[0])
        self.assertEqual((200, "1|300\n"), sp.get(port, "/table?course=4"))

    # [SECTION] Reading requests

    def test_refused_request_forms_end_the_connection(self):
        port = self.start()
        smuggled = sp.submission_query(device("smuggler"), 999, 9, DEFAULT_SHARED)
        body = ("GET %s HTTP/1.1\r\nHost: x\r\n\r\n" % smuggled).encode("ascii")
        table = b"GET /table?course=9 HTTP/1.1\r\nHost: x\r\n"
        many_headers = b"".join(b"X-%d: 1\r\n" % i for i in range(200))
        cases = [
            ("a body on a GET", table + b"Content-Length: %d\r\n\r\n" % len(body) + body, 400),
            ("two lengths", table + b"Content-Length: 0\r\nContent-Length: %d\r\n\r\n" % len(body) + body, 400),
            ("two equal lengths", table + b"Content-Length: %d\r\nContent-Length: %d\r\n\r\n" % (len(body), len(body)) + body, 400),
            ("negative length", table + b"Content-Length: -5\r\n\r\n" + body, 400),
            ("length not a number", table + b"Content-Length: abc\r\n\r\n" + body, 400),
            ("length with a sign", table + b"Content-Length: +%d\r\n\r\n" % len(body) + body, 400),
            ("chunked body", table + b"Transfer-Encoding: chunked\r\n\r\n%x\r\n" % len(body) + body + b"\r\n0\r\n\r\n", 400),
            # A coding not implemented here before the final chunked is 501; without chunked last the
            # body's length is unknown (400).
            ("unknown coding, then chunked", table + b"Transfer-Encoding: gzip, chunked\r\n\r\n" + body, 501),
            ("unknown coding on two lines", table + b"Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" + body, 501),
            ("unknown coding alone", table + b"Transfer-Encoding: gzip\r\n\r\n" + body, 400),
            ("chunked, then another", table + b"Transfer-Encoding: chunked, gzip\r\n\r\n" + body, 400),
            ("a coding and a length", table + b"Transfer-Encoding: gzip, chunked\r\nContent-Length: 5\r\n\r\n" + body, 400),
            ("folded header", table + b"X-A: 1\r\n Content-Length: %d\r\n\r\n" % len(body) + body, 400),
            ("space before colon", table + b"Content-Length : %d\r\n\r\n" % len(body) + body, 400),
            ("a POST", b"POST /table?course=9 HTTP/1.1\r\nContent-Length: %d\r\n\r\n" % len(body) + body, 501),
            ("10 MB request line", b"GET /table?course=9&x=" + b"a" * 10**7 + b" HTTP/1.1\r\n\r\n" + body, 414),
            ("10 MB of headers", table + b"X-Big: " + b"b" * 10**7 + b"\r\n\r\n" + body, 431),
            ("too many headers", table + many_headers + b"\r\n" + body, 431),
            ("bytes beyond ASCII", b"GET /table?course=9\xff HTTP/1.1\r\n\r\n" + body, 400),
            ("NUL in the request line", b"GET /table?course=9\x00 HTTP/1.1\r\n\r\n" + body, 400),
            ("other HTTP version", b"GET /table?course=9 HTTP/2.0\r\n\r\n" + body, 505),
            ("not a request line", b"hello\r\n\r\n" + body, 400),
        ]
        for name, request, status in cases:
            with self.subTest(name):
                # One refusal, then the service closes the connection: the body is never answered.
                self.assertEqual([status], sp.statuses(sp.exchange(port, request)))
        self.assertEqual((200, ""), sp.get(port, "/table?course=9"))
        self.assertEqual([], self.stored_rows())
        # Requests one after the other on one connection, and a zero length, are answered in order.
        two = (b"GET /table?course=9 HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n" + body.replace(b"\r\n\r\n", b"\r\nConnection: close\r\n\r\n"))
        self.assertEqual([200, 200], sp.statuses(sp.exchange(port, two)))
        self.assertEqual([(device("smuggler"), 999)], self.stored_rows(9))

    def test_request_forms_as_http_1_1_reads_them(self):
        # RFC 9112's leniencies (empty lines before a request, a higher minor version, opaque bytes in
        # a field value) and its strictness (tokens, the version's form, no bare CR, the methods served).
        port = self.start()
        table = b"GET /table?course=9 HTTP/1.1\r\nHost: x\r\n"
        close = b"Connection: close\r\n\r\n"
        cases = [
            ("empty line first", b"\r\n" + table + close, [200]),
            ("bare LF line first", b"\n" + table + close, [200]),
            ("empty lines between requests", table + b"\r\n\r\n\r\n" + table + close, [200, 200]),
            ("HTTP/1.2", b"GET /table?course=9 HTTP/1.2\r\nHost: x\r\n\r\n" + table + close, [200, 200]),
            ("HTTP/1.9 without Host", b"GET /table?course=9 HTTP/1.9\r\n\r\n", [400]),
            ("HTTP/1.10", b"GET /table?course=9 HTTP/1.10\r\nHost: x\r\n\r\n", [400]),
            ("CR before the line end", b"GET /table?course=9 HTTP/1.1\r\r\nHost: x\r\n\r\n", [400]),
            ("lowercase version", b"GET /table?course=9 http/1.1\r\nHost: x\r\n\r\n", [400]),
            ("HTTP/2.0", b"GET /table?course=9 HTTP/2.0\r\nHost: x\r\n\r\n", [505]),
            ("UTF-8 in a field value", table + "User-Agent: Spieler \u00e4\u00df\r\n".encode("utf-8") + close, [200]),
            ("Latin-1 in a field value", table + b"X-Name: \xe9t\xe9\r\n" + close, [200]),
            ("field name not a token", table + b"X(A): b\r\n" + close, [400]),
            ("field name beyond ASCII", table + b"X-\xc3\xa4: b\r\n" + close, [400]),
            ("empty field name", table + b": b\r\n" + close, [400]),
            ("bare CR in a field value", table + b"X-A: a\rb\r\n" + close, [400]),
            ("bare CR after close", table + b"Connection: close\rx\r\n\r\n" + table + close, [400]),
            ("NUL in a field value", table + b"X-A: a\x00b\r\n" + close, [400]),
            ("method not a token", b"G(T /table?course=9 HTTP/1.1\r\nHost: x\r\n\r\n", [400]),
            ("9000-byte method", b"A" * 9000 + b" /table?course=9 HTTP/1.1\r\nHost: x\r\n\r\n", [501]),
            ("9000 bytes, no token", b"A{" * 4500 + b" /table?course=9 HTTP/1.1\r\nHost: x\r\n\r\n", [400]),
            ("POST with a long target", b"POST /" + b"a" * 9000 + b" HTTP/1.1\r\nHost: x\r\n\r\n", [501]),
            ("request line of 8 KiB", b"GET /" + b"a" * (8192 - 14) + b" HTTP/1.1\r\nHost: x\r\n" + close, [404]),
            ("request line of 8 KiB, LF", b"GET /" + b"a" * (8192 - 14) + b" HTTP/1.1\nHost: x\n" + close, [404]),
            ("request line above 8 KiB", b"GET /" + b"a" * (8192 - 13) + b" HTTP/1.1\r\nHost: x\r\n" + close, [414]),
        ]
        for name, request, statuses in cases:
            with self.subTest(name):
                self.assertEqual(statuses, sp.statuses(sp.exchange(port, request)))

    def test_host_rules_and_absolute_targets(self):
        port = self.start()
        accepted = sp.submission_query(device("proxied"), 321, 8, DEFAULT_SHARED)
        table = "/table?course=9"
        cases = [
            # (target, version, fields, status, body of a 200)
            (table, "1.1", "Host: 127.0.0.1:8642", 200, ""),
            (table, "1.1", "Host: example.org", 200, ""),
            (table, "1.1", "Host: [::1]:80", 200, ""),
            (table, "1.1", "Host:", 200, ""),
            (table, "1.0", "", 200, ""),
            (table, "1.0", "Host: a,b", 200, ""),
            (table, "1.1", "", 400, None),
            (table, "1.1", "Host: x|Host: x", 400, None),
            (table, "1.1", "Host: x|host: y", 400, None),
            (table, "1.0", "Host: x|Host: y", 400, None),
            (table, "1.1", "Host: a b", 400, None),
            (table, "1.1", "Host: user@x", 400, None),
            (table, "1.1", "Host: x:y", 400, None),
            (table, "1.1", "Host: x/table", 400, None),
            (table, "1.1", "Host: [::1", 400, None),
            (table, "1.1", "Host: [not:an:address]", 400, None),
            (table, "1.0", "Host: %zz", 400, None),
            # Absolute-form, as a proxy sends it: its authority stands, the Host line must still be valid.
            ("http://127.0.0.1" + table, "1.1", "Host: 127.0.0.1", 200, ""),
            ("HTTP://127.0.0.1:8642" + table, "1.1", "Host: other", 200, ""),
            ("http://[::1]" + accepted, "1.1", "Host: [::1]", 200, "accepted\n"),
            ("http://127.0.0.1" + table, "1.0", "", 200, ""),
            ("http://127.0.0.1?course=9", "1.1", "Host: x", 404, None),
            ("http://127.0.0.1" + table, "1.1", "", 400, None),
            ("ftp://127.0.0.1" + table, "1.1", "Host: x", 400, None),
            ("http://" + table, "1.1", "Host: x", 400, None),
            ("http://user@127.0.0.1" + table, "1.1", "Host: x", 400, None),
            (table[1:], "1.1", "Host: x", 400, None),
        ]
        for target, version, fields, status, body in cases:
            with self.subTest(target=target, version=version, fields=fields):
                lines = ["GET %s HTTP/%s" % (target, version)] + [f for f in fields.split("|") if f] + ["Connection: close", "", ""]
                got = sp.answers(sp.exchange(port, "\r\n".join(lines).encode("ascii")))
                self.assertEqual([status], [answer[0] for answer in got])
                if body is not None:
                    self.assertEqual(body, got[0][2])
        self.assertEqual([(device("proxied"), 321)], self.stored_rows(8))

    def test_head_is_answered_as_get_without_content(self):
        port = self.start()
        self.assertEqual(200, self.submit(port, device("dev-1"), 40, 9)[0])
        table = "GET /table?course=9 HTTP/1.1\r\nHost: x\r\n\r\n"
        get = sp.answers(sp.exchange(port, (table.replace("\r\n\r\n", "\r\nConnection: close\r\n\r\n")).encode("ascii")))
        self.assertEqual([(200, "1|40\n")], [(status, body) for status, _, body in get])
        # A HEAD pipelined before a GET: its answer is the GET's head without the content, whatever the
        # status, and the GET behind it is answered in turn.
        cases = [
            ("/table?course=9", 200, "1|40\n"),
            ("/table?course=42", 404, None),
            ("/table", 400, None),
            ("/nothing", 404, None),
        ]
        for target, status, text in cases:
            with self.subTest(target):
                request = "HEAD %s HTTP/1.1\r\nHost: x\r\n\r\n" % target + table.replace("\r\n\r\n", "\r\nConnection: close\r\n\r\n")
                got = sp.answers(sp.exchange(port, request.encode("ascii")), ["HEAD"])
                self.assertEqual([status, 200], [answer[0] for answer in got])
                self.assertEqual("", got[0][2])
                if text is not None:
                    self.assertEqual(str(len(text)), got[0][1]["content-length"])
                self.assertEqual("1|40\n", got[1][2])
        # A refused HEAD request ends its connection with a head alone (h11 refuses any byte after it).
        for request, status in [
                (b"HEAD /table?course=9 HTTP/1.1\r\n\r\n", 400),
                (b"HEAD /table?course=9 HTTP/1.1\r\nHost: x\r\nX(A): b\r\n\r\n", 400),
                (b"HEAD /table?course=9&x=" + b"a" * 9000 + b" HTTP/1.1\r\nHost: x\r\n\r\n", 414),
                (b"HEAD /table?course=9 HTTP/3.0\r\nHost: x\r\n\r\n", 505)]:
            with self.subTest(request[:40]):
                self.assertEqual([status], sp.statuses(sp.exchange(port, request), ["HEAD"]))
        # HEAD is safe: a HEAD submission is refused (405) and stores nothing; the connection goes on.
        query = sp.submission_query(device("dev-2"), 30, 9, DEFAULT_SHARED)
        request = "HEAD %s HTTP/1.1\r\nHost: x\r\n\r\n" % query + table.replace("\r\n\r\n", "\r\nConnection: close\r\n\r\n")
        got = sp.answers(sp.exchange(port, request.encode("ascii")), ["HEAD"])
        self.assertEqual([405, 200], [answer[0] for answer in got])
        self.assertEqual("GET", got[0][1]["allow"])
        self.assertEqual("1|40\n", got[1][2])
        self.assertEqual([(9, device("dev-1"), 40)], self.stored_rows())

    def test_connections_persist_as_each_version_asks(self):
        port = self.start()
        table = "GET /table?course=9 %s\r\n%s\r\n"
        cases = [
            # (request version, its fields, the answer's Connection field, the connection stays open)
            ("HTTP/1.1", "Host: x\r\n", None, True),
            ("HTTP/1.1", "Host: x\r\nConnection: keep-alive\r\n", None, True),
            ("HTTP/1.1", "Host: x\r\nConnection: close\r\n", "close", False),
            ("HTTP/1.0", "", "close", False),
            ("HTTP/1.0", "Connection: keep-alive\r\n", "keep-alive", True),
            ("HTTP/1.0", "Host: x\r\nConnection: Keep-Alive\r\n", "keep-alive", True),
            ("HTTP/1.0", "Connection: keep-alive, close\r\n", "close", False),
        ]
        for version, fields, said, stays in cases:
            with self.subTest(version + " " + fields.replace("\r\n", "; ")):
                with socket.create_connection(("127.0.0.1", port), timeout=30) as connection:
                    connection.sendall((table % (version, fields)).encode("ascii"))
                    status, answer_fields, _ = sp.read_answer(connection)
                    self.assertEqual(200, status)
                    self.assertEqual(said, answer_fields.get("connection"))
                    if stays:
                        # The second request is answered at once on the same connection.
                        connection.sendall((table % (version, fields + "Connection: close\r\n")).encode("ascii"))
                        self.assertEqual(200, sp.read_answer(connection)[0])
                    self.assertIsNone(sp.read_answer(connection))

    def test_pipelined_requests_are_answered_in_order(self):
        # Thousands of requests sent at once on one connection, submissions among them, to a client that
        # reads slowly: every one is answered, in order, and nothing goes wrong in the service.
        port = self.start()
        count, every = 3000, 500
        requests, expected = [], []
        for k in range(count):
            if k % every == every - 1:
                query = sp.submission_query(device("piper"), k, 9, DEFAULT_SHARED)
                expected.append("accepted\n")
            else:
                query = "/table?course=9"
                expected.append(None)
            last = "Connection: close\r\n" if k == count - 1 else ""
            requests.append(("GET %s HTTP/1.1\r\nHost: x\r\n%s\r\n" % (query, last)).encode("ascii"))
        connection = socket.socket()
        connection.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        connection.settimeout(60)
        connection.connect(("127.0.0.1", port))
        sender = threading.Thread(target=connection.sendall, args=(b"".join(requests),))
        sender.start()
        try:
            received = sp.read_to_end(connection)
        finally:
            sender.join(60)
            connection.close()
        got = sp.answers(received)
        self.assertEqual([200] * count, [answer[0] for answer in got])
        submissions = [k for k, body in enumerate(expected) if body]
        self.assertEqual(["accepted\n"] * len(submissions), [got[k][2] for k in submissions])
        # Each table answer shows the submissions answered before it.
        for k in (0, every, count - 2):
            stored = sorted((j for j in submissions if j < k), reverse=True)[:10]
            self.assertEqual("".join("%d|%d\n" % (r + 1, v) for r, v in enumerate(stored)), got[k][2])
        log = self.service.stop()
        self.service = None
        self.assertNotIn("Traceback", log)
        self.assertNotIn("ERROR", log)

    def test_access_lines_are_short_and_few_per_connection(self):
        # Pipelined requests of a long unknown path: their lines show a cut path, twenty lines a second
        # at most for the connection, and one line counts the rest.
        port = self.start()
        path = "/" + "x" * 5000
        request = ("GET %s HTTP/1.1\r\nHost: x\r\n\r\n" % path).encode("ascii")
        self.assertEqual([404] * 300, sp.statuses(sp.exchange(port, request * 299 + request.replace(
            b"\r\n\r\n", b"\r\nConnection: close\r\n\r\n"))))
        log = self.service.stop()
        self.service = None
        lines = [line for line in log.splitlines() if " GET /x" in line]
        self.assertLessEqual(len(lines), 2 * highscores.ACCESS_LINES_PER_SECOND)
        self.assertLess(max(len(line) for line in lines), 200)
        unlogged = re.findall(r"127\.0\.0\.1 (\d+) more requests not logged", log)
        self.assertEqual(300, len(lines) + sum(int(n) for n in unlogged))

    # [SECTION] Slow, idle and greedy peers

    def test_slow_clients_neither_hold_the_service_nor_last(self):
        deadline, cap = 4.0, 400
        port = self.start(options=["--request-seconds", str(deadline), "--max-connections", str(cap),
                                   "--max-connections-per-address", str(cap)])
        # A request sent a byte at a time gets a whole-request deadline, not one per read.
        trickle = socket.create_connection(("127.0.0.1", port), timeout=10)
        began, answer = time.monotonic(), b""
        try:
            trickle.sendall(b"GET /table?course=1 HTTP/1.1\r\n")
            while time.monotonic() - began < 3 * deadline:
                trickle.sendall(b"X")
                time.sleep(0.1)
        except (BrokenPipeError, ConnectionResetError):
            pass
        try:
            answer = trickle.recv(4096)
        except (ConnectionResetError, socket.timeout):
            pass
        trickle.close()
        self.assertEqual([408], sp.statuses(answer))
        self.assertLess(time.monotonic() - began, deadline + 2)

        # Connections up to the cap are taken; while each is in the middle of a request, one more is
        # closed at once (the pause lets the service read every first byte: idle ones would make room).
        slow = [socket.create_connection(("127.0.0.1", port), timeout=10) for _ in range(cap)]
        for connection in slow:
            connection.sendall(b"G")
        time.sleep(1.0)
        self.assertEqual(b"", sp.exchange(port, b"GET /table?course=1 HTTP/1.1\r\n\r\n", timeout=2))
        # With a few hundred slow connections open and trickling, others are still answered at once.
        for connection in slow[-40:]:
            connection.close()
        slow = slow[:-40]
        stop = threading.Event()
        feeder = threading.Thread(target=sp.trickle, args=(slow, stop, 0.5))
        feeder.start()
        latencies = []
        try:
            for k in range(40):
                began = time.monotonic()
                self.assertEqual((200, "accepted\n"), self.submit(port, device("dev-%d" % k), k + 1, 1))
                latencies.append(time.monotonic() - began)
        finally:
            stop.set()
            feeder.join()
        latencies.sort()
        print("\nwith %d slow connections: submission median %.1f ms, slowest %.1f ms"
              % (len(slow), 1000 * latencies[len(latencies) // 2], 1000 * latencies[-1]), file=sys.stderr)
        # Held by the slow connections, a submission would wait for their deadline to end them.
        self.assertLess(latencies[-1], deadline)
        # The slow connections end at their deadline (each read waits for its end) and the service serves
        # at full capacity again.
        ended = []
        for connection in slow:
            received = sp.read_to_end(connection)
            ended.append(sp.statuses(received) == [408])
        self.assertEqual([True] * len(slow), ended)
        self.assertEqual(200, sp.get(port, "/table?course=1", timeout=5)[0])
        for connection in slow:
            connection.close()

    def test_a_client_that_never_reads_its_answers_is_dropped(self):
        # The answers pile up unsent: the service stops parsing, then reading, and drops the connection
        # at the request deadline; the client's blocked send ends with it.
        port = self.start(options=["--request-seconds", "2"])
        for k in range(10):
            self.assertEqual(200, self.submit(port, device("reader-%d" % k), k + 1, 9)[0])
        connection = socket.socket()
        connection.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        connection.connect(("127.0.0.1", port))
        ended = threading.Event()

        def send():
            try:
                connection.sendall(b"GET /table?course=9 HTTP/1.1\r\nHost: x\r\n\r\n" * 200000)
            except OSError:
                ended.set()

        sender = threading.Thread(target=send, daemon=True)
        sender.start()
        self.assertTrue(ended.wait(120))
        connection.close()
        self.assertEqual(200, sp.get(port, "/table?course=9")[0])
        log = self.service.stop()
        self.service = None
        self.assertNotIn("Traceback", log)

    def test_a_client_that_hangs_up_is_served_no_further(self):
        # Pipelined reads from clients that close at once: their work ends at the first failed write,
        # with one line for each connection's end, and others are served meanwhile.
        port = self.start()
        requests = b"GET /table?course=9 HTTP/1.1\r\nHost: x\r\n\r\n" * 1500
        for _ in range(20):
            with socket.create_connection(("127.0.0.1", port), timeout=10) as connection:
                connection.sendall(requests)
        self.assertEqual(200, sp.get(port, "/table?course=9", timeout=10)[0])
        log = self.service.stop()
        self.service = None
        self.assertNotIn("socket.send() raised exception", log)
        self.assertLessEqual(log.count("connection lost"), 20)
        self.assertLess(log.count("GET /table 200"), 20 * 1500)

    def test_a_new_client_takes_the_place_of_the_longest_idle_one(self):
        cap = 20
        port = self.start(options=["--max-connections", str(cap)])
        held = []
        for _ in range(cap):
            connection = socket.create_connection(("127.0.0.1", port), timeout=10)
            connection.sendall(b"GET /table?course=9 HTTP/1.1\r\nHost: x\r\n\r\n")
            self.assertEqual(200, sp.read_answer(connection)[0])
            held.append(connection)
        # The next client is served; the connection idle longest is closed to make room, the others stay.
        self.assertEqual(200, sp.get(port, "/table?course=9", timeout=10)[0])
        self.assertEqual(b"", sp.read_to_end(held[0]))
        held[-1].sendall(b"GET /table?course=9 HTTP/1.1\r\nHost: x\r\n\r\n")
        self.assertEqual(200, sp.read_answer(held[-1])[0])
        for connection in held:
            connection.close()

    def test_a_heavy_pipeliner_leaves_others_answered_at_once(self):
        # One connection pipelines tens of thousands of table requests and reads its answers: the
        # service answers a bounded number of them each turn, and a light client's requests between.
        port = self.start()
        count = 60000
        heavy = socket.create_connection(("127.0.0.1", port), timeout=60)
        answered = [0]

        def read():
            while answered[0] < count:
                chunk = heavy.recv(1 << 20)
                if not chunk:
                    break
                answered[0] += chunk.count(b"HTTP/1.1 200 ")

        sender = threading.Thread(target=heavy.sendall, args=(b"GET /table?course=9 HTTP/1.1\r\nHost: x\r\n\r\n" * count,))
        reader = threading.Thread(target=read)
        sender.start()
        reader.start()
        try:
            time.sleep(0.2)
            times = self.light_client(port, 3.0, lambda: answered[0] < count)
            # The heavy client was still being answered all along.
            self.assertLess(answered[0], count)
        finally:
            reader.join(120)
            sender.join(60)
            heavy.close()
        self.assertEqual(count, answered[0])
        self.assertGreaterEqual(len(times), 20)
        self.assertLess(times[-1], self.LIGHT_ANSWER_SECONDS)

    def test_peers_that_never_read_are_bounded_and_dropped(self):
        # Five peers each write about 4 MB of pipelined requests and read nothing. The service stops at
        # the bound of unread answers (its socket's buffer counted) and drops each at the request
        # deadline; meanwhile a light client is answered at once, and the peers cost little CPU time.
        deadline = 4.0
        port = self.start(options=["--request-seconds", str(deadline)])
        requests = b"GET /table?course=9 HTTP/1.1\r\nHost: x\r\n\r\n" * 100000
        peers, ended = [], []

        def send(connection):
            try:
                connection.sendall(requests)
                # Everything went into the kernel's buffers: the peer waits to be dropped.
                end = time.monotonic() + 3 * deadline
                while connection.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 1)[0] == TCP_ESTABLISHED:
                    if time.monotonic() > end:
                        return
                    time.sleep(0.05)
            except OSError:
                pass
            ended.append(time.monotonic())

        cpu_before = cpu_seconds(self.service.proc.pid)
        began = time.monotonic()
        for _ in range(5):
            connection = socket.socket()
            connection.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            connection.connect(("127.0.0.1", port))
            peers.append((connection, threading.Thread(target=send, args=(connection,))))
            peers[-1][1].start()
        try:
            times = self.light_client(port, deadline - 1.0, lambda: True)
        finally:
            for connection, thread in peers:
                thread.join(3 * deadline)
                connection.close()
        cpu = cpu_seconds(self.service.proc.pid) - cpu_before
        last = max(ended) - began if len(ended) == 5 else float("inf")
        print("never-reading peers: dropped after %.1f s, service CPU %.2f s" % (last, cpu), file=sys.stderr)
        self.assertLess(times[-1], self.LIGHT_ANSWER_SECONDS)
        # Each peer's answers pass the bound within a few hundred kilobytes: a few thousand answers in all.
        self.assertLess(cpu, 2.0)
        self.assertLess(last, deadline + 4.0)
        self.assertEqual(200, sp.get(port, "/table?course=9")[0])

    def test_one_address_holds_at_most_its_share_of_the_connections(self):
        # A drip flood from one address: each connection sends a byte of a request line a second. It
        # gets its share of the table and no more; a client from another address is served every time.
        cap, share = 60, 20
        port = self.start(options=["--max-connections", str(cap), "--max-connections-per-address", str(share)])
        flood = [socket.create_connection(("127.0.0.1", port), timeout=5, source_address=("127.0.0.2", 0))
                 for _ in range(cap + 10)]
        stop = threading.Event()
        feeder = threading.Thread(target=sp.trickle, args=(flood, stop, 1.0))
        feeder.start()
        try:
            time.sleep(0.5)
            served = [sp.get(port, "/table?course=9", timeout=5)[0] for _ in range(20)]
            # A second flooding address gets its share too, and still leaves room.
            second = [socket.create_connection(("127.0.0.1", port), timeout=5, source_address=("127.0.0.3", 0))
                      for _ in range(share)]
            for connection in second:
                connection.sendall(b"G")
            time.sleep(0.5)
            served += [sp.get(port, "/table?course=9", timeout=5)[0] for _ in range(5)]
        finally:
            stop.set()
            feeder.join()
        self.assertEqual([200] * 25, served)
        # The flood's connections beyond its share were closed at once.
        self.assertEqual(len(flood) - share, closed_among(flood))
        for connection in flood + second:
            connection.close()

    # [SECTION] Storing under load and faults

    def test_concurrent_submissions_are_all_stored(self):
        port = self.start()
        clients, each = 20, 10
        answers, lock = [], threading.Lock()

        def client(number):
            for k in range(each):
                course = 1 + (number + k) % 3
                value = 1000 * number + k + 1
                status, body = self.submit(port, device("client-%d" % number), value, course)
                with lock:
                    answers.append((status, body, course, value))

        threads = [threading.Thread(target=client, args=(n,)) for n in range(clients)]
        barrier_start = time.monotonic()
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(120)
        self.assertLess(time.monotonic() - barrier_start, 120)
        self.assertEqual(clients * each, len(answers))
        self.assertEqual([], [a for a in answers if a[:2] != (200, "accepted\n")])
        for course in (1, 2, 3):
            best = sorted((a[3] for a in answers if a[2] == course), reverse=True)[:10]
            expected = "".join("%d|%d\n" % (rank + 1, value) for rank, value in enumerate(best))
            self.assertEqual((200, expected), sp.get(port, "/table?course=%d" % course))
        with sqlite3.connect(self.db) as db:
            self.assertEqual(clients * each, db.execute("SELECT COUNT(*) FROM results").fetchone()[0])

    def test_pipelined_submissions_share_commits(self):
        # A connection pipelines submissions: they wait for the writer together, so a few commits store
        # them all, and each is answered in order, once it is stored.
        store = highscores.ScoreStore(self.db)
        groups = []
        add_many = store.add_many
        store.add_many = lambda results, courses=(): (groups.append(len(results)), add_many(results, courses))
        loop = asyncio.new_event_loop()
        writer = highscores.GroupWriter(store, lambda done, failure: loop.call_soon_threadsafe(
            lambda: [completion(failure) for completion in done]))
        service = highscores.HighScoreService(store, writer, DEFAULT_SHARED, highscores.ValueRanges(MAX_SCORE))
        server = highscores.HighScoreServer(service, 100, 10.0)
        server.loop = loop
        listener = loop.run_until_complete(loop.create_server(lambda: highscores.Connection(server), "127.0.0.1", 0))
        port = listener.sockets[0].getsockname()[1]
        count = 300
        requests = b"".join(("GET %s HTTP/1.1\r\nHost: x\r\n%s\r\n" % (
            sp.submission_query(device("piped"), k + 1, 2, DEFAULT_SHARED),
            "Connection: close\r\n" if k == count - 1 else "")).encode("ascii") for k in range(count))
        received = []
        client = threading.Thread(target=lambda: received.append(sp.exchange(port, requests, timeout=30)))
        client.start()
        try:
            while client.is_alive():
                loop.run_until_complete(asyncio.sleep(0.05))
        finally:
            client.join()
            listener.close()
            writer.stop()
            loop.close()
            store.close()
        self.assertEqual([200] * count, sp.statuses(received[0]))
        self.assertEqual(count, sum(groups))
        # Most submissions share their commit with others, however slowly the machine parses them: the
        # number of commits depends on how many requests arrive while one is written.
        self.assertGreaterEqual(sum(size for size in groups if size > 1), count // 2, groups)
        self.assertLess(len(groups), count // 2, groups)
        self.assertEqual(list(range(1, count + 1)), [value for _, value in self.stored_rows(2)])

    def test_kill_during_submissions_loses_none_that_were_answered(self):
        port = self.start(options=["--keep", "100000"])
        answered, lock, stop = [], threading.Lock(), threading.Event()

        def client(number):
            k = 0
            while not stop.is_set():
                k += 1
                value = 8 * k + number
                try:
                    status, _ = self.submit(port, device("client-%d" % number), value, 5, digest=None)
                except OSError:
                    return
                if status == 200:
                    with lock:
                        answered.append(value)

        threads = [threading.Thread(target=client, args=(n,)) for n in range(8)]
        for thread in threads:
            thread.start()
        deadline = time.monotonic() + 30
        while len(answered) < 100 and time.monotonic() < deadline:
            time.sleep(0.01)
        self.service.kill()
        stop.set()
        for thread in threads:
            thread.join(30)
        self.assertGreaterEqual(len(answered), 100)
        self.service = None
        with sqlite3.connect(self.db) as db:
            stored = set(row[0] for row in db.execute("SELECT value FROM results WHERE course = 5"))
        self.assertEqual([], [value for value in answered if value not in stored])
        # The service starts again on the same file and answers from it.
        port = self.start()
        status, body = sp.get(port, "/table?course=5")
        self.assertEqual(200, status)
        self.assertEqual(10, len(body.splitlines()))
        self.assertEqual(sorted(stored, reverse=True)[0], int(body.splitlines()[0].split("|")[1]))

    def test_a_failed_write_is_logged_with_its_cause(self):
        # A file size limit stands for a full disk: a commit's write to the log fails and SQLite rolls the
        # transaction back itself. The submission is answered 500 and logged with the write's own error.
        def limit_file_size():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (256 * 1024, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
        self.service = sp.start_service(self.db, preexec_fn=limit_file_size)
        statuses = []
        for k in range(1000):
            statuses.append(self.submit(self.service.port, device("small"), k + 1, 1)[0])
            if statuses[-1] != 200:
                break
        self.assertEqual(500, statuses[-1])
        log = self.service.stop()
        self.service = None
        self.assertRegex(log, r"storage failed: (disk I/O error|database or disk is full)\n")
        self.assertNotIn("cannot rollback", log)

    def test_the_write_ahead_log_stays_small(self):
        port = self.start()
        wal = self.db + "-wal"
        largest = 0
        for k in range(200):
            self.assertEqual(200, self.submit(port, device("one-by-one"), k + 1, 1 + k % 10)[0])
            largest = max(largest, os.path.getsize(wal) if os.path.exists(wal) else 0)
        # Each one-row commit adds four pages: without checkpoints that keep pace it would pass 3 MB.
        self.assertLessEqual(largest, (highscores.WAL_CHECKPOINT_PAGES + 8) * (4096 + 24))

    def test_storing_resumes_once_the_disk_has_room(self):
        # A file size limit stands for a full disk. A log as large as the limit allows, left by a
        # process that ended without a checkpoint, is emptied when the service starts.
        with sqlite3.connect(self.db) as db:
            db.execute("CREATE TABLE results (id INTEGER PRIMARY KEY AUTOINCREMENT, course INTEGER NOT NULL,"
                       " device TEXT NOT NULL, value INTEGER NOT NULL)")
        filler = ("import os, sqlite3\n"
                  "db = sqlite3.connect(%r, isolation_level=None)\n"
                  "db.execute('PRAGMA journal_mode=WAL'); db.execute('PRAGMA wal_autocheckpoint=0')\n"
                  "for k in range(20):\n"
                  "    db.execute('INSERT INTO results (course, device, value) VALUES (2, ?, ?)', ('old', k + 1))\n"
                  "os._exit(0)\n") % self.db
        subprocess.run([sys.executable, "-c", filler], check=True)
        limit = 96 * 1024
        self.assertGreater(os.path.getsize(self.db + "-wal"), limit)

        def limit_file_size():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
        self.service = sp.start_service(self.db, preexec_fn=limit_file_size)
        port = self.service.port
        self.assertEqual((200, "accepted\n"), self.submit(port, device("after-start"), 500, 2))
        # The log fills to the limit: that submission fails, the log is emptied, and the next is stored.
        statuses = []
        for k in range(60):
            statuses.append(self.submit(port, device("full"), k + 1, 3)[0])
            if statuses[-1] == 500:
                break
        self.assertEqual(500, statuses[-1])
        self.assertEqual((200, "accepted\n"), self.submit(port, device("full"), 1000, 3))
        self.assertEqual("1|1000\n", sp.get(port, "/table?course=3")[1][:7])
        self.assertEqual((200, "1|500\n2|20\n3|19\n4|18\n5|17\n6|16\n7|15\n8|14\n9|13\n10|12\n"),
                         sp.get(port, "/table?course=2"))

    def test_the_writer_outlives_an_unexpected_error(self):
        # An error of another kind than SQLite's (a value too large for SQLite's integers) fails its
        # group with its cause logged; the writer goes on with the next group.
        store = highscores.ScoreStore(self.db)
        writer = highscores.GroupWriter(store)
        try:
            outcomes = []
            done = threading.Event()
            with self.assertLogs("highscores", "ERROR") as logged:
                writer.submit(1, device("big"), 2**70, lambda failure: outcomes.append(failure))
                writer.submit(1, device("fine"), 70, lambda failure: (outcomes.append(failure), done.set()))
                self.assertTrue(done.wait(30))
            self.assertIsInstance(outcomes[0], OverflowError)
            self.assertIn("storage failed: OverflowError", logged.output[0])
            # The second was stored in a group of its own, or failed with the first one's group.
            later = threading.Event()
            writer.submit(1, device("later"), 60, lambda failure: (outcomes.append(failure), later.set()))
            self.assertTrue(later.wait(30))
            self.assertIsNone(outcomes[-1])
            self.assertIn(60, store.top(1))
        finally:
            writer.stop()
            store.close()

    def test_a_submission_the_writer_cannot_store_in_time_is_answered(self):
        # Another process holds the write lock longer than the request deadline: the submission is
        # answered 500 at its deadline, not when the lock wait ends, and the service stores again after.
        port = self.start(options=["--request-seconds", "1"])
        locker = sqlite3.connect(self.db, isolation_level=None)
        locker.execute("BEGIN IMMEDIATE")
        began = time.monotonic()
        try:
            status, _ = self.submit(port, device("locked-out"), 5, 1)
            waited = time.monotonic() - began
        finally:
            locker.execute("ROLLBACK")
            locker.close()
        self.assertEqual(500, status)
        # SQLite's own lock wait is five seconds.
        self.assertLess(waited, 4.5)
        self.assertEqual((200, "accepted\n"), self.submit(port, device("after"), 6, 1))
        log = self.service.stop()
        self.service = None
        self.assertIn("storage failed: no commit within 1 s", log)
        self.assertNotIn("Traceback", log)


    def light_client(self, port, seconds, busy, source="127.0.0.1"):
        """The answer times of a client that sends a table request every 20 ms for the given seconds on
        a connection of its own, while busy() holds; its slowest and median time, and the count."""
        times = []
        connection = socket.create_connection(("127.0.0.1", port), timeout=30, source_address=(source, 0))
        with connection:
            end = time.monotonic() + seconds
            while time.monotonic() < end and busy():
                began = time.monotonic()
                connection.sendall(b"GET /table?course=9 HTTP/1.1\r\nHost: x\r\n\r\n")
                self.assertEqual(200, sp.read_answer(connection)[0])
                times.append(time.monotonic() - began)
                time.sleep(0.02)
        times.sort()
        print("\nlight client: %d answers, median %.1f ms, slowest %.1f ms"
              % (len(times), 1000 * times[len(times) // 2], 1000 * times[-1]), file=sys.stderr)
        return times

    # A light client's every answer comes within this many seconds (100 ms on an idle machine; a loaded
    # two-core machine may hold one turn of the test's own threads longer).
    LIGHT_ANSWER_SECONDS = 0.25

    def test_a_database_file_it_cannot_use_is_left_alone(self):
        # A file that is no database, a damaged one and one the service may not write: one line that says
        # what is wrong with the file, exit status 1, and the file as it was.
        good = os.path.join(self.folder, "good.sqlite")
        with sqlite3.connect(good) as db:
            db.execute("CREATE TABLE results (id INTEGER PRIMARY KEY AUTOINCREMENT, course INTEGER NOT NULL,"
                       " device TEXT NOT NULL, value INTEGER NOT NULL)")
            db.executemany("INSERT INTO results (course, device, value) VALUES (1, 'd', ?)", [(k,) for k in range(500)])
        with open(good, "rb") as source:
            whole = source.read()
        damaged = bytearray(whole)
        damaged[4096:8192] = b"\xa5" * 4096
        os.chmod(self.folder, 0o755)
        cases = [
            ("not a database", b"these are not the tables\n" * 100, None, "file is not a database"),
            ("damaged", bytes(damaged), None, "malformed"),
            ("read-only", whole, 0o444, "readonly"),
        ]
        for name, content, mode, cause in cases:
            with self.subTest(name):
                path = os.path.join(self.folder, name.replace(" ", "-") + ".sqlite")
                with open(path, "wb") as out:
                    out.write(content)
                os.chmod(path, mode or 0o666)
                python, as_other_user = sys.executable, None
                if mode is not None and os.geteuid() == 0:
                    # The superuser writes any file: the service runs as another user for this case, with
                    # the system's interpreter (that user may not reach another).
                    python = "/usr/bin/python3"

                    def as_other_user():
                        os.setgid(65534)
                        os.setuid(65534)
                run = subprocess.run([python, sp.SERVICE, "--port", "0", "--db", path],
                                     capture_output=True, text=True, timeout=60, preexec_fn=as_other_user)
                self.assertEqual(1, run.returncode, run.stderr)
                self.assertEqual("", run.stdout)
                self.assertEqual(1, len(run.stderr.splitlines()), run.stderr)
                self.assertIn(path, run.stderr)
                self.assertIn(cause, run.stderr)
                with open(path, "rb") as stored:
                    self.assertEqual(content, stored.read())


# [SECTION] Connection and process probes

def closed_among(connections, wait=0.5):
    """How many of the connections, none of which has received anything, the peer has closed or reset
    within wait seconds (all waited for together)."""
    closed = 0
    with selectors.DefaultSelector() as selector:
        for connection in connections:
            selector.register(connection, selectors.EVENT_READ)
        deadline = time.monotonic() + wait
        while selector.get_map() and time.monotonic() < deadline:
            for key, _ in selector.select(max(0.0, deadline - time.monotonic())):
                selector.unregister(key.fileobj)
                try:
                    closed += key.fileobj.recv(1) == b""
                except ConnectionResetError:
                    closed += 1
    return closed


# The first byte of TCP_INFO: the connection's state.
TCP_ESTABLISHED = 1


def cpu_seconds(pid):
    """User and system CPU time of a process so far, all its threads."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


if __name__ == "__main__":
    unittest.main()
