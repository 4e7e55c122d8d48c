#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a realistic Blue Wave packet for the benchmarks: a ZIP archive of .inf, .mix, .fti,
.dat, .xti and newfiles.bw, with echomail that looks and compresses like the real thing.

The texts are English-like prose in wrapped paragraphs, replies that quote lines of earlier
messages of the same area (" JD> ..."), ^A kludge lines (MSGID, REPLY, PID, TZUTC, CHRS), a
signature now and then, a tear line and an origin line. Message lengths run from 300 bytes to
8 KiB, spread log-uniformly. The dates spread evenly over the `--span` days that end with
`--today`, oldest first within every area, so a purge that keeps N days drops about
(span - N) / span of the messages. Everything follows from `--seed`: the same arguments give the
same archive, byte for byte.

`--style` picks other kinds of text, so that sizes can be measured on more than one: `short`
(replies of 60 bytes to 1.5 KiB, so the `.fti` and `.xti` weigh as much as the texts), `ansi`
(colour escapes and CP437 box drawing in 8-bit art), `seenby` (SEEN-BY and ^APATH lines of
node numbers, as some packers leave them), `uue` (code listings and uuencoded attachments
between the prose), `narrow` (prose of the 40 commonest words only: far more repetitive than
mail, as a simpler generator writes it) and `mixed` (each message one of the first five at
random).

Beside the archive it writes NAME.json: message and byte counts, and the messages and text bytes
of every age in days, from which the benchmark script checks the results it measures.

Standard library only. Example:

    make_packets.py --out data/big/bench.999 --dat-mb 200 --seed 1 --today 2025-06-30
