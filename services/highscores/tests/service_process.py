"""Starts a program of the service's folder (the service or the fault harness) on an ephemeral loopback
port and stops it; signs submissions the way the game does; reads every answer with a strict HTTP/1.1
client parser (h11), so an answer that breaks the protocol fails the test that gets it."""

import hashlib
import os
import socket
import subprocess
import sys
import threading
import urllib.parse

try:
    import h11
except ImportError:
    # Debian's python3-h11 (scripts/install-deps), for an interpreter of its own that does not look there.
    sys.path.append("/usr/lib/python3/dist-packages")
    import h11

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


def get(port, path, timeout=30, method="GET"):
    """(status, body text) of one request on its own connection, sent and read by h11."""
    client = h11.Connection(h11.CLIENT)
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as connection:
        connection.sendall(client.send(h11.Request(method=method, target=path, headers=[
            ("Host", "127.0.0.1:%d" % port), ("Connection", "close")])) + client.send(h11.EndOfMessage()))
        status, body = None, b""
        while True:
            event = client.next_event()
            if event is h11.NEED_DATA:
                client.receive_data(connection.recv(65536))
            elif isinstance(event, h11.Response):
                status = event.status_code
            elif isinstance(event, h11.Data):
                body += event.data
            elif isinstance(event, h11.EndOfMessage):
                return status, body.decode("utf-8")
            else:
                raise h11.RemoteProtocolError("unexpected %r" % event)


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


def answers(data, methods=()):
    """The answers in the bytes a connection received, in order: (status, {lowercase field: value}, body),
    each read by h11 as the answer to a request of the given method (GET beyond the list); a cut last
    answer is left out. An answer that breaks the protocol, or bytes after an answer that ends the
    connection, raise h11.RemoteProtocolError."""
    client = h11.Connection(h11.CLIENT)
    if data:
        # (No data would tell h11 that the connection ended.)
        client.receive_data(bytes(data))
    found = []
    while True:
        method = methods[len(found)] if len(found) < len(methods) else "GET"
        client.send(h11.Request(method=method, target="/", headers=[("Host", "x")]))
        client.send(h11.EndOfMessage())
        status, fields, body = None, {}, b""
        while True:
            event = client.next_event()
            if event is h11.NEED_DATA:
                return found
            if isinstance(event, h11.Response):
                status = event.status_code
                fields = dict((name.decode("ascii"), value.decode("latin-1")) for name, value in event.headers)
            elif isinstance(event, h11.Data):
                body += event.data
            elif isinstance(event, h11.EndOfMessage):
                break
            else:
                raise h11.RemoteProtocolError("unexpected %r" % event)
        found.append((status, fields, body.decode("utf-8")))
        if client.their_state is not h11.DONE:
            # The answer ended the connection: nothing may follow it.
            if client.next_event() is not h11.NEED_DATA:
                raise h11.RemoteProtocolError("bytes after the last answer")
            return found
        client.start_next_cycle()


def read_answer(connection, method="GET"):
    """The next answer on a connection: (status, fields, body); None when the connection ends first."""
    data = b""
    while True:
        got = answers(data, [method])
        if got:
            return got[0]
        chunk = connection.recv(65536)
        if not chunk:
            return None
        data += chunk


def statuses(answer, methods=()):
    """The status codes of the answers in the bytes a connection received, in order (see answers)."""
    return [status for status, _, _ in answers(answer, methods)]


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
