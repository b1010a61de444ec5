"""FTP server for the FTP link's tests, on 127.0.0.1 and a free port.

Reads its settings as one JSON object on standard input (so the password is in no process's
arguments): {"mode": ..., "user": ..., "password": ..., "root": ..., "listing": ...}.
Prints "PORT {n}" once it listens, then serves until it is terminated.

Modes: "normal" (with SITE REBOOT), "lowercase_pwd", "stale_delete", "listing" (LIST sends the
bytes of the file named by "listing"), "no_data" (LIST is answered but no data connection is
made), "stall_data" (the data connection opens and stays silent), "stall_after_login"
(commands after the login get no answer), "cut_pwd" (PWD is answered with "25" and the
connection closes), "echo_pass" (the login is refused with a reply that repeats the password),
"foreign_data" (every data connection comes from 127.0.0.2, as a third host's would),
"short_retr" (RETR sends the first half of the file, then reports success), "short_retr_no_size"
(the same, and SIZE is not implemented),
"list_refusal" (LIST is refused with "550 " and the text of the file named by "listing", and
no data connection),
"no_rename_over" (RNTO onto an existing file is refused), "no_rename" (RNFR is refused),
"die_during_stor" (uploads crawl, and the server is killed 0.3 s after a STOR begins),
"die_after_delete" (as "no_rename_over", and the server is killed once it has deleted a file for
DELE, before it answers), "no_rnto" (RNFR is answered, every RNTO refused with 550),
"no_rnto_die_at_target" (as "no_rnto", and the server is killed when a STOR names a file that
is not a temporary one, "*.~sm"),
and raw-socket modes "silent", "cut_greeting", "multiline_eof",
"endless_greeting", "full_backlog".
"""
import json
import os
import signal
import socket
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import ActiveDTP, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class ToppyHandler(FTPHandler):
    proto_cmds = dict(FTPHandler.proto_cmds)
    proto_cmds['SITE REBOOT'] = dict(
        perm=None, auth=True, arg=False, help='Syntax: SITE REBOOT (restart the receiver).')

    def ftp_SITE_REBOOT(self, line):
        self.respond('200 Rebooting now.')


class LowercasePwdHandler(ToppyHandler):
    def ftp_PWD(self, line):
        self.respond('257 "%s" is the current directory.' % self.fs.cwd.lower())


class StaleDeleteHandler(ToppyHandler):
    def ftp_DELE(self, path):
        self.respond('250 File removed.')

    def ftp_RMD(self, path):
        self.respond('250 Directory removed.')


class ListingHandler(ToppyHandler):
    listing = b''

    def ftp_LIST(self, path):
        self.push_dtp_data(self.listing, isproducer=False, cmd='LIST')
        return path


class ListRefusalHandler(ToppyHandler):
    listing = b''

    def ftp_LIST(self, path):
        self.respond('550 ' + self.listing.decode('utf-8'))


class NoDataHandler(ToppyHandler):
    def _make_eport(self, ip, port):
        self.respond('200 Active data connection established.')

    def ftp_LIST(self, path):
        self.respond('150 Here comes the listing.')

    def ftp_RETR(self, path):
        self.respond('150 Here comes the file.')


class StallDataHandler(ToppyHandler):
    def ftp_LIST(self, path):
        self.respond('150 Here comes the listing.')

    def ftp_RETR(self, path):
        self.respond('150 Here comes the file.')


class StallAfterLoginHandler(ToppyHandler):
    def ftp_CWD(self, path):
        pass

    def ftp_REST(self, line):
        pass


class CutPwdHandler(ToppyHandler):
    def ftp_PWD(self, line):
        self.push('25')
        self.close_when_done()


class EchoPassHandler(ToppyHandler):
    def ftp_PASS(self, line):
        self.respond('530 Wrong password "%s" for %s.' % (line, self.username))


class ForeignActiveDTP(ActiveDTP):
    def connect_af_unspecified(self, addr, source_address=None):
        return ActiveDTP.connect_af_unspecified(self, addr, ('127.0.0.2', 0))


class ForeignDataHandler(ToppyHandler):
    active_dtp = ForeignActiveDTP