"""

import argparse
import datetime
import json
import math
import os
import random
import struct
import sys
import zipfile

INF_HEADER_SIZE = 1230
AREA_RECORD_SIZE = 80
MIX_RECORD_SIZE = 14
FTI_RECORD_SIZE = 186
MAX_TEXT = 8192
MIN_TEXT = 300
STYLES = ("prose", "short", "ansi", "seenby", "uue", "narrow", "mixed")
MIXED_OF = ("prose", "short", "ansi", "seenby", "uue")  # what a mixed packet draws from
NARROW_WORDS = 40
# Text lengths by style, where they differ from MIN_TEXT..MAX_TEXT.
STYLE_LENGTHS = {"short": (60, 1536)}
ESC = "\x1b"
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
CR = "\r"
KLUDGE = "\x01"

# The most common English words, roughly by frequency, then words of the hobby. Together with
# made-up words (names of things, places and programs) they give text whose word statistics, and
# so whose compression, are close to real mail.
COMMON = """
the of and to a in is it you that he was for on are with as I his they be at one have this from
or had by not word but what some we can out other were all there when up use your how said an
each she which do their time if will way about many then them write would like so these her long
make thing see him two has look more day could go come did number sound no most people my over
know water than call first who may down side been now find any new work part take get place made
live where after back little only round man year came show every good me give our under name very
through just form sentence great think say help low line differ turn cause much mean before move
right boy old too same tell does set three want air well also play small end put home read hand
port large spell add even land here must big high such follow act why ask men change went light
kind off need house picture try us again animal point mother world near build self earth father
head stand own page should country found answer school grow study still learn plant cover food sun
four between state keep eye never last let thought city tree cross farm hard start might story saw
far sea draw left late run don't while press close night real life few north open seem together next
white children begin got walk example ease paper group always music those both mark often letter
until mile river car feet care second book carry took science eat room friend began idea fish
mountain stop once base hear horse cut sure watch color face wood main enough plain girl usual young
ready above ever red list though feel talk bird soon body dog family direct pose leave song measure
door product black short numeral class wind question happen complete ship area half rock order fire
south problem piece told knew pass since top whole king space heard best hour better true during
hundred five remember step early hold west ground interest reach fast verb sing listen six table
travel less morning ten simple several vowel toward war lay against pattern slow center love person
money serve appear road map rain rule govern pull cold notice voice unit power town fine certain fly
fall lead cry dark machine note wait plan figure star box noun field rest correct able pound done
beauty drive stood contain front teach week final gave green oh quick develop ocean warm free minute
strong special mind behind clear tail produce fact street inch multiply nothing course stay wheel
full force blue object decide surface deep moon island foot system busy test record boat common gold
possible plane stead dry wonder laugh thousand ago ran check game shape equate hot miss brought heat
snow tire bring yes distant fill east paint language among grand ball yet wave drop heart am present
heavy dance engine position arm wide sail material size vary settle speak weight general ice matter
circle pair include divide syllable felt perhaps pick sudden count square reason length represent
art subject region energy hunt probable bed brother egg ride cell believe fraction forest sit race
window store summer train sleep prove lone leg exercise wall catch mount wish sky board joy winter
sat written wild instrument kept glass grass cow job edge sign visit past soft fun bright gas weather
month million bear finish happy hope flower clothe strange gone jump baby eight village meet root buy
raise solve metal whether push seven paragraph third shall held hair describe cook floor either
result burn hill safe cat century consider type law bit coast copy phrase silent tall sand soil roll
temperature finger industry value fight lie beat excite natural view sense ear else quite broke case
middle kill son lake moment scale loud spring observe child straight consonant nation dictionary milk
speed method organ pay age section dress cloud surprise quiet stone tiny climb cool design poor lot
experiment bottom key iron single stick flat twenty skin smile crease hole trade melody trip office
receive row mouth exact symbol die least trouble shout except wrote seed tone join suggest clean
break lady yard rise bad blow oil blood touch grew cent mix team wire cost lost brown wear garden
equal sent choose fell fit flow fair bank collect save control decimal gentle woman captain practice
separate difficult doctor please protect noon whose locate ring character insect caught period
indicate radio spoke atom human history effect electric expect crop modern element hit student corner
party supply bone rail imagine provide agree thus capital won't chair danger fruit rich thick soldier
process operate guess necessary sharp wing create neighbor wash bat rather crowd corn compare poem
string bell depend meat rub tube famous dollar stream fear sight thin triangle planet hurry chief
colony clock mine tie enter major fresh search send yellow gun allow print dead spot desert suit
current lift rose continue block chart hat sell success company subtract event particular deal swim
term opposite wife shoe shoulder spread arrange camp invent cotton born determine quart nine truck
noise level chance gather shop stretch throw shine property column molecule select wrong gray repeat
require broad prepare salt nose plural anger claim continent oxygen sugar death pretty skill women
season solution magnet silver thank branch match suffix especially fig afraid huge sister steel
discuss forward similar guide experience score apple bought led pitch coat mass card band rope slip
win dream evening condition feed tool total basic smell valley nor double seat arrive master track
parent shore division sheet substance favor connect post spend chord fat glad original share station
dad bread charge proper bar offer segment slave duck instant market degree populate chick dear enemy
reply drink occur support speech nature range steam motion path liquid log meant quotient teeth shell
neck
modem baud sysop node net zone echo echomail netmail board message messages packet reader door
upload download file files archive zip arc lha caller callers bbs mailer tosser nodelist point
points boss hub uplink downlink software hardware computer drive disk floppy printer monitor
keyboard mouse memory megabyte kilobyte port serial cable line phone phones long-distance call
calls dial busy signal connect connection online offline weekend tonight yesterday tomorrow thanks
regards hello anyone anybody someone somebody everyone really actually probably maybe anyway though
although however because while since unless already almost quite pretty rather lot lots guess
suppose wonder recall remember forgot mention mentioned agree disagree point sure right wrong fine
okay ok yeah nope version release beta bug bugs fix fixed patch config setup install running
problem problems crash crashed reboot dos windows unix linux os/2 amiga atari commodore 386 486
pentium 14400 28800 33600 56k v.34 v.90 zmodem ymodem xmodem protocol transfer error errors
""".split()

# Runs of words that come together in conversation; drawn like single words, near the head.
PHRASES = """I think|of the|in the|it is|you can|I don't know|to be|on the|for the|at the|
I have|I had|do you|have you|if you|that is|it was|there is|there are|I would|you would|
I'm not sure|as far as I know|by the way|in my opinion|to tell the truth|a lot of|one of the|
I guess|as well|at least|most of the|some of the|all of the|I have to say|to do with|
in fact|of course|for example|the other day|last week|next week|this weekend|a couple of|
on the other hand|I agree|I don't think|you know|I mean|kind of|sort of|it seems|
thanks for the|let me know|as soon as|a few|right now|at all|in any case|not really|
the same|the best|the first time|the last time|I was|we were|they were|he said|she said|
you said|I remember|I used to|we used to|it would be|it will be|would have|could be|
should be|has been|have been|had been|the sysop|the BBS|the echo|this echo|the modem|
my modem|the board|the message|your message|my message|the file|the files|the network|
the nodelist|long distance|the phone|the phone bill|the new version|the old version|
my computer|a new|the whole|every time|all the time|for a while|a long time|
in the first place|as a matter of fact|to be honest|not at all|I hope|I wonder|
I wonder if|if I remember right|quite a few|a bit|a little|more or less|
at the moment|these days|back then|years ago|so far|so much|too much|
""".replace("\n", "").split("|")

NAMES_FIRST = """John Mary Robert Linda Michael Barbara William Susan David Karen Richard Nancy Joseph
Lisa Thomas Betty Charles Helen Christopher Sandra Daniel Donna Matthew Carol Anthony Ruth Mark Sharon
Donald Michelle Steven Laura Paul Sarah Andrew Kimberly Joshua Deborah Kenneth Jessica Kevin Shirley
Brian Cynthia George Angela Edward Melissa Ronald Brenda Timothy Amy Jason Anna Jeffrey Rebecca Ryan
Virginia Jacob Kathleen Gary Pamela Nicholas Martha Eric Debra Jonathan Amanda Stephen Stephanie Larry
Carolyn Justin Christine Scott Marie Brandon Janet Frank Catherine Benjamin Frances Gregory Ann Samuel
Joyce Raymond Diane Patrick Alice Alexander Julie Jack Heather Dennis Teresa Jerry Doris Tyler Gloria
Aaron Evelyn Jose Jean Henry Cheryl Adam Mildred Douglas Katherine Nathan Joan Peter Ashley Zachary
Judith Kyle Rose Walter Janice Harold Kelly Jeremy Nicole Ethan Judy Carl Christina Keith Kathy Roger
Theresa Gerald Beverly Christian Denise Terry Tammy Sean Irene Arthur Jane Austin Lori Noah Rachel
Lawrence Marilyn Jesse Andrea Joe Kathryn Bryan Louise Billy Sara Jordan Anne Albert Jacqueline Dylan
Wanda Bruce Bonnie Willie Julia Gabriel Ruby Alan Lois Juan Tina Logan Phyllis Wayne Norma Ralph Paula
Roy Diana Eugene Annie Randy Lillian Vincent Emily Russell Robin Louis Peggy Philip Crystal Bobby Gladys
Johnny Rita Bradley Dawn""".split()

NAMES_LAST = """Smith Johnson Williams Brown Jones Garcia Miller Davis Rodriguez Martinez Hernandez Lopez
Gonzalez Wilson Anderson Thomas Taylor Moore Jackson Martin Lee Perez Thompson White Harris Sanchez
Clark Ramirez Lewis Robinson Walker Young Allen King Wright Scott Torres Nguyen Hill Flores Green
Adams Nelson Baker Hall Rivera Campbell Mitchell Carter Roberts Gomez Phillips Evans Turner Diaz Parker
Cruz Edwards Collins Reyes Stewart Morris Morales Murphy Cook Rogers Gutierrez Ortiz Morgan Cooper
Peterson Bailey Reed Kelly Howard Ramos Kim Cox Ward Richardson Watson Brooks Chavez Wood James Bennett
Gray Mendoza Ruiz Hughes Price Alvarez Castillo Sanders Patel Myers Long Ross Foster Jimenez Powell
Jenkins Perry Russell Sullivan Bell Coleman Butler Henderson Barnes Gonzales Fisher Vasquez Simmons
Romero Jordan Patterson Alexander Hamilton Graham Reynolds Griffin Wallace Moreno West Cole Hayes Bryant
Herrera Gibson Ellis Tran Medina Aguilar Stevens Murray Ford Castro Marshall Owens Harrison Fernandez
McDonald Woods Washington Kennedy Wells Vargas Henry Chen Freeman Webb Tucker Guzman Burns Crawford
Olson Simpson Porter Hunter Gordon Mendez Silva Shaw Snyder Mason Dixon Munoz Hunt Hicks Holmes Palmer
Wagner Black Robertson Boyd Rose Stone Salazar Fox Warren Mills Meyer Rice Schmidt Garza Daniels
Ferguson Nichols Stephens Soto Weaver Ryan Gardner Payne Grant Dunn Kelley Spencer Hawkins Arnold
Pierce Vazquez Hansen Peters Santos Hart Bradley Knight Elliott Cunningham Duncan Armstrong Hudson
Carroll Lane Riley Andrews Alvarado Ray Delgado Berry Perkins Hoffman Johnston Matthews Pena Richards
Contreras Willis Carpenter Lawrence Sandoval""".split()

SYLLABLES = """ba be bi bo bu ca ce ci co cu da de di do du fa fe fi fo fu ga ge gi go gu ha he hi ho
hu ja jo ka ke ki ko la le li lo lu ma me mi mo mu na ne ni no nu pa pe pi po pu ra re ri ro ru sa
se si so su ta te ti to tu va ve vi vo wa we wi wo ya yo za ze zo bar ber bin bor car cor dan den der
dor fan fer gar gor han her kan ker lan len lin lor man mar men mer min mon nar nor pan par per por
ran ren rin ron san sar sen ser sin son tan tar ten ter tin ton van ver vin ston ley ton ford wick
shire land dale ville port field""".split()


def zipf_cumulative(count, exponent):
    total = 0.0
    out = []
    for rank in range(1, count + 1):
        total += 1.0 / rank ** exponent
        out.append(total)
    return out


class Prose:
    """English-like sentences and wrapped paragraphs. The vocabulary is the same for every packet
    (it comes from a fixed seed); the words drawn from it come from `rng`, the packet's own."""

    def __init__(self, rng, tail_words=1500, exponent=1.1):
        self.rng = rng
        vocabulary_rng = random.Random(1)
        made_up = set()
        while len(made_up) < tail_words:
            made_up.add("".join(vocabulary_rng.choice(SYLLABLES)
                                for _ in range(vocabulary_rng.choice((2, 2, 3, 3, 4)))))
        # Common words first, roughly by frequency, then the made-up tail in a fixed order.
        tail = sorted(made_up)
        vocabulary_rng.shuffle(tail)
        common = list(dict.fromkeys(COMMON))
        phrases = [p for p in PHRASES if p]
        # Phrases take every third place from the 10th on, as often as common words.
        head = common[:10]
        for i, word in enumerate(common[10:]):
            head.append(word)
            if i % 2 == 1 and phrases:
                head.append(phrases.pop(0))
        self.words = head + phrases + tail
        self.cum = zipf_cumulative(len(self.words), exponent)

    def _words(self, k):
        return self.rng.choices(self.words, cum_weights=self.cum, k=k)

    def sentence(self):
        rng = self.rng
        drawn = self._words(rng.randint(4, 22))
        ws = [w for i, w in enumerate(drawn) if i == 0 or w != drawn[i - 1]]  # no "the the"
        n = len(ws)
        if n > 8 and rng.random() < 0.35:
            ws[rng.randint(3, n - 3)] += ","
        ws[0] = ws[0][:1].upper() + ws[0][1:]
        return " ".join(ws) + rng.choice(".....?!")

    def paragraph(self, width, sentences):
        """Lines of at most `width` columns."""
        words = " ".join(self.sentence() for _ in range(sentences)).split(" ")
        lines = []
        line = ""
        for w in words:
            if not line:
                line = w
            elif len(line) + 1 + len(w) <= width:
                line += " " + w
            else:
                lines.append(line)
                line = w
        if line:
            lines.append(line)
        return lines


