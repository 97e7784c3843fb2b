#!/usr/bin/env python3
"""Kill and damage campaigns against qlx-tm.

  tm_campaign.py kill   --tool QLX-TM --work DIR [--rounds N] [--seed S]
                        [--batch QLX-BATCH] [--link-server QLX-LINK-SERVER]
  tm_campaign.py inject --tool QLX-TM --work DIR [--points N]
  tm_campaign.py damage --tool QLX-TM --work DIR [--flips N] [--cuts N] [--zeroes N] [--files EXT,...]
                        [--whole EXT,...] [--seed S]
  (every mode: [--units N], the units of the base TM, 200 by default)

kill: a TM of base units is copied, one operation (an import of pairs, whose
second half is the reorganisation, an import of TMX unit by unit, an export,
a create over an existing TM; with --batch an analyse of a document that
also makes a project TM; with --link-server the link server's stores, the
server killed while a client stores pairs one by one, or an import beside
the storing server killed) runs and is killed with SIGKILL at a random
moment. After each kill:
  * no stray file is left once the TM has been opened once (journals,
    reorganisation markers and targets, reserved names, part files of an
    export once the export is run again, the scratch analysis TM of an
    analyse once the analyse is run again);
  * every reader at every level opens the TM (info, lookups at levels 2-5;
    at level 2 an answer from a fuzzy index still behind is called
    incomplete, status 1);
  * the TU count equals the number of TUs an export writes;
  * a fuzzy lookup finds a base unit with a word changed;
  * every pair the link server said it stored is in the export;
  * check, run last, finds nothing wrong.

inject: the same import, killed by strace at the n-th rename, fsync,
fdatasync, unlink and ftruncate (--points values of n spread over the count
a whole import makes, or every n with --points 0), and the same checks;
then the renames that put the import's rebuild in place refused with EIO
(the n-th alone, and from the n-th on): the import, committed, ends with 0
and says so, and after one open the TM holds every unit.

damage: each file of a TM is damaged (bytes flipped, cut short, a 4 KB page
zeroed; and for the files --whole names, the word list by default, whole:
its magic changed, emptied, its first page zeroed, removed) one damage at
a time, and every command must end either with a
clear error (a "qlx-tm: ..." line, no crash, no sanitizer report) or with a
correct answer: an exact and a fuzzy lookup of a unit that answer without
it are wrong unless check, run on the TM as the damage left it, finds the
damage; salvage then must write every unit whose record is intact. A whole fuzzy-index file (mdf, mtf,
mwf) damaged costs fuzzy lookups only: info, the exact lookup and the
export must answer, and an import is either refused or adds its unit.
--files limits the damage to some of the TM's files (by extension).

The short modes (the defaults) run in CI through ctest; long runs are by
hand (for example --rounds 200). Exit status 0 when every round passed.
"""

import argparse
import os
import threading
import random
import re
import shutil
import signal
import subprocess
import sys
import time

WORDS = ("alpha beta gamma delta printer paper file folder open close save load network error device table "
         "window screen cable driver socket memory disk backup server client record field column index").split()
TM_FILES = {"tmq", "iix", "mdf", "mtf", "mwf"}
FUZZY_FILES = {"mdf", "mtf", "mwf"}
# Damages of a whole file, each a round of its own for every file --whole names.
WHOLE_DAMAGES = ("magic", "empty", "missing", "zero-first")


def pairs(first, count, seed):
    rng = random.Random(seed)
    out = []
    for n in range(first, first + count):
        source = " ".join(rng.choice(WORDS) for _ in range(7)) + " number %d." % n
        out.append((source, "Ziel " + source))
    return out


def log_entries(path):
    # The entries of a record file's log (docs/formats/record-file.md):
    # (kind, key, start, end) from offset 72 to the header's log end.
    data = open(path, "rb").read()
    end = int.from_bytes(data[48:56], "little")
    out = []
    at = 72
    while at + 16 <= end:
        kind = data[at + 2]
        key = int.from_bytes(data[at + 4:at + 8], "little")
        length = int.from_bytes(data[at + 8:at + 12], "little")
        size = (16 + length + 7) // 8 * 8
        out.append((kind, key, at, at + size))
        at += size
    return out


