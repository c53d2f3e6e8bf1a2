#!/usr/bin/env python3
"""A stand-in for the high-score service that answers every request badly, for the client's tests.

  --mode slow      waits --delay seconds, then answers like the service would accept it
  --mode error     answers 500
  --mode cut       reads the request and closes the connection without an answer
  --mode garbage   answers 200 with bytes that are neither an acknowledgment nor a table
  --mode oversize  answers 200 with a body of more than 64 KiB of well-formed table lines

It prints "listening on HOST:PORT" once it listens and logs one line per request to standard error.
"""

import argparse
import http.server
import os
import sys
import time

MODES = ("slow", "error", "cut", "garbage", "oversize")


def garbage_body():
    # Invalid UTF-8, NULs, separators in the wrong places and a line with three fields.
    return b"\xff\xfe\x00garbage|\n|||\n\x80\x81\n1|2|3\n" + os.urandom(64)


def oversize_body():
    line = b"1|123456\n"
    return line * (64 * 1024 // len(line) + 2)


class FaultHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        mode = self.server.mode
        sys.stderr.write("faults: %s %s\n" % (mode, self.path.partition("?")[0]))
        if mode == "cut":
            self.close_connection = True
            self.connection.close()
            return
        if mode == "slow":
            time.sleep(self.server.delay)
            self.answer(200, b"accepted\n")
        elif mode == "error":
            self.answer(500, b"internal error\n")
        elif mode == "garbage":
            self.answer(200, garbage_body())
        else:
            self.answer(200, oversize_body())

    def answer(self, status, body):
        try:
            self.send_response(status)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--mode", choices=MODES, required=True)
    parser.add_argument("--delay", type=float, default=30.0, help="seconds a slow answer waits")
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), FaultHandler)
    server.daemon_threads = True
    server.mode = args.mode
    server.delay = args.delay
    print("listening on 127.0.0.1:%d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
