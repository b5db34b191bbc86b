#!/usr/bin/env python3
"""Holds COUNT kept-alive connections to 127.0.0.1:PORT idle: each sends one GET of PATH and reads
its reply, then sends nothing more. Prints "held N" once they are all open, then waits until
standard input closes and prints how many the server had closed meanwhile.

  hold.py PORT COUNT PATH [TOKEN] < fifo
"""
import os
import select
import socket
import sys

port, count, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
token = sys.argv[4] if len(sys.argv) > 4 else ""
request = (f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           + (f"Authorization: Bearer {token}\r\n" if token else "") + "\r\n").encode()


def read_reply(sock):
    """Reads one reply with a Content-Length body; False when the connection ended first."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return False
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(body) < length:
        chunk = sock.recv(65536)
        if not chunk:
            return False
        body += chunk
    return True


held = []
for _ in range(count):
    sock = socket.create_connection(("127.0.0.1", port))
    sock.sendall(request)
    if read_reply(sock):
        held.append(sock)
    else:
        sock.close()
print(f"held {len(held)}", flush=True)
sys.stdin.read()
closed = 0
for sock in held:
    poller = select.poll()
    poller.register(sock, select.POLLIN)
    if poller.poll(0) and not sock.recv(1, socket.MSG_PEEK):
        closed += 1
print(f"closed by the server meanwhile: {closed} of {len(held)}", flush=True)
os._exit(0)