def count_units(tmx):
    return len(re.findall(r"<tu[\s>]", open(tmx, encoding="utf-8", errors="replace").read()))


def write_pairs(path, rows):
    with open(path, "w", encoding="utf-8") as f:
        for source, target in rows:
            f.write(source + "\t" + target + "\n")


def write_document(path, sentences):
    """A plain RTF document, one paragraph per sentence."""
    with open(path, "w", encoding="ascii") as f:
        f.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n")
        for sentence in sentences:
            f.write(sentence + "\\par\n")
        f.write("}\n")


# The Writer macros' link module, from the source tree.
LINK_MODULE = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))),
                           "Macros", "LibreOffice", "Scripts", "python", "pythonpath")
# The link's paragraphs as the Writer macros send them: the cursor marker
# where the unit opens.
LINK_CURSOR = b"\\_\\{\\}\\_"


# The open unit's target as the server writes it: what the user types
# goes in place of group 2.
LINK_TARGET = re.compile(rb"(<\\\}0\\\{>\}.*?\{\\lang[0-9]+ )(.*?)(\{\\cs0\\sa0)", re.S)


def link_paragraph(body):
    return (b"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}"
            b"{\\*\\cs10 \\additive\\v quelixMark;}}" + body + b"\\par}")


class Campaign:
    def __init__(self, tool, work, units=200, batch=None, link_server=None):
        self.units = units
        self.tool = os.path.abspath(tool)
        self.batch = os.path.abspath(batch) if batch else None
        self.link_server = os.path.abspath(link_server) if link_server else None
        self.work = os.path.abspath(work)
        self.env = dict(os.environ)
        self.env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        # The programs' settings are the campaign's own: the user's never change.
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.work, "config")
        self.failures = 0
        self.units_lost = 0

    def run(self, *args, timeout=600):
        # A command that does not end in time counts as a hang (exit -999).
        try:
            p = subprocess.run([self.tool, *args], capture_output=True, text=True, env=self.env, timeout=timeout,
                               errors="replace")
        except subprocess.TimeoutExpired:
            return -999, "", "qlx-tm %s: no end after %d s" % (" ".join(args), timeout)
        return p.returncode, p.stdout, p.stderr

    def must(self, *args):
        rc, out, err = self.run(*args)
        if rc != 0:
            raise RuntimeError("qlx-tm %s: exit %d\n%s%s" % (" ".join(args), rc, out, err))
        return out

    def fail(self, where, what):
        self.failures += 1
        print("FAIL %s: %s" % (where, what), flush=True)

    # ---- the base TM
    def make_base(self):
        self.base = os.path.join(self.work, "base")
        shutil.rmtree(self.base, ignore_errors=True)
        os.makedirs(self.base)
        self.base_pairs = pairs(0, self.units, 1)
        self.more_pairs = pairs(200, 1200, 2)
        write_pairs(os.path.join(self.work, "base.tsv"), self.base_pairs)
        write_pairs(os.path.join(self.work, "more.tsv"), self.more_pairs)
        self.must("create", os.path.join(self.base, "a"), "en-US", "de-DE")
        self.must("import", os.path.join(self.base, "a"), os.path.join(self.work, "base.tsv"))
        # A TMX file of further units, for the unit-by-unit import.
        side = os.path.join(self.work, "side")
        shutil.rmtree(side, ignore_errors=True)
        os.makedirs(side)
        self.must("create", os.path.join(side, "s"), "en-US", "de-DE")
        write_pairs(os.path.join(self.work, "side.tsv"), self.more_pairs[:400])
        self.must("import", os.path.join(side, "s"), os.path.join(self.work, "side.tsv"))
        self.tmx = os.path.join(self.work, "side.tmx")
        self.must("export", os.path.join(side, "s"), self.tmx, "--format", "tmx")
        # A document for analyse: base units, base units with a word
        # changed, and new sentences.
        self.document = os.path.join(self.work, "doc.rtf")
        write_document(self.document, [self.base_pairs[n][0] for n in range(0, self.units, 3)] +
                       [self.fuzzy_query(n)[1] for n in range(1, self.units, 3)] +
                       [source for source, _ in self.more_pairs[:150]])

    def operations(self, tm, folder):
        """The killed operations: qlx-tm's arguments, or the whole command
        line of another program (a list starting with its path)."""
        out = {
            "import": ["import", tm, os.path.join(self.work, "more.tsv")],
            "import-tmx": ["import", tm, self.tmx, "--mode", "2"],
            "export": ["export", tm, os.path.join(folder, "out.tmx"), "--format", "tmx"],
            "create": ["create", tm, "en-US", "de-DE", "--force"],
        }
        if self.batch:
            # The project TM goes into a folder of its own: what a killed
            # analyse leaves of it is not the TM's.
            out["analyse"] = [self.batch, tm, "--log", os.path.join(folder, "out", "analysis.log"), "--mode",
                              "analyse", "--project-tm", os.path.join(folder, "out", "project"), "--replace-tm",
                              self.document]
        return out

    def command(self, argv):
        return argv if os.path.isabs(argv[0]) else [self.tool, *argv]

    def link_operations(self):
        # The server killed while it stores, or an import beside it.
        return ("link-store", "link-store-beside-import") if self.link_server else ()

    def fresh_copy(self, name):
        folder = os.path.join(self.work, name)
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(self.base, folder)
        os.makedirs(os.path.join(folder, "out"))
        return folder, os.path.join(folder, "a")

    def timed(self, argv):
        start = time.monotonic()
        subprocess.run(self.command(argv), capture_output=True, env=self.env)
        return time.monotonic() - start

    # ---- what must hold after a kill
    def check_after(self, where, folder, tm, operation, stored=()):
        created = operation == "create"
        # One open of every kind: the recovery runs in the first.
        rc, out, err = self.run("info", tm)
        if rc != 0:
            return self.fail(where, "info after the kill: %s" % (err.strip() or out.strip()))
        if operation in ("export", "analyse"):
            # A killed export's part file, and the scratch analysis TM of a
            # killed analyse beside the TM, go when the same command runs
            # again.
            subprocess.run(self.command(self.operations(tm, folder)[operation]), capture_output=True, env=self.env)
        stray = sorted(f for f in os.listdir(folder)
                       if not (f.startswith("a.") and f[2:] in TM_FILES) and f not in ("out.tmx", "out"))
        if stray:
            self.fail(where, "stray files after one open: %s" % " ".join(stray))
        for level in ("2", "3", "4", "5"):
            rc, out, err = self.run("lookup", tm, "open", "--level", level)
            # A reader cannot catch up a fuzzy index that a killed import
            # left behind: its answer says it is incomplete (status 1).
            if rc != 0 and not (level == "2" and "incomplete:" in err):
                self.fail(where, "lookup at level %s: %s" % (level, err.strip() or out.strip()))
        rc, out, err = self.run("info", tm)
        m = re.search(r"Translation units: (\d+)", out)
        if rc != 0 or not m:
            return self.fail(where, "info: %s" % (err.strip() or out.strip()))
        count = int(m.group(1))
        export = os.path.join(self.work, "check.tmx")
        rc, out, err = self.run("export", tm, export, "--format", "tmx")
        m = re.search(r"exported (\d+) of (\d+) records", out)
        if rc != 0 or not m:
            return self.fail(where, "export: %s" % (err.strip() or out.strip()))
        if int(m.group(1)) != count:
            self.fail(where, "TU count %d, export %s" % (count, m.group(1)))
        exported = open(export, encoding="utf-8", errors="replace").read()
        lost = [source for source, target in stored if "<seg>%s</seg>" % target not in exported]
        if lost:
            self.fail(where, "%d of %d pairs the link server stored are not in the export: %s" %
                      (len(lost), len(stored), lost[0]))
        self.units_lost += len(lost)
        if not created or count != 0:
            # A base unit with one word changed is found fuzzily.
            source, query = self.fuzzy_query(37)
            rc, out, err = self.run("lookup", tm, query)
            if rc != 0 or ("source: " + source) not in out:
                self.fail(where, "fuzzy lookup of a base unit found nothing: %s" % (err.strip() or out[:300]))
        # A create killed leaves the old TM or the new, empty one.
        if created and count not in (0, len(self.base_pairs)):
            self.fail(where, "a create left %d units" % count)
        rc, out, err = self.run("check", tm)
        if rc != 0:
            self.fail(where, "check: exit %d: %s" % (rc, (err.strip() or out.strip())[-400:]))

    # ---- kill at random moments
    def kill_rounds(self, rounds, seed):
        rng = random.Random(seed)
        self.make_base()
        folder, tm = self.fresh_copy("probe")
        spans = {name: max(0.05, self.timed(argv)) for name, argv in self.operations(tm, folder).items()}
        names = sorted(spans) + list(self.link_operations())
        stores = 0
        for n in range(rounds):
            name = names[n % len(names)]
            folder, tm = self.fresh_copy("round")
            if name.startswith("link-"):
                where, stored = self.link_round(n, rng, folder, tm, name == "link-store-beside-import",
                                                spans["import"])
                stores += len(stored)
                self.check_after(where, folder, tm, name, stored)
            else:
                delay = rng.uniform(0.0, spans[name] * 1.05)
                p = subprocess.Popen(self.command(self.operations(tm, folder)[name]), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, env=self.env)
                time.sleep(delay)
                p.send_signal(signal.SIGKILL)
                p.wait()
                self.check_after("round %d (%s killed after %.3f s)" % (n + 1, name, delay), folder, tm, name)
            if (n + 1) % 20 == 0:
                print("kill: %d of %d rounds, %d failures so far" % (n + 1, rounds, self.failures), flush=True)
        print("kill: %d rounds, %d failures, %d pairs stored through the link, %d of them lost"
              % (rounds, self.failures, stores, self.units_lost))

    # ---- the link server's store
    def link_round(self, n, rng, folder, tm, beside_import, import_span):
        """The server over the TM, a client storing new pairs one by one; the
        server killed at a random moment (or, beside_import, an import of the
        same TM killed while the server stores, the server then stopped).
        Returns the round's name and the pairs whose store the server
        acknowledged."""
        sys.path.insert(0, LINK_MODULE)
        import quelix_link as q
        runtime = os.path.join(self.work, "run-%d" % n)
        shutil.rmtree(runtime, ignore_errors=True)
        os.makedirs(runtime, 0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime
        env = dict(self.env, XDG_RUNTIME_DIR=runtime)
        log_path = os.path.join(self.work, "server.out")
        log = open(log_path, "w+")
        server = subprocess.Popen([self.link_server, "--user", "campaign", tm], stdout=log,
                                  stderr=subprocess.STDOUT, env=env)
        stored, stop = [], threading.Event()
        trouble = []

        words = random.Random(rng.random())

        def store():
            try:
                with q.initiate("Quelix", "203#Word9#English", timeout=30.0) as conv:
                    while not stop.is_set():
                        # Words of random letters: no store finds another
                        # (a match would fill the target in).
                        source = " ".join("".join(words.choice("abcdefghijklmnoprstuvw") for _ in range(6))
                                          for _ in range(6)).capitalize() + "."
                        target = "Ziel " + source
                        q.clipboard_set({q.RTF: link_paragraph(LINK_CURSOR + source.encode())})
                        if int(conv.request("Open#1", 30.0)) != -1:
                            trouble.append("the Open of %r found something or was refused" % source)
                            return
                        rtf = q.clipboard_get(q.RTF) or b""
                        m = LINK_TARGET.search(rtf)
                        if not m:
                            trouble.append("no open unit's target in %r" % rtf[-300:])
                            return
                        # The target typed in, the cursor after it.
                        q.clipboard_set({q.RTF: rtf[:m.start(2)] + target.encode() + LINK_CURSOR + rtf[m.end(2):]})
                        if int(conv.request("Close#1", 30.0)) == -1:
                            stored.append((source, target))
            except Exception as error:  # the server killed under a request
                if not stop.is_set() and server.poll() is None:
                    trouble.append("%s: %s" % (type(error).__name__, error))

        try:
            end = time.monotonic() + 120
            while time.monotonic() < end and server.poll() is None:
                log.seek(0)
                if "ready" in log.read():
                    break
                time.sleep(0.05)
            client = threading.Thread(target=store)
            client.start()
            if beside_import:
                delay = rng.uniform(0.0, import_span * 1.05)
                where = "round %d (an import beside the storing link server killed after %.3f s)" % (n + 1, delay)
                p = subprocess.Popen(self.command(self.operations(tm, folder)["import"]),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.env)
                time.sleep(delay)
                p.send_signal(signal.SIGKILL)
                p.wait()
                time.sleep(rng.uniform(0.0, 1.0))
                stop.set()
                client.join(120)
                server.send_signal(signal.SIGTERM)
                try:
                    if server.wait(120) != 0:
                        self.fail(where, "the server ended with %d" % server.returncode)
                except subprocess.TimeoutExpired:
                    self.fail(where, "the server did not stop on SIGTERM")
            else:
                delay = rng.uniform(0.2, 3.0)
                where = "round %d (the storing link server killed after %.3f s)" % (n + 1, delay)
                time.sleep(delay)
                server.send_signal(signal.SIGKILL)
                stop.set()
                client.join(120)
        finally:
            stop.set()
            if server.poll() is None:
                server.kill()
            server.wait()
            log.close()
        if trouble:
            self.fail(where, "the client: %s" % trouble[0])
        if not stored and server.returncode in (0, -signal.SIGKILL):
            log_text = open(log_path, errors="replace").read()
            if "ready" not in log_text:
                self.fail(where, "the server never became ready: %s" % log_text[-400:])
        shutil.rmtree(runtime, ignore_errors=True)
        return where + ", %d stores acknowledged" % len(stored), stored

    # ---- kill at system calls of an import
    def inject_rounds(self, points):
        if shutil.which("strace") is None:
            print("inject: strace is not installed; skipped")
            return
        self.make_base()
        folder, tm = self.fresh_copy("probe")
        argv = self.operations(tm, folder)["import"]
        summary = os.path.join(self.work, "strace.txt")
        subprocess.run(["strace", "-f", "-c", "-o", summary, self.tool, *argv], capture_output=True, env=self.env)
        counts = {}
        with open(summary) as f:
            for line in f:
                cols = line.split()
                if len(cols) >= 5 and cols[-1] in ("rename", "renameat", "renameat2", "fsync", "fdatasync", "unlink",
                                                   "unlinkat", "ftruncate"):
                    counts[cols[-1]] = int(cols[3])
        rounds = 0
        for call, total in sorted(counts.items()):
            # Every call (points 0), or that many spread over the import.
            whens = range(1, total + 1) if points <= 0 or points >= total else \
                sorted({1 + (total - 1) * k // (points - 1 if points > 1 else 1) for k in range(points)})
            for when in whens:
                folder, tm = self.fresh_copy("round")
                subprocess.run(["strace", "-f", "-o", "/dev/null", "-e", "trace=" + call, "-e",
                                "inject=%s:signal=KILL:when=%d" % (call, when), self.tool,
                                *self.operations(tm, folder)["import"]], capture_output=True, env=self.env)
                rounds += 1
                self.check_after("import killed at %s #%d of %d" % (call, when, total), folder, tm, "import")
        print("inject: %d rounds over %s, %d failures" % (rounds, counts, self.failures))
        self.refused_switch_rounds(counts.get("renameat", 0), points)

    # ---- the renames that put a rebuild in place refused (a disk error)
    def refused_switch_rounds(self, total, points):
        # The import commits its rebuild before these renames: refused once
        # (the import tries again) or from the n-th on (the next open puts
        # the files in place), the import says it is committed and ends with
        # 0, and the TM then holds every unit.
        rounds = 0
        whens = range(1, total + 1) if points <= 0 or points >= total else \
            sorted({1 + (total - 1) * k // (points - 1 if points > 1 else 1) for k in range(points)})
        # The leak checker cannot run under ptrace: its exit would hide the
        # import's own.
        env = dict(self.env)
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        for when in whens:
            for calls in ("%d" % when, "%d+" % when):
                folder, tm = self.fresh_copy("round")
                where = "import with the switch's renameat #%s refused" % calls
                p = subprocess.run(["strace", "-f", "-o", "/dev/null", "-e", "trace=renameat", "-e",
                                    "inject=renameat:error=EIO:when=%s" % calls, self.tool,
                                    *self.operations(tm, folder)["import"]], capture_output=True, text=True,
                                   env=env, errors="replace")
                rounds += 1
                if p.returncode != 0 or "imported " not in p.stdout:
                    self.fail(where, "exit %d: %s" % (p.returncode, (p.stderr or p.stdout).strip()[-400:]))
                self.check_after(where, folder, tm, "import")
                rc, out, err = self.run("info", tm)
                m = re.search(r"Translation units: (\d+)", out)
                want = len(self.base_pairs) + len(self.more_pairs)
                if not m or int(m.group(1)) != want:
                    self.fail(where, "%s units after the import, not %d" % (m.group(1) if m else "no count", want))
        print("inject: %d rounds with the switch's renames refused, %d failures" % (rounds, self.failures))

    # ---- damage
    def damage_rounds(self, flips, cuts, zeroes, seed, files, whole):
        rng = random.Random(seed)
        self.make_base()
        self.base_log = log_entries(os.path.join(self.base, "a.tmq"))
        rounds = 0
        for ext in sorted(files):
            size = os.path.getsize(os.path.join(self.base, "a." + ext))
            damages = [("flip", rng.randrange(size)) for _ in range(flips)]
            damages += [("cut", rng.randrange(size)) for _ in range(cuts)]
            damages += [("zero", rng.randrange(max(1, size // 4096)) * 4096) for _ in range(zeroes)]
            damages += [(kind, 0) for kind in WHOLE_DAMAGES if ext in whole]
            for kind, at in damages:
                folder, tm = self.fresh_copy("round")
                path = os.path.join(folder, "a." + ext)
                if kind == "missing":
                    os.remove(path)
                else:
                    with open(path, "r+b") as f:
                        if kind == "flip":
                            f.seek(at)
                            b = f.read(1)
                            f.seek(at)
                            f.write(bytes([b[0] ^ (1 << rng.randrange(8))]))
                        elif kind == "magic":
                            head = f.read(4)
                            f.seek(0)
                            f.write(bytes(c ^ 0x5A for c in head))
                        elif kind in ("cut", "empty"):
                            f.truncate(at)
                        else:
                            f.seek(at)
                            f.write(bytes(min(4096, size - at)))
                self.damaged = os.path.join(self.work, "damaged")
                shutil.rmtree(self.damaged, ignore_errors=True)
                shutil.copytree(folder, self.damaged)
                rounds += 1
                # What salvage owes: every unit whose record entry the damage
                # missed; it may fail only when the damage hit a resource
                # (the setup) of the data file.
                hit = (at, at + 1) if kind in ("flip", "magic") else (at, at + 4096) if kind.startswith("zero") else (at, size)
                intact, needed = len(self.base_pairs), True
                if ext == "tmq":
                    touched = [e for e in self.base_log if e[2] < hit[1] and hit[0] < e[3]]
                    intact -= len({e[1] for e in touched if e[0] == 1})
                    needed = not any(e[0] == 3 for e in touched)
                    if kind in WHOLE_DAMAGES:
                        intact, needed = 0, False
                self.check_damaged("%s at %d of a.%s" % (kind, at, ext), folder, tm, rng.randrange(len(self.base_pairs)),
                                   intact, needed, kind in WHOLE_DAMAGES and ext in FUZZY_FILES)
        print("damage: %d rounds, %d failures" % (rounds, self.failures))

    def clear_end(self, where, what, rc, out, err):
        if rc == -999:
            return self.fail(where, err)
        if "Sanitizer" in err or "runtime error" in err or rc < 0 or rc > 2:
            return self.fail(where, "%s crashed (exit %d): %s" % (what, rc, err[-800:]))
        # check ends with 1 when it found damage, and says so.
        if rc != 0 and "qlx-tm: " not in err and not (what == "check" and "damage found" in out):
            self.fail(where, "%s failed without a message (exit %d)" % (what, rc))

    def fuzzy_query(self, unit):
        # The unit's source with its third word changed.
        source = self.base_pairs[unit][0]
        return source, source.replace(source.split()[2], "keyboard", 1)

    def check_damaged(self, where, folder, tm, unit, intact, needed, fuzzy_only=False):
        source, query = self.fuzzy_query(unit)
        extra = os.path.join(folder, "extra.tsv")
        write_pairs(extra, [("keyboard screen cable unit %d." % unit, "Tastatur %d." % unit)])
        commands = {
            "info": ["info", tm],
            "lookup": ["lookup", tm, self.base_pairs[5][0]],
            "fuzzy": ["lookup", tm, query],
            "export": ["export", tm, os.path.join(folder, "out.tmx"), "--format", "tmx"],
            "import": ["import", tm, extra],
            "check": ["check", tm],
        }
        results = {}
        for what, argv in commands.items():
            if what == "check":
                # check judges the TM as the damage left it: the import's
                # write open may have rebuilt the indexes already, and the
                # lookups ran on the damaged ones.
                shutil.rmtree(folder, ignore_errors=True)
                shutil.copytree(self.damaged, folder)
            rc, out, err = self.run(*argv, timeout=300)
            results[what] = (rc, out, err)
            self.clear_end(where, what, rc, out, err)
        rc, out, err = results["import"]
        if rc == 0 and "added 1," not in out:
            self.fail(where, "the import ended well without adding its unit: %s" % out.strip()[-300:])
        if fuzzy_only:
            # The fuzzy index alone is lost: the records still answer.
            for what in ("info", "lookup", "export"):
                rc, out, err = results[what]
                if rc != 0:
                    self.fail(where, "%s failed though only the fuzzy index is damaged: %s" % (what, err.strip()))
            m = re.search(r"exported (\d+) of", results["export"][1])
            if results["export"][0] == 0 and (not m or int(m.group(1)) != len(self.base_pairs)):
                self.fail(where, "the export wrote %s units, not %d" % (m.group(1) if m else "no", len(self.base_pairs)))
        # A correct answer: a lookup that answers finds the unit, unless the
        # damage cost it and check says so.
        for what, wanted in (("lookup", self.base_pairs[5][0]), ("fuzzy", source)):
            rc, out, err = results[what]
            if rc == 0 and ("source: " + wanted) not in out and results["check"][0] == 0:
                self.fail(where, "%s answered without the unit and check found nothing wrong" % what)
        # Salvage writes every unit whose record is intact, and at least
        # every unit the export (when it succeeded) wrote. It runs on the TM
        # check has not touched: the damaged one, copied again.
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(self.damaged, folder)
        salvaged = os.path.join(folder, "salvage.tmx")
        rc, out, err = self.run("salvage", tm, salvaged, timeout=300)
        self.clear_end(where, "salvage", rc, out, err)
        if rc != 0 and needed:
            self.fail(where, "salvage failed: %s" % (err.strip() or out.strip()))
        if rc == 0:
            got = count_units(salvaged)
            rc_e, out_e, _ = results["export"]
            m = re.search(r"exported (\d+) of", out_e)
            if rc_e == 0 and m and got < int(m.group(1)):
                self.fail(where, "salvage wrote %d units, export %s" % (got, m.group(1)))
            if got < intact:
                self.fail(where, "salvage wrote %d units, %d are intact" % (got, intact))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=("kill", "inject", "damage"))
    parser.add_argument("--tool", required=True)
    parser.add_argument("--batch", default=None, help="kill: qlx-batch, whose analyse is killed too")
    parser.add_argument("--link-server", default=None,
                        help="kill: qlx-link-server, whose stores are killed too")
    parser.add_argument("--work", required=True)
    parser.add_argument("--rounds", type=int, default=8)
    parser.add_argument("--points", type=int, default=3, help="inject: kills per system call (0: at every one)")
    parser.add_argument("--flips", type=int, default=3)
    parser.add_argument("--cuts", type=int, default=1)
    parser.add_argument("--zeroes", type=int, default=1)
    parser.add_argument("--files", default=None, help="damage: the extensions of the files to damage (default all)")
    parser.add_argument("--whole", default="mwf", help="damage: the extensions of the files also damaged whole")
    parser.add_argument("--units", type=int, default=200, help="units of the base TM (more: files of more pages)")
    parser.add_argument("--seed", type=int, default=None)
    o = parser.parse_args()
    seed = o.seed if o.seed is not None else int(time.time())
    print("seed %d" % seed, flush=True)
    os.makedirs(o.work, exist_ok=True)
    c = Campaign(o.tool, o.work, o.units, o.batch, o.link_server)
    if o.mode == "kill":
        c.kill_rounds(o.rounds, seed)
    elif o.mode == "inject":
        c.inject_rounds(o.points)
    else:
        c.damage_rounds(o.flips, o.cuts, o.zeroes, seed, o.files.split(",") if o.files else TM_FILES,
                        set(o.whole.split(",")))
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main())
