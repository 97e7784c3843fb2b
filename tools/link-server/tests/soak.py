"""The link server beside a writer that is killed at random moments.

    soak.py SERVER QLX-TM QLX-TM-WRITER WORK-FOLDER

qlx-link-server holds a TM open all along and is asked through the link as
the macros ask it: a paragraph opened (the lookup: the reply, the match
value and the target it puts in) and, now and then, a new paragraph opened,
given a target and closed with saving (a stored pair). Beside it, round
after round, another process changes the TM: an import of new pairs (which
ends with a reorganisation), an import that overwrites targets, units
deleted and the TM reorganised, a reorganisation alone, a salvage followed
by an attempt to make the TM anew from it; half of the writers are killed
with SIGKILL at a random moment.

What must hold, whatever the timing:
  * while a writer runs, every answer is a refusal or well formed, and a
    100 % match of a TM sentence has that sentence's target;
  * once the writer has ended or been killed, every answer of the server
    equals what a fresh process (qlx-tm lookup) answers then: the same best
    match value and a target among the fresh process's best hits (or the
    server refuses);
  * every pair the server said it stored (Close answered -1) is in a final
    export, with its target; the server never ends, and stops cleanly.

QLX_SOAK_SECONDS sets the length (30 s by default), QLX_SOAK_SEED the
random sequence (7). The figures are printed at the end, one line.
"""

import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

import quelix_link as q

USER = "anna"
UNITS = 60
TOPIC = "203#Word9#English"
# A request may wait out another process's lock (30 s) and more under the
# sanitizers: only a server that does not answer at all is a failure.
REQUEST_SECONDS = 180.0
CURSOR = rb"\_\{\}\_"
WORDS = ["open", "close", "the", "file", "window", "folder", "print", "page", "save", "document", "copy",
         "selected", "text", "into", "new", "tab"]
# The open unit as the server gives it back: "<}value{>" after the source,
# then the target after the cursor, up to the target's paragraph mark.
UNIT = re.compile(rb"<\\\}(\d+)\\\{>\}.*?" + re.escape(CURSOR) + rb"(.*?)\{\\cs0\\sa0", re.S)
FRESH_HIT = re.compile(r"^\d+\. net (-?\d+), .*\n   source: .*\n   target: (.*)$", re.M)


def sentence(n):
    return "Please " + " ".join(WORDS[(n * 7 + i * (n % 5 + 3)) % 16] for i in range(7)) + " item%d." % n


def edited(n):
    """The sentence with a word more: a fuzzy match of it."""
    return sentence(n).replace("Please ", "Please now ", 1)


def target(n, version):
    return "Bitte Eintrag %d Fassung %d." % (n, version)


def word(number):
    """A word for the number: sentences that differ by a number alone are
    the same sentence to the TM (numbers are placeables)."""
    letters = ""
    while True:
        number, digit = divmod(number, 26)
        letters += chr(ord("a") + digit)
        if number == 0:
            return "q" + letters


def paragraph(body):
    return (rb"{\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}{\stylesheet{\s0 Normal;}"
            rb"{\*\cs10 \additive\v quelixMark;}}" + body + rb"\par}")


def write_pairs(path, rows):
    with open(path, "w", encoding="utf-8") as out:
        for source, text in rows:
            out.write("%s\t%s\n" % (source, text))


class Failure(Exception):
    pass


