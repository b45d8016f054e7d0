"""A loopback HTTPS server for tests: serves the files of a folder over TLS.
A file NAME.redirect makes GET /NAME answer "302 Found" with its content as
the Location.

usage: https_server.py CERT KEY FOLDER
Prints "PORT <n>" once it listens, then serves until killed.
"""
import functools
import http.server
import os
import ssl
import sys

cert, key, folder = sys.argv[1:4]


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        redirect = os.path.join(folder, self.path.lstrip("/") + ".redirect")
        if os.path.isfile(redirect):
            with open(redirect) as f:
                location = f.read().strip()
            self.send_response(302)
            self.send_header("Location", location)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        super().do_GET()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
