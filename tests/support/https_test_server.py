#!/usr/bin/env python3
"""The tests' HTTPS server: serves a folder on 127.0.0.1, with ranges, and misbehaves on asked.

  https_test_server.py --root DIR --certs DIR

Makes a test CA (ca.pem), a server certificate it signed for 127.0.0.1 alone (not "localhost"), and a second
CA that signed nothing (other-ca.pem) in the certificate folder, each valid for a day and made
afresh (openssl), then listens on a free port of 127.0.0.1 and prints "PORT <n>" on a line of its
own. It ends when its standard input closes (or on a signal). Each request is appended to
requests.log in the certificate folder before it is answered, as "PATH RANGE" ("-" for none),
so that a test can tell what a client asked for. A plain file (/files/PATH) keeps the connection
open for the client's next request, as a real server does (HTTP/1.1 keep-alive); every other
answer closes it.

What a request's path asks for (each serves the file at PATH below the root, its Range honoured):
  /files/PATH             the file, Range honoured: 200, or 206 with Content-Range; 416 past its end
  /longer/PATH            announces a Content-Length 100 bytes longer, sends the file, closes
  /shorter/PATH           announces a Content-Length 10 bytes shorter, sends the whole file
  /unsized/PATH           sends no Content-Length: the body ends where the connection closes
  /stall/N/PATH           sends N bytes of the body, then nothing until the client leaves
  /trickle/PATH           sends the body one byte a second
  /close/N/PATH           sends N bytes of the body, then closes the connection
  /bad-range              206 with a Content-Range that is none ("bytes 0-4/3")
  /big-header             200 with a header of 70000 bytes (headers are refused past 64 KiB)
  /redirect?to=LOCATION   302 to LOCATION, as given
  /redirect-loop          302 to itself
  /moved/SCHEME/PATH      302 to SCHEME://127.0.0.1:PORT/files/PATH (file: to file:///PATH)
  /status/CODE            that status, with a short body
"""

import argparse
import os
import select
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

