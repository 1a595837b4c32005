"""Serves a folder over HTTP on 127.0.0.1 with byte ranges, as web servers and object stores do,
for the tests that read datasets through GDAL's /vsicurl/. Python's own http.server has no
Range support.

Usage: range_server.py FOLDER LOG

Prints the port it listens on, then serves until it is killed. Each request is appended to LOG
as "METHOD range|whole PATH". /fail-after/N/FILE is FILE for its first N requests; after them
the server closes each connection without an answer, as a server that went away would.
A query string is ignored, as a signed URL's would be.
"""
import http.server
import os
import re
import socket
import sys
import threading

FOLDER, LOG = sys.argv[1], sys.argv[2]
lock = threading.Lock()
served = {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, kind):
        with lock:
            with open(LOG, "a") as log:
                log.write("%s %s %s\n" % (self.command, kind, self.path))

    def resolve(self):
        path = self.path.split("?", 1)[0]
        failing = re.match(r"^/fail-after/(\d+)(/.*)$", path)
        if failing:
            path = failing.group(2)
            with lock:
                served[self.path] = served.get(self.path, 0) + 1
                if served[self.path] > int(failing.group(1)):
                    return None, True
        full = os.path.realpath(os.path.join(FOLDER, path.lstrip("/")))
        if not full.startswith(os.path.realpath(FOLDER) + os.sep) or not os.path.isfile(full):
            return None, False
        return full, False

    def answer(self, body):
        full, broken = self.resolve()
        if broken:
            self.record("broken")
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        if full is None:
            self.record("missing")
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        size = os.path.getsize(full)
        start, end, status = 0, size - 1, 200
        wanted = re.match(r"^bytes=(\d*)-(\d*)$", self.headers.get("Range", ""))
        if wanted and size > 0:
            first, last = wanted.groups()
            if first:
                start = int(first)
                end = min(int(last), size - 1) if last else size - 1
            else:
                start = max(size - int(last), 0)
            if start >= size:
                self.record("unsatisfiable")
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % size)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            status = 206
        self.record("range" if status == 206 else "whole")
        self.send_response(status)
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(end - start + 1))
        if status == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
        self.end_headers()
        if body:
            with open(full, "rb") as f:
                f.seek(start)
                self.wfile.write(f.read(end - start + 1))

    def do_HEAD(self):
        self.answer(False)

    def do_GET(self):
        self.answer(True)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a connection broken on purpose, or a reader that went away


server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
