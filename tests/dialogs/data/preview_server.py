#!/usr/bin/env python3
# A local web server for the picture preview tests. It listens on 127.0.0.1 on a free
# port and prints "PORT PID" once it is ready; it serves until it is ended. Paths:
#   /cat.png    a 3 x 2 PNG picture
#   /text.png   a text that is no picture
#   /hang.png   accepts the request and never answers
#   anything else: 404
import http.server
import os
import struct
import time
import zlib


def png(width, height):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    rows = b"".join(b"\x00" + b"\xff\x00\x00" * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


FILES = {"/cat.png": (b"image/png", png(3, 2)),
         "/text.png": (b"text/plain", b"this is no picture\n")}


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/hang.png":
            time.sleep(60)
            return
        if self.path not in FILES:
            self.send_error(404)
            return
        kind, body = FILES[self.path]
        self.send_response(200)
        self.send_header("Content-Type", kind.decode())
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], os.getpid(), flush=True)
server.serve_forever()  # until the test ends the process