class Network:
    """Addresses, people and systems of one imaginary FidoNet-style network: the same for every
    packet (a fixed seed); who writes each message is drawn with `rng`, the packet's own."""

    def __init__(self, rng, people=600, systems=250):
        self.rng = rng
        fixed = random.Random(2)
        self.systems = []
        for _ in range(systems):
            name = "".join(fixed.choice(SYLLABLES) for _ in range(fixed.randint(2, 3))).title()
            kind = fixed.choice(["BBS", "Online", "Point", "Connection", "Systems", "Exchange",
                               "Node", "Retreat", "Cave", "Station"])
            addr = (1, fixed.randint(100, 399), fixed.randint(1, 999))
            self.systems.append((f"{name} {kind}", addr))
        self.people = []
        for _ in range(people):
            name = f"{fixed.choice(NAMES_FIRST)} {fixed.choice(NAMES_LAST)}"
            self.people.append((name, fixed.randrange(len(self.systems))))
        self.editors = [f"{n} {fixed.randint(1, 4)}.{fixed.randint(0, 9)}{s}" for n, s in (
            ("Quillpoint", ""), ("EchoScribe", "/32"), ("Penmark", "+"), ("MailSmith", "/2"),
            ("TextLoom", ""), ("Letterbox", "/DOS"), ("Scriptorium", ""))]

    def person(self):
        return self.people[self.rng.randrange(len(self.people))]


