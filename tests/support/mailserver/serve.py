#!/usr/bin/python3
"""Runs a private Dovecot on free loopback ports, for as long as standard input stays open.

Once it is ready, one line of JSON gives:
  imap, smtp    ports that upgrade with STARTTLS
  imaps, smtps  ports that speak TLS from the first byte
  relay         a plain SMTP port that delivers to the users below without a login
  folder        holds dovecot.log and mail/ADDRESS, a Maildir for each user

The users are alice@example.test and bob@example.test. Their password is "secret", and their XOAUTH2 token
"token-alice" or "token-bob". The certificate is self-signed; 127.0.0.2 is served too, and has it checked.
Mail for a domain that ends in .example is accepted and dropped; any other stranger is refused.

A line on standard input crashes Dovecot and starts it again, with the same ports and mail; a line answers it.
Closing standard input, which the end of the caller also does, stops everything and removes the folder.
"""

import asyncio
import contextlib
import grp
import json
import os
import pwd
import shutil
import signal
import smtplib
import socket
import string
import subprocess
import sys
import tempfile
from pathlib import Path

from aiosmtpd.smtp import SMTP

USERS = ["alice", "bob"]
SERVICES = ["imap", "imaps", "smtp", "smtps"]


class Relay:
    """Dovecot's submission service only forwards over SMTP: this hands the mail back to it over LMTP."""

    def __init__(self, folder):
        self.socket_path = str(folder / "run/lmtp")

    def lmtp(self):
        return smtplib.LMTP(self.socket_path, local_hostname="relay.test")

    async def handle_RCPT(self, server, session, envelope, address, options):
        if address.endswith(".example"):
            envelope.rcpt_tos.append(address)
            return "250 2.1.5 OK"
        with self.lmtp() as peer:
            peer.ehlo()
            peer.mail(envelope.mail_from)
            code, text = peer.rcpt(address)
        if code == 250:
            envelope.rcpt_tos.append(address)
        return f"{code} {text.decode()}"

    async def handle_DATA(self, server, session, envelope):
        for address in envelope.rcpt_tos:  # smtplib reads a single LMTP reply
            if address.endswith(".example"):
                continue
            with self.lmtp() as peer:
                peer.sendmail(envelope.mail_from, [address], envelope.original_content)
        return "250 2.0.0 delivered"


def system_accounts():
    if os.getuid() == 0:  # Dovecot refuses to serve mail as root
        return {"USER": "dovecot", "GROUP": "dovecot", "LOGIN_USER": "dovenull"}
    user = pwd.getpwuid(os.getuid()).pw_name
    return {"USER": user, "GROUP": grp.getgrgid(os.getgid()).gr_name, "LOGIN_USER": user}


def prepare(folder, accounts):
    os.umask(0o022)
    folder.chmod(0o755)
    (folder / "mail").mkdir()
    shutil.chown(folder / "mail", accounts["USER"], accounts["GROUP"])
    (folder / "passwords").write_text("".join(f"{user}@example.test:{{PLAIN}}secret::::::\n" for user in USERS))
    (folder / "tokens").write_text("".join(f"{user}@example.test:{{PLAIN}}token-{user}::::::\n" for user in USERS))
    subprocess.run(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=localhost"
        " -keyout server.key -out server.pem".split(),
        cwd=folder, check=True, capture_output=True)


def free_ports():
    with contextlib.ExitStack() as stack:
        return {name: stack.enter_context(socket.create_server(("127.0.0.1", 0))).getsockname()[1]
                for name in SERVICES}


async def start_dovecot(folder, settings, cleanup, choose_ports=free_ports):
    template = string.Template(Path(__file__).with_name("dovecot.conf.in").read_text())
    for _ in range(5):  # another process may take a port before Dovecot does
        ports = choose_ports()
        (folder / "run/master.pid").unlink(missing_ok=True)
        config = folder / "dovecot.conf"
        config.write_text(template.substitute(settings, **{name.upper(): port for name, port in ports.items()}))
        with open(folder / "start.log", "w") as log:
            dovecot = subprocess.Popen(["setpriv", "--pdeathsig", "TERM", "/usr/sbin/dovecot", "-F", "-c", config],
                                       stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
        cleanup.callback(stop, dovecot)
        while dovecot.poll() is None:
            if (folder / "run/master.pid").exists():  # written once every port is bound
                return ports
            await asyncio.sleep(0.005)
    sys.exit("Dovecot did not start: " + (folder / "start.log").read_text())


def stop(dovecot):
    if dovecot.poll() is None:
        os.killpg(dovecot.pid, signal.SIGKILL)  # an orderly stop takes seconds, and nothing is kept
        dovecot.wait()


async def main():
    loop = asyncio.get_running_loop()
    orders = asyncio.Queue()  # an empty one says to stop
    loop.add_reader(sys.stdin, lambda: orders.put_nowait(os.read(sys.stdin.fileno(), 4096)))
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        loop.add_signal_handler(number, orders.put_nowait, b"")

    with contextlib.ExitStack() as cleanup:
        # Not under TMPDIR: the paths of Dovecot's sockets must stay short, and open to its users.
        folder = Path(tempfile.mkdtemp(prefix="plivet-mail-", dir="/tmp"))
        cleanup.callback(shutil.rmtree, folder, ignore_errors=True)
        accounts = system_accounts()
        prepare(folder, accounts)
        relay = await loop.create_server(lambda: SMTP(Relay(folder), hostname="relay.test"), "127.0.0.1", 0)
        relay_port = relay.sockets[0].getsockname()[1]
        settings = {**accounts, "DIR": folder, "RELAY": relay_port}
        running = cleanup.enter_context(contextlib.ExitStack())
        ports = await start_dovecot(folder, settings, running)
        print(json.dumps({**ports, "relay": relay_port, "folder": str(folder)}), flush=True)
        while await orders.get():
            running.close()
            await start_dovecot(folder, settings, running, lambda: ports)
            print("restarted", flush=True)


asyncio.run(main())
