"""One long paragraph, analysed and opened over the link: time and peak
memory against the paragraph's length.

    long_paragraph.py --batch QLX-BATCH --server QLX-LINK-SERVER --tm-tool QLX-TM
                      [--sizes 32K,128K,1M,8M] [--work FOLDER]

The paragraph repeats one short sentence ("The quick brown fox jumps over
the dog. ", 40 bytes) to the size asked, in a document of that one
paragraph. For each size:
  analyse  `qlx-batch --mode analyse` of the document against a small TM
           (the committed pairs) under /usr/bin/time -v: its wall seconds,
           its peak resident memory, and whether the log says the
           paragraph was skipped;
  open     a link server of its own over a copy of that TM, asked "Open#1"
           of the paragraph as the macros ask it: the seconds from the
           request to the answer (the cursor at the paragraph's start),
           the server's peak resident memory
           (VmHWM) and the answer (a negative reply is a paragraph written
           back; otherwise what the program shows is printed below it).
Beside each row its bound: a paragraph refused (beyond the paragraph
bound) within a second, one analysed or opened under 1 GB; the time and
memory of the rows kept should grow linearly with the size. Exit status 1
when a row misses its bound or a tool fails.
"""

import argparse
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
# The round-trip script is imported from the source tree: no compiled copy left there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "bench", "link"))
import open_round_trip as link  # noqa: E402

q = link.q
SENTENCE = b"The quick brown fox jumps over the dog. "
UNITS = {"K": 1024, "M": 1024 * 1024}


def size_of(text):
    return int(text[:-1]) * UNITS[text[-1]] if text[-1] in UNITS else int(text)


def document(n_bytes):
    body = (SENTENCE * (n_bytes // len(SENTENCE) + 1))[:n_bytes]
    return rb"{\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}{\stylesheet{\s0 Normal;}}\pard " + body + rb"\par}"


def with_cursor(rtf):
    """The paragraph as the link gets it: the cursor marker at its start."""
    at = rtf.index(b"\\pard ") + len(b"\\pard ")
    return rtf[:at] + link.CURSOR + rtf[at:]


def analyse(batch, tm, doc, work):
    """(seconds, peak MB, skipped, exit status) of one analysis under /usr/bin/time -v."""
    log = os.path.join(work, "analyse.log")
    if os.path.exists(log):
        os.remove(log)
    timing = os.path.join(work, "time.txt")
    status = subprocess.run(["/usr/bin/time", "-v", "-o", timing, batch, tm, "--log", log, "--mode", "analyse",
                             "--user", "bench", doc], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    with open(timing) as f:
        text = f.read()
    wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", text)
    seconds = int(wall.group(1) or 0) * 3600 + int(wall.group(2)) * 60 + float(wall.group(3))
    peak_kb = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    skipped = os.path.exists(log) and "skipped" in open(log, encoding="utf-8", errors="replace").read()
    return seconds, peak_kb / 1024, skipped, status


def link_open(server_tool, tm, rtf, work):
    """(seconds, server peak MB, reply, last status line) of one Open on a fresh server."""
    link.fresh_link_folder(os.path.join(work, "link"))
    log_path = os.path.join(work, "server.out")
    server = subprocess.Popen([server_tool, "--user", "bench", tm], stdout=open(log_path, "w"),
                              stderr=subprocess.STDOUT)
    try:
        if not link.wait_ready(log_path, server, 120):
            sys.exit("long_paragraph: the link server did not start (see %s)" % log_path)
        started = time.perf_counter()
        reply, _ = link.ask("Open#1", rtf)
        seconds = time.perf_counter() - started
        peak = link.peak_mb(server.pid)
        with open(log_path, encoding="utf-8", errors="replace") as f:
            said = [line.strip() for line in f if line.startswith("status")]
        return seconds, peak, reply, said[-1] if said else ""
    finally:
        link.stop(server)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--batch", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--tm-tool", required=True)
    parser.add_argument("--sizes", default="32K,128K,1M,8M")
    parser.add_argument("--work", default=os.path.join(os.environ.get("TMPDIR", "/tmp"), "quelix-long-paragraph"))
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    built, _ = link.pairs_tm(args.tm_tool, work)

    print("load: %s" % open("/proc/loadavg").read().strip())
    print("%-6s %-8s %9s %9s  %-22s %s" % ("size", "road", "seconds", "peak MB", "result", "bound"))
    missed = False

    def row(text, road, seconds, peak, result, refused):
        nonlocal missed
        ok = seconds < 1.0 if refused else peak < 1024
        missed |= not ok
        bound = "refused in < 1 s" if refused else "under 1 GB"
        print("%-6s %-8s %9.2f %9.0f  %-22s %s: %s" % (text, road, seconds, peak, result, bound,
                                                      "ok" if ok else "MISSED"), flush=True)

    for text in args.sizes.split(","):
        rtf = document(size_of(text))
        doc = os.path.join(work, "paragraph-%s.rtf" % text)
        with open(doc, "wb") as f:
            f.write(rtf)
        seconds, peak, skipped, status = analyse(args.batch, link.copy_tm(built, os.path.join(work, "a", "tm")),
                                                 doc, work)
        missed |= status != 0
        result = "status %d" % status if status else "skipped (too long)" if skipped else "analysed"
        row(text, "analyse", seconds, peak, result, skipped)
        seconds, peak, reply, said = link_open(args.server, link.copy_tm(built, os.path.join(work, "o", "tm")),
                                       with_cursor(rtf), work)
        row(text, "open", seconds, peak, "opened (%d)" % reply if reply < 0 else "refused (%d)" % reply, reply >= 0)
        if reply >= 0:
            print("%-6s %-8s %s" % ("", "", said[:100]))
    print("load: %s" % open("/proc/loadavg").read().strip())
    sys.exit(1 if missed else 0)


if __name__ == "__main__":
    main()