class Soak:
    def __init__(self, server, tool, writer, work, seed):
        self.server, self.tool, self.writer, self.work = server, tool, writer, work
        self.tm = os.path.join(work, "tm")
        self.random = random.Random(seed)
        self.stored = []  # (source, target) the server said it stored
        self.figures = dict(rounds=0, kills=0, writer_refused=0, imports=0, deletes=0, reorganisations=0,
                            salvages=0, recreations=0, compared=0, in_flight=0, refused=0, stores=0,
                            stores_refused=0, mismatches=0, missing=0)
        self.failures = []
        self.writer_reasons = {}  # why writers were refused: how often
        self.proc = None
        self.writing = None  # the writer's command line while it runs

    # ---- the processes
    def tool_run(self, *args):
        done = subprocess.run([self.tool, args[0], "--user", USER, *args[1:]], capture_output=True, text=True)
        return done.returncode, done.stdout, done.stderr

    def start_server(self):
        self.log = open(os.path.join(self.work, "server.out"), "w+")
        self.proc = subprocess.Popen([self.server, "--user", USER, self.tm], stdout=self.log,
                                     stderr=subprocess.STDOUT)
        end = time.monotonic() + 120
        while time.monotonic() < end and self.proc.poll() is None:
            self.log.seek(0)
            if "ready" in self.log.read():
                return
            time.sleep(0.1)
        raise Failure("the server did not become ready")

    def stop_server(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            status = self.proc.wait(120)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            status = None
        self.log.seek(0)
        output = self.log.read()
        if status != 0:
            self.fail("the server ended with status %s:\n%s" % (status, output[-3000:]))

    def fail(self, what):
        print("FAILED:", what, flush=True)
        self.failures.append(what)

    # ---- the link
    def open_unit(self, text):
        """Opens a paragraph of the text: (reply, match value, target, rtf),
        or None when the server refused."""
        q.clipboard_set({q.RTF: paragraph(CURSOR + text.encode())})
        try:
            with q.initiate("Quelix", TOPIC, REQUEST_SECONDS) as conv:
                reply = int(conv.request("Open#1", REQUEST_SECONDS))
                rtf = q.clipboard_get(q.RTF) or b""
        except q.DDEError as error:
            if error.code == 0 and self.proc.poll() is None:
                return None
            raise Failure("the server did not answer Open (%d): %s" % (error.code, error))
        match = UNIT.search(rtf)
        if match is None:
            raise Failure("Open of %r answered %d without an open unit: %r" % (text, reply, rtf[-600:]))
        return reply, int(match.group(1)), match.group(2).decode(), rtf, match

    def lookup(self, text):
        """The server's answer (reply class, value, target), or None for a refusal."""
        answer = self.open_unit(text)
        if answer is None:
            self.figures["refused"] += 1
            return None
        reply, value, found, _, _ = answer
        kind = "exact" if reply in (-3, -4) else "fuzzy" if reply == -2 else "none" if reply == -1 else str(reply)
        return kind, value, found

    def store(self):
        name = word(len(self.stored) + self.figures["stores_refused"] + 1)
        source = "Stored pair %s by the server." % name
        text = "Gespeichert als Paar %s vom Server." % name
        answer = self.open_unit(source)
        if answer is None:
            self.figures["stores_refused"] += 1
            return
        _, _, _, rtf, match = answer
        rtf = rtf[:match.start(2)] + text.encode() + rtf[match.end(2):]
        q.clipboard_set({q.RTF: rtf})
        try:
            with q.initiate("Quelix", TOPIC, REQUEST_SECONDS) as conv:
                reply = int(conv.request("Close#1", REQUEST_SECONDS))
        except q.DDEError as error:
            if error.code == 0 and self.proc.poll() is None:
                self.figures["stores_refused"] += 1
                return
            raise Failure("the server did not answer Close (%d): %s" % (error.code, error))
        if reply == -1:
            self.stored.append((source, text))
            self.figures["stores"] += 1
        else:
            self.fail("Close of %r answered %d" % (source, reply))

    def fresh(self, text):
        """What a fresh process answers: (kind, value, targets of the best hits)."""
        rc, out, err = self.tool_run("lookup", self.tm, "--level", "2", "--", text)
        if rc != 0 or "incomplete" in out:
            raise Failure("qlx-tm lookup %r ended %d:\n%s%s" % (text, rc, out, err))
        hits = [(int(value), found) for value, found in FRESH_HIT.findall(out)]
        if not hits:
            return "none", 0, set()
        best = max(value for value, _ in hits)
        return "hit", best, {found for value, found in hits if value == best}

    def compare(self, text):
        mine = self.lookup(text)
        if mine is None:
            return
        kind, value, found = self.fresh(text)
        self.figures["compared"] += 1
        agrees = (mine[0] == "none" and mine[1] == 0 and mine[2] == "") if kind == "none" else \
            (mine[0] in ("exact", "fuzzy") and mine[1] == value and mine[2] in found)
        if not agrees:
            self.figures["mismatches"] += 1
            self.fail("round %d: %r: the server answered %s, a fresh process %s %d %s"
                      % (self.figures["rounds"], text, mine, kind, value, sorted(found)))

    def in_flight(self):
        """A lookup or a store while the writer works: sound or refused."""
        if self.random.randrange(4) == 0:
            self.store()
            return
        n = self.random.randrange(UNITS) + 1
        exact = self.random.randrange(2) == 0
        mine = self.lookup(sentence(n) if exact else edited(n))
        if mine is None:
            return
        self.figures["in_flight"] += 1
        if exact and mine[1] == 100 and not re.fullmatch(r"Bitte Eintrag %d Fassung \d+\." % n, mine[2]):
            self.figures["mismatches"] += 1
            self.fail("round %d: %r: a 100 %% match with the target %r while the writer ran %s"
                      % (self.figures["rounds"], sentence(n), mine[2], self.writing))

    # ---- the writer
    def writer_round(self):
        """The commands of one writer round: a list of argument lists."""
        rounds = self.figures["rounds"]
        choice = self.random.randrange(6)
        writer = [self.writer, self.tm, "open 4"]
        if choice == 0:
            path = os.path.join(self.work, "import%d.tsv" % rounds)
            write_pairs(path, [("Imported sentence %d of round %d item%d." % (k, rounds, 1000 + rounds * 100 + k),
                                "Importiert %d in Runde %d." % (k, rounds)) for k in range(1, 41)])
            self.figures["imports"] += 1
            return [[self.tool, "import", self.tm, path]]
        if choice == 1:
            path = os.path.join(self.work, "update%d.tsv" % rounds)
            version = 2 + self.random.randrange(9)
            write_pairs(path, [(sentence(n), target(n, version)) for n in range(1, UNITS + 1)])
            self.figures["imports"] += 1
            return [[self.tool, "import", self.tm, path, "--mode", "2"]]
        if choice == 2:
            first = 1 + self.random.randrange(UNITS)
            self.figures["deletes"] += 1
            self.figures["reorganisations"] += 1
            return [writer + ["delete %d %d" % (first, first + self.random.randrange(8)), "reorganise", "close"]]
        if choice == 3:
            self.figures["reorganisations"] += 1
            return [writer + ["reorganise", "close"]]
        if choice == 4:
            self.figures["deletes"] += 1
            unit = 1 + self.random.randrange(UNITS)
            return [writer + ["delete %d %d" % (unit, unit), "close"]]
        salvage = os.path.join(self.work, "salvage.tmx")
        self.figures["salvages"] += 1
        # Made anew only if nobody has it open: the server has, so the
        # create must be refused and the import then adds nothing.
        return [[self.tool, "salvage", self.tm, salvage],
                [self.tool, "create", self.tm, "en-US", "de-DE", "--force"],
                [self.tool, "import", self.tm, salvage]]

    def run_writer(self, commands):
        kill = self.random.randrange(2) == 0
        kill_at = time.monotonic() + self.random.uniform(0.0, 2.0)
        for argv in commands:
            if argv[0] == self.tool:
                argv = argv[:2] + ["--user", USER] + argv[2:]
            self.writing = " ".join(argv[1:]).replace(self.work + os.sep, "")
            writer = subprocess.Popen(argv,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                      env=dict(os.environ, USER=USER))
            while writer.poll() is None:
                if kill and time.monotonic() >= kill_at:
                    writer.kill()
                    writer.wait()
                    self.figures["kills"] += 1
                    return
                self.in_flight()
            out, err = writer.communicate()
            if writer.returncode != 0:
                self.figures["writer_refused"] += 1
                reason = re.sub(r"\d+", "N", (err.strip().splitlines() or ["status %d" % writer.returncode])[-1])
                self.writer_reasons[reason] = self.writer_reasons.get(reason, 0) + 1
                if "AddressSanitizer" in err or "runtime error" in err:
                    self.fail("%s: %s" % (" ".join(argv[1:3]), err[-3000:]))
            elif argv[1] == "create":
                self.figures["recreations"] += 1
                self.fail("the TM was made anew while the server had it open")

    # ---- the soak
    def make_tm(self):
        shutil.rmtree(self.work, ignore_errors=True)
        runtime = os.path.join(self.work, "run")
        os.makedirs(runtime, 0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime
        os.environ["XDG_CONFIG_HOME"] = os.path.join(self.work, "config")
        base = os.path.join(self.work, "base.tsv")
        write_pairs(base, [(sentence(n), target(n, 1)) for n in range(1, UNITS + 1)])
        for args in (["create", self.tm, "en-US", "de-DE"], ["import", self.tm, base]):
            rc, out, err = self.tool_run(*args)
            if rc != 0:
                raise Failure("qlx-tm %s: %s%s" % (args[0], out, err))

    def run(self, seconds):
        self.make_tm()
        self.start_server()
        try:
            end = time.monotonic() + seconds
            while time.monotonic() < end and not self.failures:
                self.figures["rounds"] += 1
                self.run_writer(self.writer_round())
                if self.proc.poll() is not None:
                    raise Failure("the server ended (status %s)" % self.proc.returncode)
                # The answers now, the server's first (a write-level open
                # catches up what a killed writer left), then a fresh
                # process's; and a pair stored with nobody else at work.
                for _ in range(3):
                    n = self.random.randrange(UNITS) + 1
                    self.compare(sentence(n))
                    self.compare(edited(n))
                if self.stored:
                    self.compare(self.random.choice(self.stored)[0])
                self.store()
        finally:
            self.stop_server()
        # Every pair the server stored is in the TM.
        export = os.path.join(self.work, "final.tmx")
        rc, out, err = self.tool_run("export", self.tm, export)
        if rc != 0:
            raise Failure("qlx-tm export: %s%s" % (out, err))
        with open(export, encoding="utf-8") as tmx:
            exported = tmx.read()
        for source, text in self.stored:
            if source not in exported or text not in exported:
                self.figures["missing"] += 1
                self.fail("missing from the export: %s | %s" % (source, text))
        if self.figures["compared"] == 0 or self.figures["stores"] == 0:
            self.fail("nothing compared or stored: %s" % self.figures)


def main(server, tool, writer, work):
    seconds = int(os.environ.get("QLX_SOAK_SECONDS", "30"))
    seed = int(os.environ.get("QLX_SOAK_SEED", "7"))
    soak = Soak(server, tool, writer, work, seed)
    try:
        soak.run(seconds)
    except Failure as failure:
        soak.fail(str(failure))
    f = soak.figures
    print("soak: %(rounds)d rounds, %(kills)d writers killed, %(writer_refused)d writer refusals, %(imports)d imports, "
          "%(deletes)d deletes, %(reorganisations)d reorganisations, %(salvages)d salvages, "
          "%(recreations)d re-creations; %(compared)d answers compared, %(in_flight)d in flight, %(refused)d refused, "
          "%(mismatches)d wrong; %(stores)d pairs stored (%(stores_refused)d refused), %(missing)d missing" % f,
          flush=True)
    for reason, count in sorted(soak.writer_reasons.items()):
        print("writer refused %d times: %s" % (count, reason))
    sys.exit(1 if soak.failures else 0)


if __name__ == "__main__":
    main(*sys.argv[1:5])
