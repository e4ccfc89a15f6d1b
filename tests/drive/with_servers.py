"""Runs a command with the upload tests' two servers listening on 127.0.0.1.

Usage: with_servers.py WORK_FOLDER COMMAND...
Starts the FTP server (user "editor", password "secret", home WORK_FOLDER/ftp with an
"images" folder) and the posting acceptor (bodies kept in WORK_FOLDER/post), replaces
"{ftp}" in the command's words by the FTP server's host and port and "{post}" by the
posting acceptor's address, runs the command and answers its exit code. The servers stop
with it. Needs the python3 that has pyftpdlib (Debian's /usr/bin/python3).
"""
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SERVERS = os.path.join(HERE, "..", "upload")


def start(script, argument):
    server = subprocess.Popen([sys.executable, os.path.join(SERVERS, script), argument],
                              stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline().split()
    if len(line) != 2 or line[0] != "PORT":
        server.kill()
        sys.exit("with_servers.py: " + script + " did not start")
    return server, int(line[1])


def main():
    work, command = sys.argv[1], sys.argv[2:]
    os.makedirs(os.path.join(work, "ftp", "images"), exist_ok=True)
    os.makedirs(os.path.join(work, "post"), exist_ok=True)
    config = os.path.join(work, "ftp.json")
    with open(config, "w", encoding="utf-8") as f:
        json.dump({"log": os.path.join(work, "ftp.log"),
                   "users": [{"name": "editor", "password": "secret",
                              "home": os.path.join(work, "ftp")}]}, f)
    ftp, ftp_port = start("ftp_server.py", config)
    post, post_port = start("posting_acceptor.py", os.path.join(work, "post"))
    try:
        words = [w.replace("{ftp}", "127.0.0.1:%d" % ftp_port)
                  .replace("{post}", "http://127.0.0.1:%d" % post_port) for w in command]
        return subprocess.call(words)
    finally:
        for server in (ftp, post):
            server.kill()
            server.wait()


if __name__ == "__main__":
    sys.exit(main())
