#!/usr/bin/python3
"""Runs a command with its standard input passed on from ours, up to a number of bytes.

  holding_relay.py LIMIT MARKER COMMAND [ARG ...]

After LIMIT bytes it creates the file MARKER and passes on nothing more, reading and
dropping the rest until our input ends; then the command is killed. On the server side
of an SSH session it holds a transfer in the middle for as long as a test needs, so that
the test can kill the client there rather than hope to be quick enough.
"""
import os
import subprocess
import sys


def main():
    limit, marker, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    child = subprocess.Popen(command, stdin=subprocess.PIPE)
    passed = 0
    while True:
        data = os.read(0, 65536)
        if not data:
            break
        if passed < limit:
            part = data[:limit - passed]
            child.stdin.write(part)
            child.stdin.flush()
            passed += len(part)
            if passed >= limit:
                open(marker, "w").close()
    child.kill()
    child.wait()


if __name__ == "__main__":
    main()
