"""The high-score service as a separate process on loopback: the answers to good and bad requests, the
table text, the shared text setting, what it logs, and submissions under load and across a kill -9."""

import os
import re
import shutil
import sqlite3
import tempfile
import threading
import time
import unittest

import service_process as sp

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(sp.HERE)))


def game_text(name):
    with open(os.path.join(ROOT, "game", "flow", "GameTexts.cs"), encoding="utf-8") as source:
        match = re.search(r'const string %s = "([^"]*)";' % name, source.read())
    return match.group(1)


DEFAULT_SHARED = game_text("HighScoreSharedText")


class ServiceTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="highscores-")
        self.db = os.path.join(self.folder, "scores.sqlite")
        self.service = None

    def tearDown(self):
        if self.service is not None:
            self.service.stop()
        shutil.rmtree(self.folder)

    def start(self, shared_text=None):
        self.service = sp.start_service(self.db, shared_text)
        return self.service.port

    def submit(self, port, device, score, course, shared=DEFAULT_SHARED, digest=None):
        return sp.get(port, sp.submission_query(device, score, course, shared, digest))

    def test_answers_by_request(self):
        # Without the setting the service checks with the game's default shared text.
        port = self.start()
        good = sp.submission_query("dev-1", 10, 3, DEFAULT_SHARED)
        digest = good.rsplit("=", 1)[1]
        cases = [
            ("good submission", good, 200, "accepted\n"),
            ("time table", sp.submission_query("dev-1", 999000, 103, DEFAULT_SHARED), 200, "accepted\n"),
            ("UTF-8 device", sp.submission_query("Spieler \u00e4\u00df \u2603", 5, 3, DEFAULT_SHARED), 200, "accepted\n"),
            ("unknown path", "/nothing", 404, None),
            ("no query", "/submit", 400, None),
            ("missing digest", "/submit?device=d&score=1&course=3", 400, None),
            ("repeated score", good + "&score=11", 400, None),
            ("extra parameter", good + "&x=1", 400, None),
            ("score not decimal", "/submit?device=d&score=1e3&course=3&digest=" + digest, 400, None),
            ("score with plus", "/submit?device=d&score=%2B10&course=3&digest=" + digest, 400, None),
            ("score leading zero", "/submit?device=d&score=010&course=3&digest=" + digest, 400, None),
            ("score zero", sp.submission_query("d", 0, 3, DEFAULT_SHARED), 400, None),
            ("score negative", sp.submission_query("d", -5, 3, DEFAULT_SHARED), 400, None),
            ("score above 32 bits", sp.submission_query("d", 2**31, 3, DEFAULT_SHARED), 400, None),
            ("empty device", sp.submission_query("", 10, 3, DEFAULT_SHARED), 400, None),
            ("device too long", sp.submission_query("d" * 300, 10, 3, DEFAULT_SHARED), 400, None),
            ("bad UTF-8", "/submit?device=%FF&score=10&course=3&digest=" + digest, 400, None),
            ("uppercase digest", sp.submission_query("d", 10, 3, DEFAULT_SHARED, digest.upper()), 400, None),
            ("short digest", sp.submission_query("d", 10, 3, DEFAULT_SHARED, digest[:31]), 400, None),
            ("wrong digest", sp.submission_query("dev-2", 10, 3, DEFAULT_SHARED, digest), 403, None),
            ("other shared text", sp.submission_query("dev-1", 10, 3, "not the shared text"), 403, None),
            ("unknown course", sp.submission_query("dev-1", 10, 11, DEFAULT_SHARED), 404, None),
            ("course 0", sp.submission_query("dev-1", 10, 0, DEFAULT_SHARED), 404, None),
            ("course 100", sp.submission_query("dev-1", 10, 100, DEFAULT_SHARED), 404, None),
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
        # Only the three accepted submissions were stored.
        self.assertEqual((200, "1|10\n2|5\n"), sp.get(port, "/table?course=3"))
        self.assertEqual((200, "1|999000\n"), sp.get(port, "/table?course=103"))

    def test_table_keeps_the_ten_best_in_order(self):
        port = self.start()
        self.assertEqual((200, ""), sp.get(port, "/table?course=1"))
        values = [50, 700, 300, 700, 20, 900, 10, 300, 400, 600, 800, 5, 100]
        for i, value in enumerate(values):
            self.assertEqual(200, self.submit(port, "dev-%d" % i, value, 1)[0])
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
        query = sp.submission_query("dev-1", 77, 4, secret)
        digest = query.rsplit("=", 1)[1]
        self.assertEqual(200, sp.get(port, query)[0])
        self.assertEqual(403, self.submit(port, "dev-1", 78, 4)[0])
        self.assertEqual(403, self.submit(port, "dev-1", 79, 4, shared=secret + "x")[0])
        # A malformed request line goes to the error log.
        self.assertEqual(400, sp.get(port, "/submit?device=" + secret + "&score=x&course=4&digest=" + digest)[0])
        self.assertEqual((200, "1|77\n"), sp.get(port, "/table?course=4"))
        log = self.service.stop()
        self.service = None
        self.assertIn("/submit", log)
        for hidden in (secret, digest, "dev-1"):
            self.assertNotIn(hidden, log)

    def test_concurrent_submissions_are_all_stored(self):
        port = self.start()
        clients, each = 20, 10
        answers, lock = [], threading.Lock()

        def client(number):
            for k in range(each):
                course = 1 + (number + k) % 3
                value = 1000 * number + k + 1
                status, body = self.submit(port, "client-%d" % number, value, course)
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

    def test_kill_during_submissions_loses_none_that_were_answered(self):
        port = self.start()
        answered, lock, stop = [], threading.Lock(), threading.Event()

        def client(number):
            k = 0
            while not stop.is_set():
                k += 1
                value = 100000 * (number + 1) + k
                try:
                    status, _ = self.submit(port, "client-%d" % number, value, 5, digest=None)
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


if __name__ == "__main__":
    unittest.main()
