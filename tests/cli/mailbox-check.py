#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads what `velmora-cli export` wrote for the packet of ExportCliTest's MailPacket() with
# Python's own mailbox module, as a mail tool would, and checks every message against what
# the packet holds. Usage: mailbox-check.py mbox FILE | maildir FOLDER
import email.header
import email.utils
import mailbox
import sys

failures = []


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def decoded(value):
    return str(email.header.make_header(email.header.decode_header(value or "")))


def text_of(message):
    return message.get_payload(decode=True).decode("utf-8")


# By subject: sender, date (None: unreadable, kept in X-Velmora-Date), flags as Python's
# mboxMessage tells them (Maildir's as letters too), what the body holds and lacks.
EXPECTED = {
    "Benvenuti": dict(sender="René Müller", date=(1996, 8, 5, 12, 0, 0), mbox="RO", maildir="S",
                      holds=["Ciao a tutti, perché no?", "╔═╗", "│ più │", "* Origin: Velmora (2:332/100)",
                             "SEEN-BY: 332/100"],
                      lacks=["\x01", "MSGID", "PID:", "PATH:"],
                      ftn={"X-FTN-MSGID": "2:332/100 1a2b3c4d", "X-FTN-PID": "Velmora 1.0",
                           "X-FTN-PATH": "332/100"}),
    "Re: Benvenuti": dict(sender="Anna Bianchi", date=(1996, 8, 5, 13, 0, 0), mbox="ROA",
                          maildir="RS", holds=["Rispondo."], lacks=["REPLY"], reply_to="Benvenuti"),
    "From lines": dict(sender="Carlo Verdi", date=(1996, 8, 6, 9, 30, 0), mbox="F", maildir="F",
                       holds=["From the desk of Carlo", ">From here on", "plain line"],
                       reply_to="Benvenuti"),
    "Italiano": dict(sender="Dora Neri", date=(1996, 8, 6, 10, 0, 0), mbox="", maildir="",
                     holds=["Data italiana."]),
    "Senza data": dict(sender="Elio Gialli", date=None, raw_date="sometime", mbox="", maildir="",
                       holds=["Nessuna data."]),
    "Points": dict(sender="Fabio Rossi", date=(1996, 8, 7, 8, 15, 0), mbox="", maildir="",
                   holds=["Day first with points."]),
    "Digits": dict(sender="Gina Blu", date=(1996, 8, 8, 12, 0, 0), mbox="", maildir="",
                   holds=["Month, day, year."]),
}


def check_messages(messages, flags_of):
    ids = {}
    seen = {}
    for message in messages:
        subject = decoded(message["Subject"])
        seen[subject] = message
        ids[subject] = message["Message-ID"]
    check("subjects", sorted(seen), sorted(EXPECTED))
    for subject, want in EXPECTED.items():
        message = seen.get(subject)
        if message is None:
            continue
        name, address = email.utils.parseaddr(message["From"])
        check(subject + " sender", decoded(name), want["sender"])
        check(subject + " address has no blank", " " in address, False)
        if want["date"] is None:
            check(subject + " date", message["Date"], None)
            check(subject + " raw date", message["X-Velmora-Date"], want["raw_date"])
        else:
            parsed = email.utils.parsedate_tz(message["Date"])
            check(subject + " date", tuple(parsed[:6]) if parsed else None, want["date"])
        check(subject + " content type", message.get_content_type(), "text/plain")
        check(subject + " charset", message.get_content_charset(), "utf-8")
        check(subject + " encoding", message["Content-Transfer-Encoding"], "8bit")
        check(subject + " area", message["X-Velmora-Area"], "FIDO.ITA")
        check(subject + " area title", decoded(message["X-Velmora-Area-Title"]), "Fidonet Italia, caffè")
        check(subject + " packet", message["X-Velmora-Packet"], "kestrove")
        check(subject + " flags", flags_of(message), want[flags_key])
        body = text_of(message)
        for text in want.get("holds", []):
            check(subject + " body holds " + repr(text), text in body, True)
        for text in want.get("lacks", []):
            check(subject + " body lacks " + repr(text), text in body, False)
        for field, value in want.get("ftn", {}).items():
            check(subject + " " + field, message[field], value)
        if "reply_to" in want:
            check(subject + " In-Reply-To", message["In-Reply-To"], ids.get(want["reply_to"]))
    check("Message-IDs are unique", len(set(ids.values())), len(ids))
    check("MSGID gives the Message-ID", ids.get("Benvenuti"), "<1a2b3c4d@f100.n332.z2.fidonet.org>")


kind, path = sys.argv[1], sys.argv[2]
if kind == "mbox":
    flags_key = "mbox"
    box = mailbox.mbox(path, create=False)
    check_messages(list(box), lambda m: "".join(sorted(m.get_flags(), key="ROAF".index)))
    # mboxrd: the body's "From " lines come back with one '>' fewer than written.
    raw = open(path, "rb").read().decode("utf-8")
    check("From line escaped", "\n>From the desk of Carlo\n" in raw, True)
    check(">From line escaped once more", "\n>>From here on\n" in raw, True)
else:
    flags_key = "maildir"
    box = mailbox.Maildir(path, factory=None, create=False)
    check_messages([box[key] for key in box.keys()], lambda m: m.get_flags())
    for key in box.keys():
        message = box[key]
        sub = message.get_subdir()
        check(decoded(message["Subject"]) + " folder", sub, "cur" if message.get_flags() else "new")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
