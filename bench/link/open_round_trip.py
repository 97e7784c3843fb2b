"""The word-processor link's round trip as the macros make it, beside the
engine's lookup alone.

    open_round_trip.py --server QLX-LINK-SERVER --tm-tool QLX-TM
                       [--load 10000|100000|all|pairs] [--requests N]
                       [--work FOLDER] [--smoke]

The macro side is this script (Python, the link module the Writer macros
use); the program side is qlx-link-server over a TM built from the
tm-bench data ($TM_BENCH_DATA/q-de/tm-<load>.tsv, queried with
queries-500.tsv) or, with --load pairs (the default without the data, and
in a smoke run), from the committed bench/data/coreutils-de-pairs.tsv
queried with each source less its last word.

Each request is a paragraph of about 30 words: the query (the sentence at
the cursor, the cursor marker at its start) followed by the next queries.
Timed per request, on the real transport (a conversation initiated per
request, as the macros do):
  open  the paragraph put on the link clipboard, "Open#1" asked and
        answered, the paragraph Quelix wrote back read;
  next  that paragraph put back (with a target typed into the unit when
        no match was put in), "SetCloseOpenGet" asked and answered (the
        target stored, the unit closed, the next sentence looked up and
        written open), the paragraph read.
Beside them, the lookup alone: `qlx-tm lookup --batch` on the same
queries over a copy of the same TM (its per-query time: the engine's
exact and fuzzy lookup at minimum 70, 5 hits, as the match controller
asks). The link's own share is open's median less the lookup's.

The TM of a load is built once under the work folder and copied for each
run, since SetCloseOpenGet stores translations into it. Figures are
printed as one table; a reply that is no answer (a refusal, 0) fails the
run (exit status 1).
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "Macros", "LibreOffice", "Scripts", "python", "pythonpath"))
import quelix_link as q  # noqa: E402

HEADER = "203#Word9#English"
CURSOR = rb"\_\{\}\_"
TYPED = b"Eine getippte \\u252?bersetzung."
WORDS = 30
TM_FILES = ("tmq", "iix", "mdf", "mtf", "mwf")


def rtf_text(text):
    """Plain text as RTF: the escaped characters, and \\uN? beyond ASCII."""
    out = bytearray()
    for c in text:
        if c in "\\{}":
            out += b"\\" + c.encode()
        elif ord(c) < 0x80:
            out += c.encode()
        else:
            units = c.encode("utf-16-le")
            for at in range(0, len(units), 2):
                value = int.from_bytes(units[at:at + 2], "little")
                out += b"\\u%d?" % (value - 65536 if value > 32767 else value)
    return bytes(out)


def sentence(text):
    text = text.strip()
    return text if text[-1:] in (".", "!", "?", ":") else text + "."


def paragraph(queries, first):
    """The query at `first` with the cursor at its start, then the next
    queries up to about WORDS words."""
    body = CURSOR + rtf_text(sentence(queries[first]))
    words = len(queries[first].split())
    n = first + 1
    while words < WORDS and n < first + len(queries):
        following = queries[n % len(queries)]
        body += b" " + rtf_text(sentence(following))
        words += len(following.split())
        n += 1
    return rb"{\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}{\stylesheet{\s0 Normal;}}\pard " + body + rb"\par}"


def read_load(load):
    """(TM pairs file, queries) of the load."""
    data = os.environ.get("TM_BENCH_DATA", "")
    if load != "pairs":
        folder = os.path.join(data, "q-de")
        tm = os.path.join(folder, "tm-%s.tsv" % load)
        queries_file = os.path.join(folder, "queries-500.tsv")
        if not (data and os.path.exists(tm) and os.path.exists(queries_file)):
            sys.exit("open_round_trip: TM_BENCH_DATA holds no q-de/tm-%s.tsv and queries-500.tsv" % load)
        with open(queries_file, encoding="utf-8") as f:
            queries = [line.rstrip("\n").split("\t")[2] for line in f.readlines()[1:]]
        return tm, queries
    pairs = os.path.join(ROOT, "bench", "data", "coreutils-de-pairs.tsv")
    with open(pairs, encoding="utf-8") as f:
        sources = [line.split("\t")[0] for line in f if line.strip()]
    return pairs, [s.rsplit(" ", 1)[0] if " " in s else s for s in sources]


def build_tm(tm_tool, pairs, folder):
    """The load's TM, built once (a stamp file marks it whole)."""
    tm = os.path.join(folder, "tm")
    stamp = os.path.join(folder, "built")
    if os.path.exists(stamp):
        return tm
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    subprocess.run([tm_tool, "create", tm, "en-US", "de-DE", "--user", "bench"], check=True,
                   stdout=subprocess.DEVNULL)
    started = time.monotonic()
    subprocess.run([tm_tool, "import", tm, pairs, "--format", "tsv", "--user", "bench"], check=True,
                   stdout=subprocess.DEVNULL)
    print("built the TM of %s in %.0f s" % (os.path.basename(pairs), time.monotonic() - started), flush=True)
    open(stamp, "w").close()
    return tm


def pairs_tm(tm_tool, work):
    """(the committed pairs' TM built under the work folder, its queries),
    with the settings of the work folder, not the user's."""
    os.makedirs(work, exist_ok=True)
    os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    pairs, queries = read_load("pairs")
    return build_tm(tm_tool, pairs, os.path.join(work, "tm-pairs")), queries