STALL_LIMIT_SECONDS = 60  # a stalled response gives up on its own after this
# Elliptic-curve keys: made in a moment, where RSA keys take seconds on a busy machine.
KEY = ("-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes")


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def make_ca(folder, name):
    key, pem = os.path.join(folder, name + ".key"), os.path.join(folder, name + ".pem")
    openssl("req", "-x509", *KEY, "-days", "1", "-keyout", key, "-out", pem,
            "-subj", "/CN=tavrin-doctor test " + name, "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return key, pem


def make_certificates(folder):
    """The CA, the server's certificate it signed, and another CA; the server's files."""
    ca_key, ca_pem = make_ca(folder, "ca")
    make_ca(folder, "other-ca")
    key, request = os.path.join(folder, "server.key"), os.path.join(folder, "server.csr")
    pem, extensions = os.path.join(folder, "server.pem"), os.path.join(folder, "server.ext")
    openssl("req", *KEY, "-keyout", key, "-out", request, "-subj", "/CN=127.0.0.1")
    with open(extensions, "w", encoding="ascii") as out:
        # The address as a DNS name too: Windows' name check compares names only.
        out.write("subjectAltName=IP:127.0.0.1,DNS:127.0.0.1\n"
                  "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", request, "-CA", ca_pem, "-CAkey", ca_key,
            "-CAcreateserial", "-days", "1", "-out", pem, "-extfile", extensions)
    return pem, key


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # The headers and the body go out as separate writes: with Nagle's algorithm on, a kept
    # connection's next answer would wait for the client's delayed acknowledgement (40 ms).
    disable_nagle_algorithm = True
    root = "."
    log_path = None
    log_lock = threading.Lock()

    def log_message(self, *args):
        pass

    def record(self):
        with self.log_lock, open(self.log_path, "a", encoding="utf-8") as log:
            log.write("%s %s\n" % (self.path, self.headers.get("Range", "-")))

    def do_GET(self):
        self.record()
        url = urllib.parse.urlsplit(self.path)
        parts = url.path.lstrip("/").split("/")
        mode = parts[0]
        if mode == "moved" and len(parts) > 2:
            return self.answer(302, b"moved\n", [("Location", self.moved_to(parts[1], parts[2:]))])
        if mode == "redirect":
            target = urllib.parse.parse_qs(url.query).get("to", [""])[0]
            return self.answer(302, b"moved\n", [("Location", target)])
        if mode == "bad-range":
            return self.answer(206, b"abcde", [("Content-Range", "bytes 0-4/3")])
        if mode == "big-header":
            return self.answer(200, b"ok\n", [("X-Filler", "a" * 70000)])
        if mode == "redirect-loop":
            return self.answer(302, b"moved\n", [("Location", self.path)])
        if mode == "status" and len(parts) > 1 and parts[1].isdigit():
            return self.answer(int(parts[1]), b"status body\n")
        count = None
        if mode in ("stall", "close") and len(parts) > 1 and parts[1].isdigit():
            count, parts = int(parts[1]), parts[1:]
        if mode not in ("files", "longer", "shorter", "unsized", "stall", "trickle", "close"):
            return self.answer(404, b"no such mode\n")
        path = self.file_path(parts[1:])
        if path is None:
            return self.answer(404, b"not found\n")
        self.send_body(mode, count, path)

    def moved_to(self, scheme, parts):
        if scheme == "file":
            return "file:///" + "/".join(parts)
        return "%s://127.0.0.1:%d/files/%s" % (scheme, self.server.server_address[1], "/".join(parts))

    def file_path(self, parts):
        name = urllib.parse.unquote("/".join(parts))
        if not name or any(p in ("", ".", "..") for p in name.split("/")):
            return None
        path = os.path.join(self.root, *name.split("/"))
        return path if os.path.isfile(path) else None

    def byte_range(self, size):
        """(status, first, last) for the request's Range; None when it cannot be met."""
        asked = self.headers.get("Range")
        if asked is None:
            return 200, 0, size - 1
        if not asked.startswith("bytes=") or "," in asked:
            return None
        first_text, _, last_text = asked[len("bytes="):].partition("-")
        if not first_text.isdigit() or (last_text and not last_text.isdigit()):
            return None
        first = int(first_text)
        last = min(int(last_text), size - 1) if last_text else size - 1
        if first >= size or last < first:
            return None
        return 206, first, last

    def send_body(self, mode, count, path):
        size = os.path.getsize(path)
        answer = self.byte_range(size)
        if answer is None:
            return self.answer(416, b"", [("Content-Range", "bytes */%d" % size)])
        status, first, last = answer
        # Only the bytes asked for are read: a one-byte range of a large file reads one byte.
        with open(path, "rb") as source:
            source.seek(first)
            body = source.read(last + 1 - first)
        length = {"longer": len(body) + 100, "shorter": max(len(body) - 10, 0)}.get(mode, len(body))
        # Only an answer whose length is exactly its body's may leave the connection open.
        keep_alive = mode == "files"
        self.send_response(status)
        if mode != "unsized":
            self.send_header("Content-Length", str(length))
        if not keep_alive:
            self.send_header("Connection", "close")
        if status == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (first, last, size))
        self.end_headers()
        self.close_connection = not keep_alive
        try:
            self.write_body(mode, count, body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True

    def write_body(self, mode, count, body):
        if mode == "trickle":
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(1)
            return
        if mode in ("stall", "close"):
            self.wfile.write(body[:count])
            self.wfile.flush()
            if mode == "stall":
                # Nothing more until the client gives up and closes.
                select.select([self.connection], [], [], STALL_LIMIT_SECONDS)
            return
        self.wfile.write(body)

    def answer(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        self.wfile.write(body)


def end_with_input():
    """Ends the server once whoever started it closes its standard input."""
    while sys.stdin.buffer.read(4096):
        pass
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--certs", required=True)
    args = parser.parse_args()
    pem, key = make_certificates(args.certs)
    Handler.root = args.root
    Handler.log_path = os.path.join(args.certs, "requests.log")
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(pem, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=end_with_input, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
