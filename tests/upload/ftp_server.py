"""An FTP server for the upload tests (pyftpdlib, as Debian ships it).

Usage: ftp_server.py CONFIG.json
The configuration names the log file and the users: name, password, home folder and
permissions (pyftpdlib's letters). Passwords travel in the file, never on the command
line. The server listens on 127.0.0.1 on a free port and prints "PORT <n>" when ready.
"""
import json
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        config = json.load(f)
    logging.basicConfig(filename=config["log"], level=logging.DEBUG)
    authorizer = DummyAuthorizer()
    for user in config["users"]:
        authorizer.add_user(user["name"], user["password"], user["home"],
                            perm=user.get("perm", "elradfmw"))
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0  # answer a wrong password at once
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT", server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