def initials(name):
    parts = name.split()
    return "".join(p[0] for p in parts[:2]).upper()


def fit(text, width):
    raw = text.encode("cp437", "replace")[:width]
    return raw + b"\0" * (width - len(raw))


def date_text(when):
    return (f"{when.day:02d} {MONTHS[when.month - 1]} {when.year % 100:02d}  "
            f"{when.hour:02d}:{when.minute:02d}:{when.second:02d}")


class AreaPlan:
    def __init__(self, number, tag, title, flags):
        self.number = number
        self.tag = tag
        self.title = title
        self.flags = flags


def plan_areas(count):
    """The host system's area list: the same for every packet of the benchmark."""
    rng = random.Random(20250101)
    topics = ["SYSOP", "MODEMS", "DOS", "OS2", "AMIGA", "ATARI", "LINUX", "HAMRADIO", "COOKING",
              "GARDEN", "CARS", "BOATS", "BOOKS", "MOVIES", "MUSIC", "SCIFI", "POLITICS", "NEWS",
              "HUMOR", "CHESS", "GAMES", "PROGRAMMING", "PASCAL", "C_ECHO", "ASM", "HARDWARE",
              "NETMAIL", "WEATHER", "TRAVEL", "HISTORY", "SCIENCE", "SPACE", "PHOTO", "PETS",
              "FISHING", "HEALTH", "JOBS", "FORSALE", "WANTED", "LEGAL"]
    areas = []
    for i in range(count):
        topic = topics[i % len(topics)]
        tag = topic if i < len(topics) else f"{topic}_{i // len(topics) + 1}"
        title = f"{topic.replace('_', ' ').title()} discussion, part {i // len(topics) + 1}"
        # Numbers as a host system hands them out: ascending, not contiguous.
        number = 1 + i * 3 + rng.randint(0, 2)
        areas.append(AreaPlan(number, tag[:20], title, rng.choice((0x0001, 0x0003, 0x0041))))
    return areas


