"""A posting acceptor for the upload tests: stores each posted body and answers in the
reply format the upload dialog reads.

Usage: posting_acceptor.py STORE_FOLDER
Listens on 127.0.0.1 on a free port and prints "PORT <n>" when ready. Request n is kept
as STORE_FOLDER/n.body (the body) and STORE_FOLDER/n.request (the request line, then the
Authorization header's value, if any). The path's first segment says how to answer:
  /accept/...          <result code="0"/> and <file name="..."> echoing the name parameter
  /code/N/...          <RESULT CODE=N> in upper-case markup
  /rename/SUBPATH/...  code 0 and <file name="SUBPATH"> (a name in a sub-folder)
  /wddx/...            code 0 and a WDDX packet with one picture
  /noresult/...        a file element but no result element
  /stall/...           reads the body and never answers
  /drop/...            reads the body and closes the connection without answering
"""
import http.server
import os
import sys
import threading
import time
import urllib.parse

STORE = sys.argv[1] if len(sys.argv) > 1 else "."
COUNTER = [0]
LOCK = threading.Lock()

WDDX = ("<wddxPacket version='1.0'><header/><data><struct>"
        "<field name='IMAGE_TITLE'><array length='1'><string>Sunset</string></array></field>"
        "<field name='IMAGE_LOCATION'><array length='1'><string>/img/sunset.jpg</string>"
        "</array></field>"
        "</struct></data></wddxPacket>")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def do_POST(self):
        parts = urllib.parse.urlsplit(self.path)
        segments = [s for s in parts.path.split("/") if s]
        mode = segments[0] if segments else "accept"
        length = int(self.headers.get("Content-Length", "0"))
        body = b""
        while len(body) < length:
            chunk = self.rfile.read(min(65536, length - len(body)))
            if not chunk:
                break
            body += chunk
        with LOCK:
            COUNTER[0] += 1
            n = COUNTER[0]
        with open(os.path.join(STORE, "%d.body" % n), "wb") as f:
            f.write(body)
        with open(os.path.join(STORE, "%d.request" % n), "w", encoding="latin-1") as f:
            f.write(self.path + "\n" + self.headers.get("Authorization", "") + "\n" +
                    self.headers.get("Content-Type", "") + "\n")
        if mode == "stall":
            time.sleep(60)
            return
        if mode == "drop":
            self.close_connection = True
            self.connection.shutdown(2)
            return
        query = urllib.parse.parse_qs(parts.query)
        name = query.get("name", [""])[0]
        if mode == "code":
            reply = "<html><body><RESULT CODE=%s></RESULT></body></html>" % segments[1]
        elif mode == "rename":
            reply = '<result code="0"/><file name="%s"/>' % "/".join(segments[1:-1])
        elif mode == "wddx":
            reply = '<result code="0"/>' + WDDX
        elif mode == "noresult":
            reply = '<file name="%s"/>' % name
        else:
            reply = '<result code="0"/><file name="%s"/>' % name
        data = reply.encode("latin-1")
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT", server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
