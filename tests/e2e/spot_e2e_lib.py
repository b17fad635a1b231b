"""Helpers of the spot server's end-to-end tests: the driver process, clients, waiting with a
deadline (never a fixed sleep), and free loopback ports."""

import os
import queue
import socket
import subprocess
import sys
import threading
import time

DEADLINE = float(os.environ.get("SONAVISTA_E2E_DEADLINE", "30"))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Driver:
    """spot_service_driver as a child process; its output lines are kept as they come."""

    def __init__(self, program, *args):
        self.process = subprocess.Popen([program, *args], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait_for(self, text, what=None, deadline=DEADLINE):
        """The first output line since the last wait that holds `text`."""
        end = time.monotonic() + deadline
        while time.monotonic() < end:
            try:
                line = self.lines.get(timeout=0.2)
            except queue.Empty:
                continue
            self.seen.append(line)
            if text in line:
                return line
        sys.exit(f"gave up waiting for the driver to print {what or text!r}; it printed:\n"
                 + "\n".join(self.seen[-20:]))

    def stop(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            self.process.kill()
            sys.exit("the driver did not end when its input did")


class Client:
    """A telnet client as a logger is: it reads all the time, on a thread of its own, and keeps
    what came. A sleeping client (reads=False) never reads at all."""

    def __init__(self, port, reads=True, receive_buffer=None):
        self.socket = socket.socket()
        if receive_buffer:
            self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        self.socket.connect(("127.0.0.1", port))
        self.text = b""
        self.closed = False
        self.changed = threading.Condition()
        if reads:
            threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            try:
                chunk = self.socket.recv(65536)
            except OSError:
                chunk = b""
            with self.changed:
                self.text += chunk
                self.closed = not chunk
                self.changed.notify_all()
            if not chunk:
                return

    def send(self, data):
        self.socket.sendall(data if isinstance(data, bytes) else data.encode())

    def _wait(self, done, what):
        with self.changed:
            if not self.changed.wait_for(done, timeout=DEADLINE):
                sys.exit(f"gave up waiting for {what}; the client got:\n"
                         + self.text.decode(errors="replace")[-2000:])

    def wait_for(self, text, what=None):
        """Waits until `text` has arrived; returns everything up to its end and forgets that."""
        wanted = text.encode()
        self._wait(lambda: wanted in self.text or self.closed, repr(what or text))
        with self.changed:
            if wanted not in self.text:
                sys.exit(f"the server closed the connection before {what or text!r}; got:\n"
                         + self.text.decode(errors="replace")[-2000:])
            cut = self.text.index(wanted) + len(wanted)
            got, self.text = self.text[:cut].decode(errors="replace"), self.text[cut:]
        return got

    def wait_closed(self, what):
        """Waits until the server closes the connection; returns what came before."""
        self._wait(lambda: self.closed, "the server to close " + what)
        return self.text.decode(errors="replace")

    def login(self, call="G4XYZ"):
        self.wait_for("Please enter your callsign:")
        self.send(call + "\r\n")
        return self.wait_for(f"{call} de DL1ABC-# >", "the prompt")

    def close(self):
        self.socket.shutdown(socket.SHUT_RDWR)
        self.socket.close()


def check(condition, message):
    if not condition:
        sys.exit("FAIL: " + message)
