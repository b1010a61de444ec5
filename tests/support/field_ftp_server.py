"""A stand-in for the FTP server that the field's receivers are reached through: the small server
on a network box that turns FTP commands into the receiver's USB protocol. It plays that
server's documented behaviour on 127.0.0.1 and a free port below 10000, serving a folder as the
receiver's disk:

- any user name and password log in ("230 Guest login ok, access restrictions apply.");
- LIST lines as that server writes them ("-rw-r--r--   1 none     none     " or "drwxr-xr-x",
  the size in 12 columns, the date, the name, CR LF); a subfolder's listing begins with the
  receiver's ".." entry; the root's listing ends with the virtual folders "firmware" and
  "turbo"; a folder with no entry is answered "550 No files found." and no data connection;
- STAT without an argument is a multi-line 211 reply with the disk's "HDD Free" and
  "HDD Total" lines and the turbo mode;
- the virtual folder /firmware: CWD answers 250, PWD names it, LIST there is empty; STOR takes
  only a name ending in ".tfd" ("550 May only store .tfd file to /firmware" before any data),
  keeps the file in the flashed folder, answers once the flash is over, and then ENDS THE
  SESSION, as the server must reach the restarted receiver afresh;
- SITE REBOOT ("200 SITE REBOOT command successful."), SITE TURBO, STOU refused.

Reads its settings as one JSON object on standard input: {"root", "journal", "flashed",
"free_kib" (null: "Unable to get HDD size info"), "stat" ("normal", "no_number", "negative",
"twenty_digits", "huge", "refused"), "flash" ("ok", "fail": a 550 reply, "cut": the session
closed in the middle of the data), "flash_delay" (seconds before the flash's reply), "slow"
(file data moves at 256 KB a second each way, so that a test can act while it moves)}. Writes
every command it receives to the journal, one line each and at once, the password masked.
Prints "PORT {n}" once it listens, then serves until it is ended.
"""
import fnmatch
import json
import os
import random
import stat
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

FIRMWARE = '/firmware'
VIRTUAL_FOLDERS = ('firmware', 'turbo')
SIX_MONTHS = 182 * 24 * 3600


class GuestAuthorizer(DummyAuthorizer):
    """Every user name and password is the guest."""

    def __init__(self, root):
        DummyAuthorizer.__init__(self)
        self.root = root

    def validate_authentication(self, username, password, handler):
        return None

    def has_user(self, username):
        return True

    def get_home_dir(self, username):
        return self.root

    def has_perm(self, username, perm, path=None):
        return True

    def get_perms(self, username):
        return 'elradfmwMT'

    def get_msg_login(self, username):
        return 'Guest login ok, access restrictions apply.'

    def get_msg_quit(self, username):
        return 'Goodbye.'

    def impersonate_user(self, username, password):
        pass

    def terminate_impersonation(self, username):
        pass


def list_date(mtime):
    if abs(time.time() - mtime) < SIX_MONTHS:
        return time.strftime('%b %e %H:%M', time.localtime(mtime))
    return time.strftime('%b %e  %Y', time.localtime(mtime))


def list_line(name, is_folder, size, mtime):
    mode = 'drwxr-xr-x' if is_folder else '-rw-r--r--'
    return '%s   1 none     none     %12d %s %s\r\n' % (mode, size, list_date(mtime), name)


class FlashedFile:
    """The firmware as the receiver takes it: kept whole, or cut off after half of it."""

    def __init__(self, path, handler):
        self.file = open(path, 'wb')
        self.handler = handler
        self.received = 0
        self.closed = False
        self.name = path

    def write(self, data):
        if self.handler.settings['flash'] == 'cut' and self.received > 4096:
            if not self.handler.cut_pending:
                self.handler.cut_pending = True
                self.handler.ioloop.call_later(0, self.handler.close)
            return
        self.received += len(data)
        self.file.write(data)

    def close(self):
        self.closed = True
        self.file.close()