def ansi_lines(rng, width):
    """A few lines of 8-bit art: colour escapes, shades and box drawing, as signatures and
    door-game scores are drawn."""
    shades = "\u2591\u2592\u2593\u2588\u2580\u2584\u2550\u2551\u2554\u2557\u255a\u255d\u2500\u2502"
    lines = []
    for _ in range(rng.randint(2, 8)):
        line = ""
        while len(line) < width - 12:
            if rng.random() < 0.3:
                line += f"{ESC}[{rng.choice((0, 1))};{rng.randint(30, 37)}m"
            ch = rng.choice(shades)
            line += ch * rng.randint(1, 9)
        lines.append(line + f"{ESC}[0m")
    return lines


def seenby_lines(rng):
    """SEEN-BY and ^APATH lines: net/node lists in ascending order, as a tosser writes them."""
    lines = []
    for _ in range(rng.randint(1, 4)):
        nets = sorted(rng.sample(range(100, 400), rng.randint(2, 6)))
        parts = []
        for n in nets:
            nodes = sorted(rng.sample(range(1, 999), rng.randint(1, 6)))
            parts.append(f"{n}/{nodes[0]}" + "".join(f" {x}" for x in nodes[1:]))
        lines.append("SEEN-BY: " + " ".join(parts))
    lines.append(f"{KLUDGE}PATH: " + " ".join(f"{rng.randint(100, 399)}/{rng.randint(1, 999)}"
                                               for _ in range(rng.randint(1, 5))))
    return lines


