"""A loopback HTTP server for the update check tests, run by Debian's /usr/bin/python3.

Serves the files of ROOT on a free port of 127.0.0.1 and prints the port on a line of
its own once it listens. Flags change how single paths answer:
  --status /NAME=CODE   answer CODE with a short error page
  --no-length /NAME     send the file without Content-Length (the body ends at close)
  --slow /NAME          announce the file's size, send its first 100 bytes, then one
                        byte at a time until the client goes away
  --drip /NAME          announce the file's size, then send it one byte every tenth of
                        a second (never stalling long enough for a stall limit)
  --agents FILE         append the User-Agent of every request to FILE, a line each
"""
import argparse
import http.server
import os
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--status", action="append", default=[])
    parser.add_argument("--no-length", action="append", default=[])
    parser.add_argument("--slow", action="append", default=[])
    parser.add_argument("--drip", action="append", default=[])
    parser.add_argument("--agents")
    args = parser.parse_args()
    statuses = dict((p, int(c)) for p, c in (s.split("=") for s in args.status))

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"

        def log_message(self, *unused):
            pass

        def do_GET(self):
            path = self.path
            if args.agents:
                with open(args.agents, "a") as f:
                    f.write(self.headers.get("User-Agent", "") + "\n")
            if path in statuses:
                page = b"<html><body>Error %d on this server</body></html>" % statuses[path]
                self.send_response(statuses[path])
                self.send_header("Content-Length", str(len(page)))
                self.end_headers()
                self.wfile.write(page)
                return
            name = os.path.join(args.root, path.lstrip("/"))
            if "/" in path.lstrip("/") or not os.path.isfile(name):
                self.send_error(404)
                return
            with open(name, "rb") as f:
                body = f.read()
            self.send_response(200)
            if path not in args.no_length:
                self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if path in args.drip:
                try:
                    for i in range(len(body)):
                        self.wfile.write(body[i:i + 1])
                        self.wfile.flush()
                        time.sleep(0.1)
                except (BrokenPipeError, ConnectionResetError):
                    pass
                return
            if path in args.slow:
                self.wfile.write(body[:100])
                self.wfile.flush()
                try:
                    for i in range(100, len(body)):
                        self.wfile.write(body[i:i + 1])
                        self.wfile.flush()
                        time.sleep(0.05)
                except (BrokenPipeError, ConnectionResetError):
                    pass
                return
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
