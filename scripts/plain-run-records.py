#!/usr/bin/env python3
"""Copies a folder of run records (run logs, USB traces, FTP command journals) with what changes
from one run of the same build to the next made plain, so that two builds' records compare with
`diff -r`:

    scripts/plain-run-records.py RAW_FOLDER PLAIN_FOLDER

Made plain: dates and times of day, a trace line's seconds, the random part of an upload's
temporary name, of scratch folders and of the private folders named after them, and the ports of
the test servers on the loopback range, and the free space of the machine's disk that the
simulator reports. Tests whose outcome depends on a race by design (a thread
that swaps links, two programs at once, a signal at a moment) keep their records in RAW_FOLDER
but are left out here: their logs differ between two runs of one build.
"""
import os
import re
import sys

RULES = [
    (re.compile(rb'\d\d/\d\d/\d\d @ \d\d:\d\d:\d\d'), b'DATE'),
    (re.compile(rb'\d{4}-\d\d-\d\d[ T]\d\d:\d\d(:\d\d)?( [+-]\d{4})?'), b'DATE'),
    (re.compile(rb'^ *\d+\.\d{6} ', re.M), b'TIME '),
    (re.compile(rb'\.[A-Za-z0-9]{6}\.~sm'), b'.RANDOM.~sm'),
    (re.compile(rb'stowmaster-test-[A-Za-z0-9]{6}(-[0-9a-f]{6,})?'), b'stowmaster-test-SCRATCH'),
    (re.compile(rb'\.ZIP-[0-9a-f]{12}', re.I), b'.ZIP-ID'),
    (re.compile(rb'/tmp/tmp\.[A-Za-z0-9]{10}'), b'/tmp/SCRATCH'),
    (re.compile(rb'(127\.0\.0\.\d+)[:|](\d+)'), rb'\1:PORT'),
    (re.compile(rb'127,0,0,(\d+),\d+,\d+'), rb'127,0,0,\1,PORT'),
    (re.compile(rb'and port \d+'), b'and port PORT'),
    # The simulator's disk is a folder of this machine's: its free space is the machine's.
    (re.compile(rb'\d+ KiB free'), b'N KiB free'),
]

# Tests racing by design, by name: a thread swapping links, two programs at once, a signal or an
# unplugging at a moment of a transfer.
RACING = re.compile(r'Race|Swap|TwoRuns|SecondSignal|RestartHeal|RestartSettles')


def plain_name(name):
    for pattern, replacement in RULES:
        name = pattern.sub(replacement, name.encode()).decode()
    return name


def main(raw, plain):
    for folder, _, files in os.walk(raw):
        parts = os.path.relpath(folder, raw).split(os.sep)
        if len(parts) > 1 and parts[0] == 'tests' and RACING.search(parts[1]):
            continue
        for name in sorted(files):
            source = os.path.join(folder, name)
            target = os.path.join(plain, plain_name(os.path.relpath(source, raw)))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(source, 'rb') as f:
                data = f.read()
            for pattern, replacement in RULES:
                data = pattern.sub(replacement, data)
            with open(target, 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