def uue_lines(rng, prose):
    """A code listing or a uuencoded attachment: text that compresses far less than prose."""
    if rng.random() < 0.5:
        names = [w for w in prose._words(8) if w.isalpha()] or ["x"]
        return [f"{' ' * 4 * rng.randint(0, 3)}{rng.choice(names)}"
                f"{rng.choice(('(', ' := ', ' = ', '[', '.'))}{rng.choice(names)}"
                f"{rng.choice((');', ';', '];', ' + 1;', ''))}" for _ in range(rng.randint(3, 15))]
    lines = [f"begin 644 {prose._words(1)[0][:8]}.zip"]
    for _ in range(rng.randint(3, 30)):
        lines.append("M" + "".join(chr(32 + rng.randrange(64)) for _ in range(60)))
    return lines + ["`", "end"]



def build(args):
    rng = random.Random(args.seed)
    prose = Prose(rng)
    if args.style == "narrow":
        prose.words = prose.words[:NARROW_WORDS]
        prose.cum = zipf_cumulative(NARROW_WORDS, 1.1)
    net = Network(rng)
    today = datetime.date.fromisoformat(args.today)
    areas = plan_areas(args.areas)
    target = int(args.dat_mb * 1_000_000)

    # How the traffic spreads over the areas: a few busy ones, many quiet ones, some silent.
    weights = [1.0 / (rank ** 0.8) for rank in range(1, len(areas) + 1)]
    rng.shuffle(weights)
    silent = set(rng.sample(range(len(areas)), k=len(areas) // 10))
    total_weight = sum(w for i, w in enumerate(weights) if i not in silent)

    login = "JOHN DOE"
    min_text, max_text = STYLE_LENGTHS.get(args.style, (MIN_TEXT, MAX_TEXT))
    if args.style == "mixed":
        min_text = min(lo for lo, _ in STYLE_LENGTHS.values())
    log_min, log_max = math.log(min_text), math.log(max_text)

    fti = bytearray()
    mix = bytearray()
    xti = bytearray()
    age_counts = [0] * args.span
    age_bytes = [0] * args.span
    messages = 0
    dat_bytes = 0
    # Ages from 0 (today) to span - 1 days.
    first_time = (datetime.datetime.combine(today, datetime.time())
                  - datetime.timedelta(days=args.span - 1))

    zinfo_time = (today.year, today.month, today.day, 3, 0, 0)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    tmp_out = args.out + ".part"
    zf = zipfile.ZipFile(tmp_out, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=6)

    def member(name):
        info = zipfile.ZipInfo(f"{args.id}{name}" if name.startswith(".") else name, zinfo_time)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        return info

    dat = zf.open(member(".dat"), "w", force_zip64=False)
    msgid_counter = rng.randrange(1 << 31)

    for index, area in enumerate(areas):
        if index in silent:
            continue
        quota = target * weights[index] / total_weight
        area_bytes = 0
        bodies = []  # the last messages of the area: (author, own lines, subject, number)
        subjects = [" ".join(prose._words(rng.randint(2, 6))).capitalize() for _ in range(12)]
        area_fti_start = len(fti)
        personal = 0
        count = 0
        number = rng.randint(1, 400)
        records = []
        while area_bytes < quota or count == 0:
            length = int(math.exp(rng.uniform(log_min, log_max)))
            author, system = net.person()
            sys_name, (zone, netn, node) = net.systems[system]
            reply = bodies and rng.random() < 0.65
            if reply:
                parent = rng.randrange(max(0, len(bodies) - 6), len(bodies))
                p_author, p_lines, p_subject, p_number = bodies[parent]
                to = p_author
                subject = p_subject if p_subject.startswith("Re: ") else "Re: " + p_subject
            else:
                to = login.title() if rng.random() < 0.04 else (
                    "All" if rng.random() < 0.6 else net.person()[0])
                subject = rng.choice(subjects)
            # Only a mixed packet draws a style per message, so a prose packet stays as it was.
            kind = rng.choice(MIXED_OF) if args.style == "mixed" else args.style
            msgid_counter = (msgid_counter + rng.randint(1, 5000)) & 0xFFFFFFFF
            head = [f"{KLUDGE}MSGID: {zone}:{netn}/{node} {msgid_counter:08x}"]
            if reply:
                head.append(f"{KLUDGE}REPLY: 1:{rng.randint(100, 399)}/{rng.randint(1, 999)} "
                            f"{rng.randrange(1 << 32):08x}")
            editor = net.editors[system % len(net.editors)]
            tail = [""]
            if kind == "short":
                # A one-liner: the kludges its editor always writes, and little else.
                if rng.random() < 0.5:
                    tail.append(f"--- {editor}")
            else:
                head.append(f"{KLUDGE}PID: {editor}")
                if rng.random() < 0.7:
                    head.append(f"{KLUDGE}TZUTC: {rng.choice(['-0500', '-0600', '-0800', '0000', '0100'])}")
                head.append(f"{KLUDGE}CHRS: CP437 2")
                greet = to.split()[0] if to != "All" else "All"
                head.append(f"{rng.choice(['Hello', 'Hi', 'Greetings', 'Hey'])} {greet}!")
                head.append("")
                if rng.random() < 0.3:
                    tail += [f"{author.split()[0]}", ""]
                tail.append(f"--- {editor}")
                tail.append(f" * Origin: {sys_name} ({zone}:{netn}/{node})")
                if kind == "seenby":
                    tail += seenby_lines(rng)
            width = rng.choice((72, 74, 76, 78))
            body = []
            plain = []
            used = sum(len(x) + 1 for x in head) + sum(len(x) + 1 for x in tail)
            quote_from = 0
            tag = " " + initials(to) + "> " if rng.random() < 0.8 else "> "
            while used < length:
                if reply and quote_from < len(p_lines) and rng.random() < 0.55:
                    n = rng.randint(1, 5)
                    chunk = [tag + q for q in p_lines[quote_from:quote_from + n] if q]
                    quote_from += n + rng.randint(0, 4)
                    if chunk:
                        chunk.append("")
                elif kind == "ansi" and rng.random() < 0.3:
                    chunk = ansi_lines(rng, width) + [""]
                elif kind == "uue" and rng.random() < 0.25:
                    chunk = uue_lines(rng, prose) + [""]
                else:
                    sentences = 1 if kind == "short" else rng.randint(1, 5)
                    chunk = prose.paragraph(width, sentences)
                    plain += chunk + [""]
                    chunk.append("")
                body += chunk
                used += sum(len(x) + 1 for x in chunk)
            text_lines = head + body + tail
            text = CR.join(text_lines) + CR
            raw = text.encode("cp437", "replace")
            while len(raw) > max_text and body:
                body.pop()
                raw = (CR.join(head + body + tail) + CR).encode("cp437", "replace")
            assert len(raw) <= MAX_TEXT
            dat.write(raw)

            records.append([author, to, subject, raw, number,
                            p_number if reply else 0, (zone, netn, node)])
            bodies.append((author, plain, subject, number))
            if len(bodies) > 12:
                bodies.pop(0)
            number += 1
            count += 1
            area_bytes += len(raw)

        # Dates: evenly over the span, oldest first within the area.
        seconds = args.span * 86400
        stamps = sorted(rng.randrange(seconds) for _ in range(count))
        for (author, to, subject, raw, num, reply_to, (zone, netn, node)), s in zip(records, stamps):
            when = first_time + datetime.timedelta(seconds=s)
            age = (today - when.date()).days
            age_counts[age] += 1
            age_bytes[age] += len(raw)
            if to.upper() == login:
                personal += 1
            fti += (fit(author, 36) + fit(to, 36) + fit(subject, 72) + fit(date_text(when), 20)
                    + struct.pack("<HHHIIHHHH", num & 0xFFFF, reply_to & 0xFFFF, 0,
                                  dat_bytes, len(raw), 0, zone, netn, node))
            xti += bytes((rng.choice((0, 0, 0, 1, 3)), 0))  # the reader's marks on a few
            dat_bytes += len(raw)
            messages += 1
        mix += (fit(str(area.number), 6)
                + struct.pack("<HHI", count, personal, area_fti_start))
        if count > 65535:
            sys.exit(f"area {area.number}: {count} messages do not fit in a .mix record")
    dat.close()

    inf = bytearray(INF_HEADER_SIZE)
    inf[0] = 3
    def put(offset, text, width):
        inf[offset:offset + width] = fit(text, width)
    put(66, "1", 9)
    put(76, login, 43)
    put(119, "Jonny", 43)
    struct.pack_into("<HHHH", inf, 184, 1, 234, 56, 0)
    put(192, "Sam Sysop", 41)
    struct.pack_into("<H", inf, 233, 0x0004)
    put(235, "Benchmark Heights BBS", 65)
    inf[300] = 5
    for i, word in enumerate(["FIDO", "MODEM", "ZMODEM"]):
        put(309 + 21 * i, word, 21)
    put(729, "Thanks for the reply!", 80)
    struct.pack_into("<HHHH", inf, 976, INF_HEADER_SIZE, AREA_RECORD_SIZE, MIX_RECORD_SIZE,
                     FTI_RECORD_SIZE)
    inf[985] = 35
    inf[986] = 71
    put(987, args.id.upper(), 9)
    for area in areas:
        inf += (fit(str(area.number), 6) + fit(area.tag, 21) + fit(area.title, 50)
                + struct.pack("<H", area.flags) + b"\0")

    newfiles = "".join(
        f"{''.join(rng.choice(SYLLABLES) for _ in range(3)).upper()[:8]}.ZIP"
        f" {rng.randint(10, 900):>4}K  {' '.join(prose._words(rng.randint(4, 9)))}\r\n"
        for _ in range(60)).encode("cp437", "replace")

    for name, data in ((".inf", inf), (".mix", mix), (".fti", fti), (".xti", xti),
                       ("newfiles.bw", newfiles)):
        zf.writestr(member(name), bytes(data))
    zf.close()
    os.replace(tmp_out, args.out)

    infos = {i.filename: i for i in zipfile.ZipFile(args.out).infolist()}
    dat_info = infos[f"{args.id}.dat"]
    manifest = {
        "archive": os.path.basename(args.out),
        "packet_id": args.id,
        "seed": args.seed,
        "today": args.today,
        "span_days": args.span,
        "areas": len(areas),
        "areas_with_messages": len(areas) - len(silent),
        "messages": messages,
        "dat_bytes": dat_bytes,
        "dat_compressed": dat_info.compress_size,
        "archive_bytes": os.path.getsize(args.out),
        "messages_by_age": age_counts,
        "dat_bytes_by_age": age_bytes,
    }
    with open(os.path.splitext(args.out)[0] + ".json", "w") as f:
        json.dump(manifest, f, indent=1)
    print(f"{args.out}: {messages} messages, {dat_bytes / 1e6:.1f} MB of texts, "
          f"deflated {dat_bytes / dat_info.compress_size:.2f}:1, "
          f"archive {manifest['archive_bytes'] / 1e6:.1f} MB")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", required=True, help="archive to write, e.g. data/big/bench.999")
    ap.add_argument("--id", default=None, help="packet id of the members (default: archive name "
                    "up to its first dot)")
    ap.add_argument("--dat-mb", type=float, required=True, help="size of the texts in MB (10^6)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--today", default="2025-06-30", help="the newest messages' date, YYYY-MM-DD")
    ap.add_argument("--span", type=int, default=90, help="days the dates spread over")
    ap.add_argument("--areas", type=int, default=200)
    ap.add_argument("--style", choices=STYLES, default="prose", help="the kind of texts")
    args = ap.parse_args()
    if args.id is None:
        args.id = os.path.basename(args.out).split(".")[0]
    build(args)


if __name__ == "__main__":
    main()
