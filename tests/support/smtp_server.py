#!/usr/bin/python3
"""A real SMTP server for the mail tests and benchmarks (aiosmtpd on 127.0.0.1).

Usage:
  smtp_server.py --port P --spool DIR [--tls-cert CERT --tls-key KEY] [--require-starttls]
                 [--auth USER:PASS] [--refuse ADDR]... [--stall] [--no-ehlo-starttls]
                 [--refuse-starttls] [--no-auth-login] [--refuse-temp ADDR[:N]]...
                 [--no-8bitmime] [--answer STAGE SKIP COUNT REPLY]...

Prints "READY <port>" once listening (port 0 picks a free one) and runs until killed.
Every accepted message is stored as DIR/<n>.eml (the DATA bytes as received) with its envelope
in DIR/<n>.json: {"mail_from": ..., "rcpt_tos": [...], "auth_user": ... or null,
"received_at": seconds since the epoch when the DATA ended, "mail_options": the MAIL FROM
parameters ["BODY=8BITMIME", ...], "ehlo": the name the client greeted with, "peer": its address}.
The .json file appears last, so a reader that sees it can read the .eml.

Everything a client sends is also appended to DIR/wire.log, one line per received chunk, each
prefixed with "CLEAR " or "TLS " by the state of the connection at that moment; tests use it to
prove that nothing (a password least of all) travelled in clear text.

--stall           accept connections and never answer (a hung server).
--no-ehlo-starttls  keep STARTTLS out of the EHLO answer (a server that does not offer it).
--refuse-starttls   offer STARTTLS but answer the command with 454.
--refuse ADDR     answer RCPT TO:<ADDR> with 550 (a permanent refusal).
--refuse-temp ADDR[:N]  answer the first N (default: every) RCPT TO:<ADDR> with
                  "451 4.3.0 <ADDR>: Temporary lookup failure" (a temporary refusal of no particular
                  kind), then accept it.
--no-auth-login   offer AUTH without the LOGIN method.
--implicit-tls    TLS from the first byte (SMTPS, as on port 465) with --tls-cert/--tls-key; no
                  STARTTLS is offered.
--rate-limit N    answer the first N RCPT commands with 421 4.7.28 (the sender is rate limited).
--no-8bitmime     keep 8BITMIME out of the EHLO answer.
--dsn             offer DSN (RFC 3461): its MAIL and RCPT parameters are taken and kept, as written,
                  in the envelope's "dsn_mail" and "dsn_rcpt" lists.
--answer STAGE SKIP COUNT REPLY  at STAGE (greeting, mail, rcpt, data: the reply to the message's
                  end), let SKIP pass, then answer COUNT (0: every one after) with REPLY, a provider's
                  reply as written ("{addr}" stands for the recipient). A greeting answered so closes
                  the connection, as a server that refuses it does.
"""
import argparse
import asyncio
import json
import os
import ssl
import sys
import time
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--spool", required=True)
    p.add_argument("--tls-cert")
    p.add_argument("--tls-key")
    p.add_argument("--require-starttls", action="store_true")
    p.add_argument("--auth")
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--stall", action="store_true")
    p.add_argument("--no-ehlo-starttls", action="store_true")
    p.add_argument("--refuse-starttls", action="store_true")
    p.add_argument("--no-auth-login", action="store_true")
    p.add_argument("--refuse-temp", action="append", default=[])
    p.add_argument("--implicit-tls", action="store_true")
    p.add_argument("--rate-limit", type=int, default=0)
    p.add_argument("--no-8bitmime", action="store_true")
    p.add_argument("--dsn", action="store_true")
    p.add_argument("--answer", nargs=4, action="append", default=[],
                   metavar=("STAGE", "SKIP", "COUNT", "REPLY"))
    return p.parse_args()


class Answers:
    """The replies --answer gives, stage by stage, across every connection."""

    def __init__(self, specs):
        self.specs = [{"stage": st, "skip": int(sk), "count": int(c), "reply": r} for st, sk, c, r in specs]

    def take(self, stage, addr=""):
        for a in self.specs:
            if a["stage"] != stage:
                continue
            if a["skip"] > 0:
                a["skip"] -= 1
                continue
            if a["count"] == 0:
                return a["reply"].replace("{addr}", addr)
            if a["count"] > 0:
                a["count"] -= 1
                if a["count"] == 0:
                    a["count"] = -1  # used up
                return a["reply"].replace("{addr}", addr)
        return None


