"""An FTP server for the upload tests (pyftpdlib, as Debian ships it).

Usage: ftp_server.py CONFIG.json
The configuration names the log file and the users: name, password, home folder and
permissions (pyftpdlib's letters). Passwords travel in the file, never on the command
line. The server listens on 127.0.0.1 on a free port and prints "PORT <n>" when ready.
An optional "fault" makes it misbehave the way real servers do:
  {"greeting": "421 ..."}     greets with that reply and hangs up
  {"after_data": "452 ..."}   stores the file, then answers the put with that reply
  {"no_data_connection": 1}   accepts PORT and PASV but never opens a data connection,
                              and answers nothing more once a transfer waits for one
"""
import json
import logging
import sys

import socket

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def faulty_handler(fault):
    """An FTPHandler subclass that shows the fault."""

    class Data(DTPHandler):
        def close(self):
            if self.receive and self._resp and self._resp[0].startswith("226"):
                self._resp = (fault["after_data"], self._resp[1])
            super().close()

    class Handler(FTPHandler):
        silent = []  # listening sockets nobody accepts on, kept open

        def handle(self):
            if "greeting" in fault:
                self.respond(fault["greeting"])
                self.close_when_done()
                return
            super().handle()

        def silent_port(self):
            listener = socket.socket()
            listener.bind(("127.0.0.1", 0))
            listener.listen(0)
            Handler.silent.append(listener)
            return listener.getsockname()[1]

        def ftp_PORT(self, line):
            if "no_data_connection" not in fault:
                return super().ftp_PORT(line)
            self.respond("200 Active data connection established.")

        def ftp_EPRT(self, line):
            if "no_data_connection" not in fault:
                return super().ftp_EPRT(line)
            self.respond("200 Active data connection established.")

        def ftp_PASV(self, line):
            if "no_data_connection" not in fault:
                return super().ftp_PASV(line)
            port = self.silent_port()
            self.respond("227 Entering passive mode (127,0,0,1,%d,%d)." % (port >> 8, port & 0xFF))

        def ftp_QUIT(self, line):
            if "no_data_connection" not in fault:
                return super().ftp_QUIT(line)

        def ftp_EPSV(self, line):
            if "no_data_connection" not in fault:
                return super().ftp_EPSV(line)
            self.respond("229 Entering extended passive mode (|||%d|)." % self.silent_port())

    if "after_data" in fault:
        Handler.dtp_handler = Data
    return Handler


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        config = json.load(f)
    logging.basicConfig(filename=config["log"], level=logging.DEBUG)
    authorizer = DummyAuthorizer()
    for user in config["users"]:
        authorizer.add_user(user["name"], user["password"], user["home"],
                            perm=user.get("perm", "elradfmw"))
    handler = faulty_handler(config["fault"]) if config.get("fault") else FTPHandler
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0  # answer a wrong password at once
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT", server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
