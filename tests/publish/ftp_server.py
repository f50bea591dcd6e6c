#!/usr/bin/python3
"""A loopback FTP server for the publishing tests and benchmark.

Serves ROOT on 127.0.0.1 on a free port and prints the port on the first line of
standard output. Run with Debian's /usr/bin/python3 (python3-pyftpdlib).

  ftp_server.py ROOT [--user NAME --password WORD] [--refuse-delete] [--drop-after N]
                [--drop-times K] [--drop-every N] [--without COMMAND]...
                [--refuse-store NAME]... [--reply-delay-ms MS] [--max-connections N]
                [--tls CERT KEY] [--cut-store NAME --cut-times K] [--rename-to-free-names]

Without --user only anonymous log-ons are accepted. --refuse-delete answers every DELE
with 550. --without makes the server answer a command as one it does not know (500). --drop-after N closes the control and data connections in the middle of the
upload that follows the first N completed ones; --drop-times K (default 1) does so for K
uploads in a row; later connections work again. --drop-every N closes them in the middle
of the upload that follows every N completed ones, again and again. --refuse-store
answers the STOR of a file whose name begins with that name with 550. --reply-delay-ms holds every reply
back that long, as a server far away would (the benchmark's slow network).
--max-connections refuses a log-on beyond N connections at once (421), as many hosts do.
--cut-store keeps only the first half of an upload whose name begins with NAME and
still answers 226, as a server whose data connection was cut short without either side
noticing; --cut-times K (default 1) does so for the first K such uploads.
--rename-to-free-names refuses RNTO onto a file that exists (550), as IIS does.
--tls serves FTP with explicit TLS only (pyftpdlib's TLS_FTPHandler, python3-openssl):
AUTH TLS is required before the log-on and PROT P before any data connection.
"""
import argparse
import logging
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler

try:
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
except ImportError:  # without python3-openssl
    TLS_DTPHandler = TLS_FTPHandler = None
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--user")
    parser.add_argument("--password", default="")
    parser.add_argument("--refuse-delete", action="store_true")
    parser.add_argument("--drop-after", type=int, default=-1)
    parser.add_argument("--drop-times", type=int, default=1)
    parser.add_argument("--drop-every", type=int, default=0)
    parser.add_argument("--without", action="append", default=[])
    parser.add_argument("--refuse-store", action="append", default=[])
    parser.add_argument("--reply-delay-ms", type=int, default=0)
    parser.add_argument("--max-connections", type=int, default=0)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--cut-store")
    parser.add_argument("--rename-to-free-names", action="store_true")
    parser.add_argument("--cut-times", type=int, default=1)
    args = parser.parse_args()
    if args.tls and TLS_FTPHandler is None:
        sys.exit("--tls needs python3-openssl")
    dtp_base = TLS_DTPHandler if args.tls else DTPHandler
    ftp_base = TLS_FTPHandler if args.tls else FTPHandler

    perm = "elrafmwMT" if args.refuse_delete else "elradfmwMT"
    authorizer = DummyAuthorizer()
    if args.user:
        authorizer.add_user(args.user, args.password, args.root, perm=perm)
    else:
        authorizer.add_anonymous(args.root, perm=perm)

    state = {"completed": 0, "drops": 0, "since_drop": 0, "cuts": 0}

    class DroppingDTP(dtp_base):
        def readable(self):
            if args.tls:
                # A client that starts TLS on the data connection before it sends
                # STOR (libcurl does) must be read from for the handshake; pyftpdlib
                # would take the early data for a hang-up and close the connection.
                if self._ssl_accepting:
                    return True
                if not self.receive and not self._initialized:
                    return False
            return super().readable()

        def handle_read(self):
            if args.tls:
                # The TLS layer's reader: handshake, shutdown, then the data.
                dtp_base.handle_read_event(self)
            else:
                super().handle_read()
            channel = self.cmd_channel
            if getattr(channel, "drop_this_upload", False) and self.tot_bytes_received > 0:
                channel.drop_this_upload = False
                state["drops"] += 1
                state["since_drop"] = 0
                channel.close()

        # The base class binds the event to its own reader.
        handle_read_event = handle_read

    class Handler(ftp_base):
        dtp_handler = DroppingDTP
        proto_cmds = {name: info for name, info in ftp_base.proto_cmds.items()
                      if name not in [c.upper() for c in args.without]}

        def respond(self, resp, logfun=logging.debug):
            # The server serves every connection from one loop, so a pause here would
            # hold up the others too; the reply is sent later by the loop instead. The
            # goodbye goes at once, since the connection is closed right after it.
            if args.reply_delay_ms > 0 and not resp.startswith("221"):
                self.ioloop.call_later(args.reply_delay_ms / 1000.0,
                                       lambda: super(Handler, self).respond(resp, logfun)
                                       if self.connected else None)
            else:
                super().respond(resp, logfun)

        def ftp_STOR(self, file, mode="w"):
            # By the name's beginning, so that a file sent under a temporary name
            # first ("index.html.part") is refused as well.
            if any(os.path.basename(file).startswith(name) for name in args.refuse_store):
                self.respond("550 Not allowed to store this file.")
                return
            # At least, not exactly: with several connections the count can pass N
            # between two uploads that begin.
            once = (args.drop_after >= 0 and state["drops"] < args.drop_times
                    and state["completed"] >= args.drop_after)
            every = args.drop_every > 0 and state["since_drop"] >= args.drop_every
            self.drop_this_upload = once or every
            return super().ftp_STOR(file, mode)

        def ftp_RNTO(self, path):
            if args.rename_to_free_names and os.path.exists(path):
                self._rnfr = None
                self.respond("550 Cannot create a file when that file already exists.")
                return
            return super().ftp_RNTO(path)

        def on_file_received(self, file):
            if (args.cut_store and os.path.basename(file).startswith(args.cut_store)
                    and state["cuts"] < args.cut_times):
                state["cuts"] += 1
                os.truncate(file, os.path.getsize(file) // 2)
            state["completed"] += 1
            state["since_drop"] += 1

    Handler.authorizer = authorizer
    if args.tls:
        Handler.certfile, Handler.keyfile = args.tls
        Handler.tls_control_required = True
        Handler.tls_data_required = True
    Handler.banner = "Loopback test server ready."
    Handler.auth_failed_timeout = 0  # a refused log-on is answered at once
    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    server = FTPServer(("127.0.0.1", 0), Handler)
    if args.max_connections > 0:
        server.max_cons_per_ip = args.max_connections
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
