"""Starts nestara-server for a test, on free ports over a fresh SQLite database, and talks to it
as the application does. Shared by the browser tests: import it and call start_service()."""

import json
import re
import subprocess
import tempfile
import time
import urllib.error
import urllib.request
from dataclasses import dataclass, field
from pathlib import Path

START_TIMEOUT = 20


@dataclass
class Service:
    process: subprocess.Popen
    api_base: str          # http://127.0.0.1:PORT/api/v1
    console_base: str      # http://127.0.0.1:PORT (empty without the console)
    database: Path
    binary: str
    _folder: tempfile.TemporaryDirectory = field(repr=False, default=None)

    def call(self, method, path, token=None, body=None):
        """One API request; returns (status, decoded JSON body or None)."""
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.api_base + path, data=data, method=method)
        if data is not None:
            request.add_header("Content-Type", "application/json")
        if token:
            request.add_header("Authorization", "Bearer " + token)
        try:
            with urllib.request.urlopen(request, timeout=10) as reply:
                raw, status = reply.read(), reply.status
        except urllib.error.HTTPError as error:
            raw, status = error.read(), error.code
        return status, (json.loads(raw) if raw else None)

    def sign_in(self, phone):
        """A family's token (the service runs with --sign-in-code off)."""
        status, reply = self.call("POST", "/auth/login", body={"phone": phone})
        if status != 200:
            raise RuntimeError(f"sign-in of {phone} answered {status}: {reply}")
        return reply["access_token"]

    def add_reviewer(self, name, password):
        """`nestara-server reviewers add`, the password and its repetition on standard input."""
        run = subprocess.run([self.binary, "reviewers", "add", name, "--db", str(self.database)],
                             input=f"{password}\n{password}\n", text=True, capture_output=True, timeout=60)
        if run.returncode != 0:
            raise RuntimeError(f"reviewers add {name}: {run.stderr}")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self._folder:
            self._folder.cleanup()


def start_service(binary, console=True, extra_arguments=()):
    """nestara-server on free loopback ports with a database of its own, phone sign-in without codes,
    and the review console unless told otherwise. Call stop() at the end."""
    folder = tempfile.TemporaryDirectory(prefix="nestara-browser-")
    database = Path(folder.name) / "nestara.db"
    arguments = [binary, "--listen", "127.0.0.1:0", "--db", str(database), "--sign-in-code", "off"]
    if console:
        arguments += ["--console-listen", "127.0.0.1:0"]
    process = subprocess.Popen(arguments + list(extra_arguments), stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
    console_base = ""
    deadline = time.monotonic() + START_TIMEOUT
    while time.monotonic() < deadline:
        line = process.stdout.readline()
        if not line:
            break
        found = re.search(r"review console on (http://127\.0\.0\.1:\d+)/", line)
        if found:
            console_base = found.group(1)
        found = re.search(r"listening on (http://127\.0\.0\.1:\d+/api/v1)", line)
        if found:
            return Service(process, found.group(1), console_base, database, binary, folder)
    process.kill()
    folder.cleanup()
    raise RuntimeError("nestara-server did not start")
