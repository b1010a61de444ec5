"""FTP server that stands for a receiver in whole-script runs, on 127.0.0.1 and a free port.

Reads its settings as one JSON object on standard input (so the password is in no process's
arguments): {"mode": ..., "user": ..., "password": ..., "root": ..., "journal": ...}.
The port is below 10000. Writes every command it receives to the journal file, one line each and at once, the
password of PASS replaced by "****". Prints "PORT {n}" once it listens, then serves until it
is terminated or killed.

Modes: "normal" (a receiver's server, with SITE REBOOT) and "slow_transfer" (the same, moving
file data at 256 KB a second each way, so that a test can act while a transfer is under way),
"short_retr" (RETR sends the first half of the file, then reports success) and "stall_list"
(LIST opens its data connection and never sends anything).
"""
import json
import random
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class ReceiverHandler(FTPHandler):
    proto_cmds = dict(FTPHandler.proto_cmds)
    proto_cmds['SITE REBOOT'] = dict(
        perm=None, auth=True, arg=False, help='Syntax: SITE REBOOT (restart the receiver).')
    journal = None

    def pre_process_command(self, line, cmd, arg):
        self.journal.write(('PASS ****' if cmd == 'PASS' else line) + '\n')
        self.journal.flush()
        return FTPHandler.pre_process_command(self, line, cmd, arg)

    def ftp_SITE_REBOOT(self, line):
        self.respond('200 Rebooting now.')


class ShortRetrHandler(ReceiverHandler):
    def ftp_RETR(self, file):
        with open(file, 'rb') as f:
            data = f.read()
        self.push_dtp_data(data[:len(data) // 2], isproducer=False, cmd='RETR')
        return file


class StallListHandler(ReceiverHandler):
    def ftp_LIST(self, path):
        self.respond('150 Here comes the listing.')


HANDLERS = {'short_retr': ShortRetrHandler, 'stall_list': StallListHandler}


class SlowDTPHandler(ThrottledDTPHandler):
    read_limit = 256 * 1024
    write_limit = 256 * 1024


def listen(handler):
    # The program's port field holds four digits at most, so the port is one below 10000.
    ports = list(range(2000, 10000))
    random.shuffle(ports)
    for port in ports[:200]:
        try:
            return FTPServer(('127.0.0.1', port), handler)
        except OSError:
            continue
    raise SystemExit('no free port below 10000')


def main():
    settings = json.loads(sys.stdin.readline())
    handler = HANDLERS.get(settings['mode'], ReceiverHandler)
    handler.journal = open(settings['journal'], 'a', encoding='utf-8')
    handler.dtp_handler = SlowDTPHandler if settings['mode'] == 'slow_transfer' else DTPHandler
    authorizer = DummyAuthorizer()
    authorizer.add_user(settings['user'], settings['password'], settings['root'], perm='elradfmwMT')
    handler.authorizer = authorizer
    handler.permit_foreign_addresses = False
    # A refused login is answered at once; a receiver's server does not make the user wait.
    handler.auth_failed_timeout = 0
    handler.timeout = 120
    server = listen(handler)
    sys.stdout.write('PORT %d\n' % server.socket.getsockname()[1])
    sys.stdout.flush()
    server.serve_forever()


if __name__ == '__main__':
    main()