class Store:
    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.count = 0

    def wire(self, tls, data):
        with open(os.path.join(self.folder, "wire.log"), "ab") as f:
            for line in data.splitlines():
                f.write((b"TLS " if tls else b"CLEAR ") + line + b"\n")

    def save(self, envelope, auth_user, session):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        content = envelope.original_content or envelope.content
        if isinstance(content, str):
            content = content.encode("utf-8", "surrogateescape")
        with open(base + ".eml", "wb") as f:
            f.write(content)
        meta = {"mail_from": envelope.mail_from, "rcpt_tos": list(envelope.rcpt_tos),
                "auth_user": auth_user, "received_at": time.time(),
                "mail_options": list(envelope.mail_options), "ehlo": session.host_name,
                "peer": session.peer[0] if session.peer else None,
                "dsn_mail": getattr(session, "dsn_mail", []), "dsn_rcpt": getattr(session, "dsn_rcpt", [])}
        with open(base + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(meta, f, ensure_ascii=False)
        os.replace(base + ".json.tmp", base + ".json")


class Handler:
    def __init__(self, store, refused, hide_starttls, refused_temp=(), rate_limit=0, hide_8bitmime=False,
                 answers=None):
        self.store = store
        self.hide_8bitmime = hide_8bitmime
        self.answers = answers or Answers([])
        self.rate_limit = rate_limit
        self.refused = {a.lower() for a in refused}
        # address -> refusals still to give (None: always)
        self.refused_temp = {}
        for item in refused_temp:
            addr, _, n = item.rpartition(":") if item.rpartition(":")[2].isdigit() else (item, "", "")
            self.refused_temp[addr.lower()] = int(n) if n else None
        self.hide_starttls = hide_starttls
        self.dsn = False

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if self.dsn:
            responses = responses[:-1] + ["250-DSN"] + responses[-1:]
        if self.hide_starttls:
            responses = [r for r in responses if "STARTTLS" not in r]
        if self.hide_8bitmime:
            responses = [r for r in responses if "8BITMIME" not in r]
        return responses

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        answer = self.answers.take("mail", address)
        if answer:
            return answer
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.rate_limit > 0:
            self.rate_limit -= 1
            return ("421 4.7.28 Our system has detected an unusual rate of unsolicited mail, "
                    "try again later")
        answer = self.answers.take("rcpt", address)
        if answer:
            return answer
        if address.lower() in self.refused:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        key = address.lower()
        if key in self.refused_temp:
            left = self.refused_temp[key]
            if left is None or left > 0:
                if left is not None:
                    self.refused_temp[key] = left - 1
                return "451 4.3.0 <%s>: Temporary lookup failure" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        answer = self.answers.take("data", ",".join(envelope.rcpt_tos))
        if answer:
            return answer
        user = None
        if session.authenticated and session.auth_data is not None:
            user = session.auth_data
            if isinstance(user, bytes):
                user = user.decode("utf-8", "replace")
        self.store.save(envelope, user, session)
        return "250 Message accepted for delivery"


DSN_MAIL = ("RET", "ENVID")
DSN_RCPT = ("NOTIFY", "ORCPT")


def take_params(arg, names):
    """The parameters of `names` out of a MAIL or RCPT argument, as written, and the rest."""
    if arg is None:
        return arg, []
    words = arg.split(" ")
    taken = [w for w in words if w.split("=", 1)[0].upper() in names]
    return " ".join(w for w in words if w not in taken), taken


def make_smtp_class(store, refuse_starttls, implicit_tls=False, answers=None, dsn=False):
    class Server(SMTP):
        async def smtp_MAIL(self, arg):
            if dsn:
                arg, taken = take_params(arg, DSN_MAIL)
                self.session.dsn_mail = taken
                self.session.dsn_rcpt = []
            await super().smtp_MAIL(arg)

        async def smtp_RCPT(self, arg):
            if dsn:
                arg, taken = take_params(arg, DSN_RCPT)
                self.session.dsn_rcpt = getattr(self.session, "dsn_rcpt", []) + taken
            await super().smtp_RCPT(arg)

        def data_received(self, data):
            store.wire(implicit_tls or self._tls_protocol is not None, data)
            super().data_received(data)

        async def _handle_client(self):
            answer = answers.take("greeting") if answers else None
            if answer:
                await self.push(answer)
                self.transport.close()
                return
            await super()._handle_client()

        async def smtp_STARTTLS(self, arg):
            if refuse_starttls:
                await self.push("454 4.7.0 TLS not available due to temporary reason")
                return
            await super().smtp_STARTTLS(arg)

    return Server


def make_authenticator(credentials):
    user, _, password = credentials.partition(":")

    def authenticator(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        login = auth_data.login.decode("utf-8", "replace")
        ok = login == user and auth_data.password.decode("utf-8", "replace") == password
        return AuthResult(success=ok, handled=False, auth_data=login if ok else None)

    return authenticator


async def main():
    warnings.filterwarnings("ignore")
    args = parse_args()
    store = Store(args.spool)
    loop = asyncio.get_running_loop()

    if args.stall:
        writers = []

        async def hang(reader, writer):
            writers.append(writer)  # keep it open; say nothing
            await asyncio.Event().wait()

        server = await asyncio.start_server(hang, "127.0.0.1", args.port)
    else:
        tls = None
        if args.tls_cert:
            tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            tls.load_cert_chain(args.tls_cert, args.tls_key)
        kwargs = dict(hostname="localhost", tls_context=None if args.implicit_tls else tls,
                      require_starttls=args.require_starttls,
                      auth_require_tls=tls is not None and not args.implicit_tls, loop=loop)
        if args.auth:
            kwargs["authenticator"] = make_authenticator(args.auth)
        if args.no_auth_login:
            kwargs["auth_exclude_mechanism"] = ["LOGIN"]
        answers = Answers(args.answer)
        handler = Handler(store, args.refuse, args.no_ehlo_starttls, args.refuse_temp, args.rate_limit,
                          args.no_8bitmime, answers)
        handler.dsn = args.dsn
        cls = make_smtp_class(store, args.refuse_starttls, args.implicit_tls, answers, args.dsn)
        server = await loop.create_server(lambda: cls(handler, **kwargs), "127.0.0.1", args.port,
                                          ssl=tls if args.implicit_tls else None)

    port = server.sockets[0].getsockname()[1]
    sys.stdout.write("READY %d\n" % port)
    sys.stdout.flush()
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
