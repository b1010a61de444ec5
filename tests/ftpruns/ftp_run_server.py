"""FTP server that stands for a receiver in whole-script runs, on 127.0.0.1 and a free port.

Reads its settings as one JSON object on standard input (so the password is in no process's
arguments): {"mode": ..., "user": ..., "password": ..., "root": ..., "journal": ...}.
The port is below 10000. Writes every command it receives to the journal file, one line each and at once, the
password of PASS replaced by "****". Prints "PORT {n}" once it listens, then serves until it
is terminated or killed.

Modes: "normal" (a receiver's server, with SITE REBOOT) and "slow_transfer" (the same, moving
file data at 256 KB a second each way, so that a test can act while a transfer is under way),
"short_retr" (RETR sends the first half of the file, then reports success), "stall_list"
(LIST opens its data connection and never sends anything) and "foreign_retr" (the data
connection of RETR comes from 127.0.0.2, as a third host's would; the others as usual),
"disk_full" (every STOR is refused with 552, as a full disk's server answers), "read_only"
(the user may list and download but not change anything: 550 "Not enough privileges") and
"no_rnto" (RNFR is answered, every RNTO refused with 550, as by a receiver that will not
rename), "long_root_listing" (LIST of the root answers 270,000 entries, about 19 MB) and
"meet_at_rename" (an RNFR of a name ending in ".~sm" is answered only once two STORs
of such names have come, from any sessions, or after 10 seconds: two runs' uploads are then
under way together).
"""
import json
import random
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import ActiveDTP, DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer, ThreadedFTPServer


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


class DiskFullHandler(ReceiverHandler):
    def ftp_STOR(self, file, mode='w'):
        self.respond('552 Requested file action aborted: no space left on the disk.')


class NoRntoHandler(ReceiverHandler):
    def ftp_RNTO(self, path):
        self.respond('550 Rename failed.')


class LongRootListingHandler(ReceiverHandler):
    def ftp_LIST(self, path):
        if self.fs.fs2ftp(path) != '/':
            return ReceiverHandler.ftp_LIST(self, path)
        line = '-rw-r--r--   1 none     none            12345 Mar  5 21:30 Recording%06d.rec\r\n'
        data = ''.join(line % i for i in range(270000)).encode('ascii')
        self.push_dtp_data(data, isproducer=False, cmd='LIST')
        return path


class MeetAtRenameHandler(ReceiverHandler):
    temporary_stors = 0

    def ftp_STOR(self, file, mode='w'):
        if file.endswith('.~sm'):
            MeetAtRenameHandler.temporary_stors += 1
        return ReceiverHandler.ftp_STOR(self, file, mode)

    def ftp_RNFR(self, path):
        deadline = time.monotonic() + 10

        def answer():
            if (not path.endswith('.~sm') or MeetAtRenameHandler.temporary_stors >= 2
                    or time.monotonic() > deadline):
                ReceiverHandler.ftp_RNFR(self, path)
            else:
                self.ioloop.call_later(0.05, answer)

        answer()


class DeferredActiveDTP(ActiveDTP):
    """An active data connection made when the command that uses it arrives, from the address
    that command calls for. The PORT command was answered when it came."""
    source_ip = None

    def connect_af_unspecified(self, addr, source_address=None):
        source = (self.source_ip, 0) if self.source_ip else source_address
        return ActiveDTP.connect_af_unspecified(self, addr, source)

    def handle_connect(self):
        channel = self.cmd_channel

        def skip_once(*args, **kwargs):
            del channel.respond

        channel.respond = skip_once
        ActiveDTP.handle_connect(self)


class ForeignRetrHandler(ReceiverHandler):
    active_dtp = DeferredActiveDTP
    pending_port = None

    def _make_eport(self, ip, port):
        self.pending_port = (ip, port)
        self.respond('200 Active data connection established.')

    def pre_process_command(self, line, cmd, arg):
        if self.pending_port and cmd in ('LIST', 'NLST', 'MLSD', 'RETR', 'STOR', 'APPE', 'STOU'):
            ip, port = self.pending_port
            self.pending_port = None
            DeferredActiveDTP.source_ip = '127.0.0.2' if cmd == 'RETR' else None
            ReceiverHandler._make_eport(self, ip, port)
        return ReceiverHandler.pre_process_command(self, line, cmd, arg)


HANDLERS = {
    'short_retr': ShortRetrHandler,
    'stall_list': StallListHandler,
    'foreign_retr': ForeignRetrHandler,
    'disk_full': DiskFullHandler,
    'no_rnto': NoRntoHandler,
    'meet_at_rename': MeetAtRenameHandler,
    'long_root_listing': LongRootListingHandler,
}


class SlowDTPHandler(ThrottledDTPHandler):
    read_limit = 256 * 1024
    write_limit = 256 * 1024


def listen(handler, server_class):
    # The program's port field holds four digits at most, so the port is one below 10000.
    ports = list(range(2000, 10000))
    random.shuffle(ports)
    for port in ports[:200]:
        try:
            return server_class(('127.0.0.1', port), handler)
        except OSError:
            continue
    raise SystemExit('no free port below 10000')


def main():
    settings = json.loads(sys.stdin.readline())
    handler = HANDLERS.get(settings['mode'], ReceiverHandler)
    handler.journal = open(settings['journal'], 'a', encoding='utf-8')
    handler.dtp_handler = SlowDTPHandler if settings['mode'] == 'slow_transfer' else DTPHandler
    authorizer = DummyAuthorizer()
    perm = 'elr' if settings['mode'] == 'read_only' else 'elradfmwMT'
    authorizer.add_user(settings['user'], settings['password'], settings['root'], perm=perm)
    handler.authorizer = authorizer
    handler.permit_foreign_addresses = False
    # A refused login is answered at once; a receiver's server does not make the user wait.
    handler.auth_failed_timeout = 0
    handler.timeout = 120
    # Sessions at once each get a thread of their own: the one shared loop leaves an active data
    # connection unanswered when two sessions ask for one together.
    server_class = ThreadedFTPServer if settings['mode'] == 'meet_at_rename' else FTPServer
    server = listen(handler, server_class)
    sys.stdout.write('PORT %d\n' % server.socket.getsockname()[1])
    sys.stdout.flush()
    server.serve_forever()


if __name__ == '__main__':
    main()
