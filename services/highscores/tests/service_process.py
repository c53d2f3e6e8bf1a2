"""Starts a program of the service's folder (the service or the fault harness) on an ephemeral loopback
port and stops it; signs submissions the way the game does."""

import hashlib
import http.client
import os
import re
import socket
import subprocess
import sys
import threading
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
SERVICE = os.path.join(os.path.dirname(HERE), "highscores.py")
FAULTS = os.path.join(HERE, "faults.py")


class Process:
    def __init__(self, args, env=None, preexec_fn=None):
        environment = dict(os.environ)
        environment.pop("KRELO_HIGHSCORES_SHARED_TEXT", None)
        environment.update(env or {})
        self.proc = subprocess.Popen([sys.executable] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     env=environment, text=True, preexec_fn=preexec_fn)
        # The log is read as it comes: a full pipe would stall the server's logging, and every request.
        self._log = []
        self._reader = threading.Thread(target=lambda: self._log.extend(self.proc.stderr), daemon=True)
        self._reader.start()
        line = self.proc.stdout.readline()
        if not line.startswith("listening on "):
            self.proc.kill()
            raise RuntimeError("the server did not start: " + line + self.stop())
        self.port = int(line.rsplit(":", 1)[1])

    def stop(self):
        """Stops the server (SIGTERM) and returns what it logged."""
        if self.proc.poll() is None:
            self.proc.terminate()
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        return self._finish()

    def kill(self):
        """SIGKILL: the server gets no chance to finish anything."""
        self.proc.kill()
        self.proc.wait()
        self._finish()

    def _finish(self):
        self._reader.join(20)
        self.proc.stdout.close()
        self.proc.stderr.close()
        return "".join(self._log)


def start_service(db, shared_text=None, options=(), preexec_fn=None):
    env = {} if shared_text is None else {"KRELO_HIGHSCORES_SHARED_TEXT": shared_text}
    return Process([SERVICE, "--port", "0", "--db", db] + list(options), env, preexec_fn)


def submission_query(device, score, course, shared_text, digest=None):
    if digest is None:
        digest = hashlib.md5((device + str(score) + str(course) + shared_text).encode("utf-8")).hexdigest()
    return "/submit?" + urllib.parse.urlencode({"device": device, "score": score, "course": course, "digest": digest})


def get(port, path, timeout=30):
    """(status, body text) of one GET on its own connection."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        connection.request("GET", path)
        response = connection.getresponse()
        return response.status, response.read().decode("utf-8")
    finally:
        connection.close()


def exchange(port, data, timeout=10):
    """Everything the server sends back to the raw bytes of one connection, until it closes the connection
    or timeout seconds pass without a byte."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as connection:
        connection.sendall(data)
        return read_to_end(connection)


def read_to_end(connection):
    """What a connection receives until it ends, is reset or stays silent for its timeout."""
    received = b""
    try:
        while True:
            chunk = connection.recv(65536)
            if not chunk:
                break
            received += chunk
    except (socket.timeout, ConnectionResetError):
        pass
    return received


def answers(data):
    """The answers in the bytes a connection received, in order: (status, {lowercase field: value}, body);
    a cut last answer is left out."""
    found, at = [], 0
    while True:
        end = data.find(b"\r\n\r\n", at)
        if end < 0:
            return found
        lines = data[at:end].decode("ascii").split("\r\n")
        fields = dict((name.strip().lower(), value.strip()) for name, _, value in (line.partition(":") for line in lines[1:]))
        size = int(fields.get("content-length", "0"))
        if len(data) < end + 4 + size:
            return found
        found.append((int(lines[0].split(" ")[1]), fields, data[end + 4:end + 4 + size].decode("utf-8")))
        at = end + 4 + size


def read_answer(connection):
    """The next answer on a connection: (status, fields, body); None when the connection ends first."""
    data = b""
    while True:
        got = answers(data)
        if got:
            return got[0]
        chunk = connection.recv(65536)
        if not chunk:
            return None
        data += chunk


def statuses(answer):
    """The status codes of the answers in the bytes a connection received, in order."""
    return [int(status) for status in re.findall(rb"HTTP/1\.[01] (\d{3}) ", answer)]


def trickle(connections, stop, interval):
    """Sends one more byte of a request line on each connection every interval seconds until stop is set:
    slow clients that never finish a request."""
    while not stop.is_set():
        for connection in connections:
            try:
                connection.sendall(b"E")
            except OSError:
                pass
        stop.wait(interval)