def fresh_link_folder(run):
    """An empty private link folder, the one this process and its servers use."""
    shutil.rmtree(run, ignore_errors=True)
    os.makedirs(run, 0o700)
    os.environ["XDG_RUNTIME_DIR"] = run


def copy_tm(tm, to):
    os.makedirs(os.path.dirname(to), exist_ok=True)
    for ext in TM_FILES:
        if os.path.exists(tm + "." + ext):
            shutil.copyfile(tm + "." + ext, to + "." + ext)
    return to


def lookup_alone(tm_tool, tm, queries, work):
    """Per-query milliseconds of the engine's lookup (qlx-tm lookup --batch)."""
    text = os.path.join(work, "queries.txt")
    with open(text, "w", encoding="utf-8") as f:
        f.writelines(query + "\n" for query in queries)
    out = os.path.join(work, "lookup.tsv")
    subprocess.run([tm_tool, "lookup", tm, "--batch", text, "--out", out, "--user", "bench"], check=True,
                   stdout=subprocess.DEVNULL)
    with open(out, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f.readlines()[1:]]
    return [float(row[6]) for row in rows if len(row) > 6]


def ask(item, rtf):
    """One request as a macro makes it; (reply, paragraph written back)."""
    q.clipboard_set({q.RTF: rtf})
    with q.initiate("Quelix", HEADER, 60.0) as conv:
        reply = int(conv.request(item, 60.0))
    if reply >= 0:
        return reply, None
    if (-reply // 1000) % 10 == 1:
        with open(q.transfer_file(), "rb") as f:
            return reply, f.read()
    return reply, q.clipboard_get(q.RTF)


def figures(name, values_ms):
    values = sorted(values_ms)
    p99 = values[min(len(values) - 1, len(values) * 99 // 100)]
    return "%-8s %6d %10.2f %10.2f" % (name, len(values), statistics.median(values), p99)


def wait_ready(log_path, proc, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end and proc.poll() is None:
        with open(log_path) as f:
            if "ready" in f.read():
                return True
        time.sleep(0.1)
    return False


def stop(server):
    """Ends a link server as a user would (SIGTERM: the TM closed properly)."""
    server.send_signal(signal.SIGTERM)
    try:
        server.wait(120)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()


def peak_mb(pid):
    """A running process's peak resident memory (VmHWM), in MB."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--server", required=True)
    parser.add_argument("--tm-tool", required=True)
    parser.add_argument("--load", default=None)
    parser.add_argument("--requests", type=int, default=500)
    parser.add_argument("--work", default=os.path.join(os.environ.get("TMPDIR", "/tmp"), "quelix-link-bench"))
    parser.add_argument("--smoke", action="store_true", help="the committed pairs, 20 requests")
    args = parser.parse_args()
    load = args.load or ("pairs" if args.smoke or not os.environ.get("TM_BENCH_DATA") else "all")
    requests = 20 if args.smoke else args.requests

    pairs, queries = read_load(load)
    work = os.path.abspath(args.work)
    built = build_tm(args.tm_tool, pairs, os.path.join(work, "tm-" + load))
    run = os.path.join(work, "run")
    shutil.rmtree(run, ignore_errors=True)
    os.makedirs(os.path.join(run, "link"), 0o700)
    os.environ["XDG_RUNTIME_DIR"] = os.path.join(run, "link")
    os.environ["XDG_CONFIG_HOME"] = os.path.join(run, "config")
    asked = [queries[n % len(queries)] for n in range(requests)]

    lookup_ms = lookup_alone(args.tm_tool, copy_tm(built, os.path.join(run, "lookup", "tm")), asked, run)
    tm = copy_tm(built, os.path.join(run, "link-tm", "tm"))
    log_path = os.path.join(run, "server.out")
    server = subprocess.Popen([args.server, "--user", "bench", tm], stdout=open(log_path, "w"),
                              stderr=subprocess.STDOUT)
    open_ms, next_ms, replies = [], [], []
    try:
        if not wait_ready(log_path, server, 600):
            sys.exit("open_round_trip: the link server did not start (see %s)" % log_path)
        for n in range(requests):
            rtf = paragraph(queries, n % len(queries))
            started = time.perf_counter()
            reply, written = ask("Open#1", rtf)
            open_ms.append((time.perf_counter() - started) * 1000)
            replies.append(reply)
            if written is None:
                sys.exit("open_round_trip: Open answered %d for %r" % (reply, asked[n]))
            if -reply % 10 == 1:
                # No match was put in: the translator types a target at the
                # cursor, which Quelix left in the target.
                written = written.replace(CURSOR, CURSOR + TYPED, 1)
            started = time.perf_counter()
            reply, written = ask("SetCloseOpenGet", written)
            next_ms.append((time.perf_counter() - started) * 1000)
            replies.append(reply)
            if written is None:
                sys.exit("open_round_trip: SetCloseOpenGet answered %d for %r" % (reply, asked[n]))
    finally:
        stop(server)

    print("load %s (%s), %d requests of about %d words" % (load, os.path.basename(pairs), requests, WORDS))
    print("%-8s %6s %10s %10s" % ("", "n", "median ms", "p99 ms"))
    print(figures("open", open_ms))
    print(figures("next", next_ms))
    print(figures("lookup", lookup_ms))
    print("link share of open (median open - median lookup): %.2f ms"
          % (statistics.median(open_ms) - statistics.median(lookup_ms)))


if __name__ == "__main__":
    main()