class FieldHandler(FTPHandler):
    proto_cmds = dict(FTPHandler.proto_cmds)
    for site in ('SITE REBOOT', 'SITE TURBO'):
        proto_cmds[site] = dict(perm=None, auth=True, arg=None, help='Syntax: ' + site)
    settings = None
    journal = None
    turbo = False

    def __init__(self, *args, **kwargs):
        FTPHandler.__init__(self, *args, **kwargs)
        self.flashing = False
        self.cut_pending = False

    def pre_process_command(self, line, cmd, arg):
        self.journal.write(('PASS ****' if cmd == 'PASS' else line) + '\n')
        self.journal.flush()
        if self.authenticated and cmd == 'LIST':
            return self.field_list(arg)
        if self.authenticated and cmd == 'STAT' and not arg:
            return self.field_stat()
        if self.authenticated and cmd in ('CWD', 'XCWD') and self.ftp_path(arg) == FIRMWARE:
            self.fs.cwd = FIRMWARE
            return self.respond('250 Entered firmware upgrade dir OK. Send .tfd file to upgrade')
        if self.authenticated and cmd == 'STOR' and self.in_firmware(arg):
            return self.flash(os.path.basename(self.ftp_path(arg)))
        return FTPHandler.pre_process_command(self, line, cmd, arg)

    def ftp_path(self, arg):
        return self.fs.ftpnorm(arg or self.fs.cwd)

    def in_firmware(self, arg):
        return os.path.dirname(self.ftp_path(arg)) == FIRMWARE

    # --- listings

    def field_list(self, arg):
        words = arg.split()
        flags = ''.join(w[1:] for w in words if w.startswith('-'))
        names = [w for w in words if not w.startswith('-')]
        folder = self.fs.cwd
        if folder == FIRMWARE:
            self.push_dtp_data(b'', isproducer=False, cmd='LIST')
            return
        pattern = None
        if names:
            target = self.fs.ftpnorm(names[0])
            folder, pattern = os.path.dirname(target), os.path.basename(target)
        entries = self.entries(folder)
        if entries is None:
            return self.respond('550 No such directory.')
        if pattern:
            entries = [e for e in entries if fnmatch.fnmatchcase(e[0], pattern)]
        if 't' in flags:
            entries.sort(key=lambda e: -e[3])
        elif 'S' in flags:
            entries.sort(key=lambda e: -e[2])
        if 'r' in flags:
            entries.reverse()
        if folder != '/' and entries and not pattern:
            entries.insert(0, ('..', True, 0, time.time()))
        if folder == '/' and not pattern:
            entries += [(name, True, 0, 0) for name in VIRTUAL_FOLDERS]
        if not entries:
            return self.respond('550 No files found.')
        text = ''.join(list_line(*e) for e in entries)
        self.push_dtp_data(text.encode('utf-8', 'surrogateescape'), isproducer=False, cmd='LIST')

    def entries(self, ftp_folder):
        real = self.fs.ftp2fs(ftp_folder)
        if not self.fs.validpath(real) or not os.path.isdir(real):
            return None
        found = []
        for name in sorted(os.listdir(real)):
            st = os.lstat(os.path.join(real, name))
            is_folder = stat.S_ISDIR(st.st_mode)
            found.append((name, is_folder, 0 if is_folder else st.st_size, st.st_mtime))
        return found

    # --- status

    def field_stat(self):
        kind = self.settings['stat']
        if kind == 'refused':
            return self.respond('502 Command not implemented.')
        free = self.settings['free_kib']
        total = max(free or 0, 160 * 1024 * 1024)
        lines = ['211-Topfield FTP server status:']
        if kind == 'huge':
            lines += ['     HDD Free          64 kiB       0 MiB    0 GiB']
            lines += ['     Padding line %6d of a status that never ends ....' % n
                      for n in range(24000)]
        elif free is None:
            lines.append('     Unable to get HDD size info')
        elif kind == 'no_number':
            lines.append('     HDD Free  many kiB')
        elif kind == 'negative':
            lines.append('     HDD Free  %10d kiB' % -free)
        elif kind == 'twenty_digits':
            lines.append('     HDD Free  %020d kiB' % free)
        else:
            lines.append('     HDD Free  %10u kiB %7u MiB %4u GiB' % (free, free >> 10, free >> 20))
        if free is not None:
            lines.append('     HDD Total %10u kiB %7u MiB %4u GiB' % (total, total >> 10, total >> 20))
        lines.append('     Turbo mode is %s' % ('ENABLED' if self.turbo else 'DISABLED'))
        lines.append('211 End of status.')
        self.respond('\r\n'.join(lines))

    # --- firmware

    def flash(self, name):
        if not name.endswith('.tfd'):
            return self.respond('550 May only store .tfd file to /firmware')
        self.flashing = True
        fd = FlashedFile(os.path.join(self.settings['flashed'], name), self)
        if self.data_channel is not None:
            self.respond('125 Data connection already open. Transfer starting.')
            self.data_channel.file_obj = fd
            self.data_channel.enable_receiving(self._current_type, 'STOR')
        else:
            self.respond('150 File status okay. About to open data connection.')
            self._in_dtp_queue = (fd, 'STOR')

    def respond(self, resp, logfun=None):
        if self.flashing and resp[:1] in ('2', '4', '5'):
            self.flashing = False
            if resp.startswith('226') and self.settings['flash'] == 'ok':
                resp = '226 Firmware upgrade completed successully -- you must reboot'
            else:
                resp = '550 Firmware upgrade failed'
            self.ioloop.call_later(self.settings['flash_delay'], self.end_after_flash, resp)
            return
        if logfun is None:
            FTPHandler.respond(self, resp)
        else:
            FTPHandler.respond(self, resp, logfun)

    def end_after_flash(self, resp):
        if self._closed:
            return
        FTPHandler.respond(self, resp)
        self.close_when_done()

    # --- commands of its own

    def ftp_SITE_REBOOT(self, line):
        self.respond('200 SITE REBOOT command successful.')

    def ftp_SITE_TURBO(self, line):
        arg = line.strip()
        FieldHandler.turbo = (not FieldHandler.turbo) if arg == '' else arg == '1'
        self.respond('200 TURBO is now %s' % ('on' if FieldHandler.turbo else 'off'))

    def ftp_STOU(self, line):
        self.respond('550 STOU not supported.')


class SlowDTPHandler(ThrottledDTPHandler):
    read_limit = 256 * 1024
    write_limit = 256 * 1024


def listen(handler):
    ports = list(range(2000, 10000))
    random.shuffle(ports)
    for port in ports[:200]:
        try:
            return FTPServer(('127.0.0.1', port), handler)
        except OSError:
            continue
    raise SystemExit('no free port below 10000')


def main():
    settings = {'stat': 'normal', 'free_kib': 1000000, 'flash': 'ok', 'flash_delay': 0,
                'slow': False}
    settings.update(json.loads(sys.stdin.readline()))
    FieldHandler.settings = settings
    FieldHandler.journal = open(settings['journal'], 'a', encoding='utf-8')
    FieldHandler.authorizer = GuestAuthorizer(settings['root'])
    FieldHandler.permit_foreign_addresses = False
    FieldHandler.auth_failed_timeout = 0
    FieldHandler.timeout = 300
    FieldHandler.dtp_handler = SlowDTPHandler if settings['slow'] else DTPHandler
    server = listen(FieldHandler)
    sys.stdout.write('PORT %d\n' % server.socket.getsockname()[1])
    sys.stdout.flush()
    server.serve_forever()


if __name__ == '__main__':
    main()
