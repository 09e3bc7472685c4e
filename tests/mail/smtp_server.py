# A real SMTP server for the mailer's tests: aiosmtpd on 127.0.0.1 and a free port.
# Prints "PORT <n>" once it listens; stores each message as msg-<n>.eml with its envelope
# and the authentication, TLS and client certificate used in msg-<n>.json.
import argparse
import asyncio
import hashlib
import hmac
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword, MISSING

MECHANISMS = ["LOGIN", "PLAIN", "CRAM-MD5", "CRAM-SHA1"]


def client_name(certificate):
    """The common name of the client's certificate, None without one."""
    for entry in (certificate or {}).get("subject", ()):
        for key, value in entry:
            if key == "commonName":
                return value
    return None


class Handler:
    def __init__(self, out, user, password):
        self.out, self.user, self.password = out, user, password
        self.mechanism = None

    async def handle_DATA(self, server, session, envelope):
        index = len([name for name in os.listdir(self.out) if name.endswith(".eml")])
        with open(os.path.join(self.out, "msg-%d.eml" % index), "wb") as f:
            f.write(envelope.original_content)
        with open(os.path.join(self.out, "msg-%d.json" % index), "w") as f:
            json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                       "authenticated": bool(session.authenticated), "mechanism": self.mechanism,
                       "tls": server.transport.get_extra_info("ssl_object") is not None,
                       "client_cert": client_name(server.transport.get_extra_info("peercert"))}, f)
        return "250 OK"

    async def _cram(self, server, digest, name):
        challenge = b"<%d.%d@127.0.0.1>" % (os.getpid(), id(server))
        answer = await server.challenge_auth(challenge)
        if answer is MISSING:
            return AuthResult(success=False, handled=False)
        user, _, response = answer.decode().rpartition(" ")
        expected = hmac.new(self.password.encode(), challenge, digest).hexdigest()
        ok = user == self.user and hmac.compare_digest(response, expected)
        if ok:
            self.mechanism = name
        return AuthResult(success=ok, handled=False, auth_data=LoginPassword(user.encode(), b""))

    async def auth_CRAM__MD5(self, server, args):
        return await self._cram(server, hashlib.md5, "CRAM-MD5")

    async def auth_CRAM__SHA1(self, server, args):
        return await self._cram(server, hashlib.sha1, "CRAM-SHA1")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--mode", choices=["plain", "starttls", "implicit"], default="plain")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--client-ca", help="ask for a client certificate issued by this file")
    parser.add_argument("--auth", choices=["none"] + MECHANISMS, default="none")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    args = parser.parse_args()

    handler = Handler(args.out, args.user, args.password)
    context = None
    if args.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        if args.client_ca:
            context.verify_mode = ssl.CERT_OPTIONAL
            context.load_verify_locations(cafile=args.client_ca)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == args.user
              and auth_data.password.decode() == args.password)
        if ok:
            handler.mechanism = mechanism
        return AuthResult(success=ok, handled=False)

    options = {}
    if args.auth != "none":
        options = dict(authenticator=authenticator, auth_required=True, auth_require_tls=False,
                       auth_exclude_mechanism=[m for m in MECHANISMS if m != args.auth])
    if args.mode == "starttls":
        options.update(tls_context=context, require_starttls=True)

    def factory():
        return SMTP(handler, hostname="aiosmtpd.test", **options)

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(
        factory, "127.0.0.1", 0, ssl=context if args.mode == "implicit" else None))
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
