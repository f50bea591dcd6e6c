"""Serves a generated site on a free port of 127.0.0.1 and runs Lighthouse on some of its
pages, for the picture audits only; run by Debian's /usr/bin/python3.

  audit_pages.py SITE_FOLDER LIGHTHOUSE_PROGRAM PAGE [PAGE...]

For each page prints one line per audit, "PAGE AUDIT SCORE", and one per picture the
browser fetched, "PAGE fetched NAME MIME-TYPE"; on standard error, what each audit found
against a picture, "PAGE flagged NAME TOTAL-BYTES WASTED-BYTES". The server (the standard library's, which
names .webp and .avif by their types) stops when the script ends.
"""
import functools
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading

AUDITS = ["uses-responsive-images", "modern-image-formats"]


def main():
    site, lighthouse, pages = sys.argv[1], sys.argv[2], sys.argv[3:]
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=site)
    handler.log_message = lambda *unused: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    env = dict(os.environ, CHROME_PATH="/usr/bin/chromium")
    try:
        for page in pages:
            with tempfile.TemporaryDirectory() as work:
                report = os.path.join(work, "report.json")
                subprocess.run(
                    [lighthouse, f"http://127.0.0.1:{port}/{page}", "--quiet",
                     "--only-audits=" + ",".join(AUDITS + ["network-requests"]),
                     "--output=json", "--output-path=" + report,
                     "--chrome-flags=--headless=new --no-sandbox --disable-gpu "
                     "--user-data-dir=" + os.path.join(work, "profile")],
                    check=True, env=env, stdout=subprocess.DEVNULL, timeout=240)
                with open(report) as f:
                    result = json.load(f)
            for audit in AUDITS:
                print(page, audit, result["audits"][audit]["score"])
                for item in (result["audits"][audit].get("details") or {}).get("items", []):
                    print(page, "flagged", item.get("url", "").rsplit("/", 1)[-1],
                          item.get("totalBytes"), item.get("wastedBytes"), file=sys.stderr)
            for item in result["audits"]["network-requests"]["details"]["items"]:
                if item.get("resourceType") == "Image":
                    print(page, "fetched", item["url"].rsplit("/", 1)[-1], item.get("mimeType"))
    finally:
        server.shutdown()


if __name__ == "__main__":
    main()
