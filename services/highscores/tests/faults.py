#!/usr/bin/env python3
"""A stand-in for the high-score service that answers every request badly, for the client's tests.

  --mode slow         waits --delay seconds, then answers like the service would accept it
  --mode error        answers 500
  --mode cut          reads the request and closes the connection without an answer
  --mode garbage      answers 200 with bytes that are neither an acknowledgment nor a table
  --mode oversize     answers 200 with --size bytes (default more than 64 KiB) of well-formed table lines,
                      written as fast as the client reads them
  --mode trickle      answers 200 with a well-formed body announced whole, sent one byte every --delay
                      seconds
  --mode short        announces 100 bytes more than the well-formed body it sends, then closes
  --mode lengths      answers 200 with a well-formed body and two Content-Length fields: its length, then 2
  --mode status       answers --status with a short text
  --mode redirect     answers 302 to the same request at the service of --upstream
  --mode loop         answers 302 to the same request here, again and again
  --mode stored-cut   passes the request to the service of --upstream, then closes the connection
                      without its answer: the service has stored the result, the client never hears so

It prints "listening on HOST:PORT" once it listens and logs one line per request to standard error, and to
the file of --log when given (for oversize answers also the bytes written before the client left).
"""

import argparse
import http.client
import http.server
import os
import sys
import time

MODES = ("slow", "error", "cut", "garbage", "oversize", "trickle", "short", "lengths", "status", "redirect",
         "loop", "stored-cut")
TABLE_LINE = b"1|123456\n"


def garbage_body():
    # Invalid UTF-8, NULs, separators in the wrong places and a line with three fields.
    return b"\xff\xfe\x00garbage|\n|||\n\x80\x81\n1|2|3\n" + os.urandom(64)


def plausible_body(path):
    """What the service would answer to a good request of the path."""
    return b"accepted\n" if path.startswith("/submit") else TABLE_LINE


class FaultHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        mode = self.server.mode
        self.note("%s %s" % (mode, self.path.partition("?")[0]))
        if mode == "cut":
            self.cut()
        elif mode == "slow":
            time.sleep(self.server.delay)
            self.answer(200, b"accepted\n")
        elif mode == "error":
            self.answer(500, b"internal error\n")
        elif mode == "garbage":
            self.answer(200, garbage_body())
        elif mode == "oversize":
            self.stream(self.server.size)
        elif mode == "trickle":
            self.answer(200, plausible_body(self.path), byte_delay=self.server.delay)
        elif mode == "short":
            self.answer(200, plausible_body(self.path), announced_extra=100)
            self.cut()
        elif mode == "lengths":
            self.answer(200, plausible_body(self.path), headers={"Content-Length": "2"})
        elif mode == "status":
            self.answer(self.server.status, b"refused\n")
        elif mode in ("redirect", "loop"):
            port = self.server.upstream if mode == "redirect" else self.server.server_address[1]
            self.answer(302, b"moved\n", headers={"Location": "http://127.0.0.1:%d%s" % (port, self.path)})
        else:
            upstream = http.client.HTTPConnection("127.0.0.1", self.server.upstream, timeout=30)
            upstream.request("GET", self.path)
            stored = upstream.getresponse()
            self.note("stored-cut: the service answered %d" % stored.status)
            upstream.close()
            self.cut()

    def cut(self):
        self.close_connection = True
        self.connection.close()

    def note(self, line):
        sys.stderr.write("faults: %s\n" % line)
        if self.server.log:
            with open(self.server.log, "a", encoding="utf-8") as log:
                log.write(line + "\n")

    def answer(self, status, body, headers=None, byte_delay=0.0, announced_extra=0):
        try:
            self.send_response(status)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body) + announced_extra))
            for name, value in (headers or {}).items():
                self.send_header(name, value)
            self.end_headers()
            if not byte_delay:
                self.wfile.write(body)
                return
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(byte_delay)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def stream(self, size):
        """At least size bytes of whole table lines in blocks, announced whole; notes how many were written
        when the client stopped reading or all were."""
        written, block = 0, TABLE_LINE * (65536 // len(TABLE_LINE))
        size = -(-size // len(TABLE_LINE)) * len(TABLE_LINE)
        try:
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            while written < size:
                part = block[:size - written]
                self.wfile.write(part)
                written += len(part)
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.note("oversize: %d of %d bytes written" % (written, size))

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--mode", choices=MODES, required=True)
    parser.add_argument("--delay", type=float, default=30.0, help="seconds a slow answer waits; between trickled bytes")
    parser.add_argument("--size", type=int, default=64 * 1024 + 2 * len(TABLE_LINE), help="bytes of an oversize answer")
    parser.add_argument("--status", type=int, default=400, help="the status of --mode status")
    parser.add_argument("--upstream", type=int, default=0, help="the service's port for redirect and stored-cut")
    parser.add_argument("--log", help="a file that gets the log lines too")
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), FaultHandler)
    server.daemon_threads = True
    for name in ("mode", "delay", "size", "status", "upstream", "log"):
        setattr(server, name, getattr(args, name))
    print("listening on 127.0.0.1:%d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
