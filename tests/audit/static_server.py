#!/usr/bin/python3
"""A plain static web server for a site folder, on 127.0.0.1 only: the audits read the
generated site as a reader's browser reads a published one. Prints its port as its
first line, then serves until it is ended.

    static_server.py FOLDER
"""
import functools
import http.server
import sys


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    handler = functools.partial(QuietHandler, directory=sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
