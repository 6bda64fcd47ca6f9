#!/usr/bin/env python3
"""Serves the web page's folder on 127.0.0.1 until Ctrl-C.

usage: serve.py FOLDER [PORT]    (PORT 0 or none: any free port)

Prints the page's address, http://127.0.0.1:PORT/, on a line of its own
once the server listens.
"""

import functools
import http.server
import os
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".css": "text/css",
        ".html": "text/html; charset=utf-8",
    }

    def end_headers(self):
        # A rebuilt page is fetched again, not taken from the cache.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: serve.py FOLDER [PORT]")
    folder = sys.argv[1]
    if not os.path.isdir(folder):
        sys.exit(f"serve.py: no folder {folder}")
    try:
        port = int(sys.argv[2]) if len(sys.argv) == 3 else 0
    except ValueError:
        port = -1
    if not 0 <= port <= 65535:
        sys.exit(f"serve.py: not a port number: {sys.argv[2]}")
    handler = functools.partial(PageHandler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as error:
        sys.exit(f"serve.py: cannot listen on 127.0.0.1 port {port}: "
                 f"{error.strerror}")
    print(f"http://127.0.0.1:{server.server_port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