class ShortRetrHandler(ToppyHandler):
    def ftp_RETR(self, file):
        with open(file, 'rb') as f:
            data = f.read()
        self.push_dtp_data(data[:len(data) // 2], isproducer=False, cmd='RETR')
        return file


class ShortRetrNoSizeHandler(ShortRetrHandler):
    def ftp_SIZE(self, path):
        self.respond('502 Command not implemented.')


def killed():
    os.kill(os.getpid(), signal.SIGKILL)


class NoRenameOverHandler(ToppyHandler):
    def ftp_RNTO(self, path):
        if os.path.exists(path):
            self.respond('550 Will not rename over an existing file.')
            return
        return ToppyHandler.ftp_RNTO(self, path)


class NoRenameHandler(ToppyHandler):
    def ftp_RNFR(self, path):
        self.respond('502 Command not implemented.')


class NoRntoHandler(ToppyHandler):
    def ftp_RNTO(self, path):
        self.respond('550 Rename refused.')


class NoRntoDieAtTargetHandler(NoRntoHandler):
    def ftp_STOR(self, file, mode='w'):
        if not file.endswith('.~sm'):
            killed()
        return ToppyHandler.ftp_STOR(self, file, mode)


class SlowDTPHandler(ThrottledDTPHandler):
    read_limit = 32 * 1024


class DieDuringStorHandler(ToppyHandler):
    # Uploads crawl, and the server is killed soon after one has begun.
    dtp_handler = SlowDTPHandler

    def ftp_STOR(self, file, mode='w'):
        self.ioloop.call_later(0.3, killed)
        return ToppyHandler.ftp_STOR(self, file, mode)


class DieAfterDeleteHandler(NoRenameOverHandler):
    def ftp_DELE(self, path):
        os.remove(path)
        killed()


HANDLERS = {
    'normal': ToppyHandler,
    'lowercase_pwd': LowercasePwdHandler,
    'stale_delete': StaleDeleteHandler,
    'listing': ListingHandler,
    'list_refusal': ListRefusalHandler,
    'no_data': NoDataHandler,
    'stall_data': StallDataHandler,
    'stall_after_login': StallAfterLoginHandler,
    'cut_pwd': CutPwdHandler,
    'echo_pass': EchoPassHandler,
    'foreign_data': ForeignDataHandler,
    'short_retr': ShortRetrHandler,
    'short_retr_no_size': ShortRetrNoSizeHandler,
    'no_rename_over': NoRenameOverHandler,
    'no_rename': NoRenameHandler,
    'die_during_stor': DieDuringStorHandler,
    'die_after_delete': DieAfterDeleteHandler,
    'no_rnto': NoRntoHandler,
    'no_rnto_die_at_target': NoRntoDieAtTargetHandler,
}


def serve_ftp(settings):
    handler = HANDLERS[settings['mode']]
    if 'listing' in settings:
        with open(settings['listing'], 'rb') as f:
            handler.listing = f.read()
    authorizer = DummyAuthorizer()
    authorizer.add_user(settings['user'], settings['password'], settings['root'], perm='elradfmwMT')
    handler.authorizer = authorizer
    handler.permit_foreign_addresses = False
    handler.timeout = 60
    server = FTPServer(('127.0.0.1', 0), handler)
    announce(server.socket.getsockname()[1])
    server.serve_forever()


def announce(port):
    sys.stdout.write('PORT %d\n' % port)
    sys.stdout.flush()


def raw_session(mode, conn):
    if mode == 'cut_greeting':
        conn.sendall(b'22')
        conn.close()
    elif mode == 'multiline_eof':
        conn.sendall(b'220-Welcome\r\n')
        conn.close()
    elif mode == 'endless_greeting':
        try:
            conn.sendall(b'220-Welcome\r\n')
            while True:
                conn.sendall(b' and welcome again\r\n' * 100)
        except OSError:
            pass
    else:  # silent: keep the connection open and say nothing
        time.sleep(120)


def serve_raw(mode):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(('127.0.0.1', 0))
    if mode == 'full_backlog':
        # Never accepting, with the queue filled, makes further connection attempts hang.
        listener.listen(0)
        port = listener.getsockname()[1]
        fillers = []
        for _ in range(4):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.setblocking(False)
            s.connect_ex(('127.0.0.1', port))
            fillers.append(s)
        time.sleep(0.2)
        announce(port)
        time.sleep(600)
        return
    listener.listen(5)
    announce(listener.getsockname()[1])
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=raw_session, args=(mode, conn), daemon=True).start()


def main():
    settings = json.loads(sys.stdin.readline())
    if settings['mode'] in HANDLERS:
        serve_ftp(settings)
    else:
        serve_raw(settings['mode'])


if __name__ == '__main__':
    main()
