"""A loopback SMTP server for tests: STARTTLS required before AUTH LOGIN
(or, with the mode "smtps", TLS from the first byte), one account, every
accepted message written to a file.

usage: smtp_server.py CERT KEY USER PASSWORD OUTFILE [smtps]
Prints "PORT <n>" once it listens, then serves until killed.
"""
import asyncio
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

cert, key, user, password, outfile = sys.argv[1:6]
implicit_tls = len(sys.argv) > 6 and sys.argv[6] == "smtps"


class Saver:
    async def handle_DATA(self, server, session, envelope):
        with open(outfile, "ab") as f:
            f.write(b"MAILFROM " + envelope.mail_from.encode() + b"\n")
            f.write(b"RCPTTO " + ",".join(envelope.rcpt_tos).encode() + b"\n")
            f.write(b"AUTHUSER " + (session.auth_data.login if session.auth_data else b"-") + b"\n")
            f.write(envelope.original_content + b"\n.END\n")
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    if mechanism == "LOGIN" and isinstance(auth_data, LoginPassword) \
            and auth_data.login == user.encode() and auth_data.password == password.encode():
        return AuthResult(success=True, auth_data=auth_data)
    return AuthResult(success=False, handled=False)


context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(cert, key)
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
if implicit_tls:
    # The whole session is encrypted; aiosmtpd only counts STARTTLS as TLS
    # when it decides whether to offer AUTH.
    controller = Controller(Saver(), hostname="127.0.0.1", port=port, ssl_context=context,
                            authenticator=authenticator, auth_require_tls=False)
else:
    controller = Controller(Saver(), hostname="127.0.0.1", port=port, tls_context=context,
                            require_starttls=True, authenticator=authenticator,
                            auth_require_tls=True)
controller.start()
print("PORT", port, flush=True)
try:
    asyncio.get_event_loop().run_forever()
except KeyboardInterrupt:
    pass
