"""An FTP server on loopback for the tests: ftp_server.py ROOT USER PASSWORD [FAULT ...]

Prints its port, and ends when its standard input is closed. A fault is "refuse COMMAND NAME" or
"ignore COMMAND NAME", as in "refuse STOR 23400002.tmp"; an ignored command is never answered. "slow COMMAND
SECONDS" makes every such command wait that long before it is carried out, without holding up the other clients.
"""

import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, *faults = sys.argv[1:]
slowness = {fault.split()[1]: float(fault.split()[2]) for fault in faults if fault.startswith("slow ")}


class Handler(FTPHandler):
    authorizer = DummyAuthorizer()
    auth_failed_timeout = 0.001

    def pre_process_command(self, line, cmd, arg):
        if f"refuse {line}" in faults:
            self.respond("550 Refused.")
        elif delay := slowness.get(cmd):
            self.ioloop.call_later(delay, super().pre_process_command, line, cmd, arg)
        elif f"ignore {line}" not in faults:
            super().pre_process_command(line, cmd, arg)


def end_with_the_test():
    sys.stdin.read()
    os._exit(0)


logging.basicConfig(level=logging.ERROR)
Handler.authorizer.add_user(user, password, root, perm="elrfw")
server = FTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=end_with_the_test, daemon=True).start()
print(server.address[1], flush=True)
server.serve_forever()
