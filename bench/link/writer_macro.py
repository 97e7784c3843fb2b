"""Open in Writer as the translator waits for it, with the link's and
Writer's shares beside it.

    writer_macro.py --quelix QUELIX --tm-tool QLX-TM [--units 10000]
                    [--rounds 3] [--work FOLDER] [--before CHECKOUT]

The TM: about UNITS pairs of the German gettext catalogs of this machine
(/usr/share/locale/de/LC_MESSAGES/*.mo, singular one-line messages, each
source once). The document: 30 paragraphs Writer makes through UNO, one
sentence each: 10 sources of the TM (exact), 10 sources with one word
changed (fuzzy), 10 sentences the TM does not know (new); every third
holds a bold word.

Three figures per paragraph, each round on a fresh copy of the document:
  macro   the Open macro run through its script URL as the menu runs it
          (cursor marker, export of the paragraph, the link, the paste of
          the reply, the clean-up), timed around the call;
  link    the link's own round trip for the same paragraph: its RTF as
          Writer exports it put on the link clipboard, "Open#1" asked and
          answered by quelix (lookup and paragraph writing included), the
          reply read back; timed in this process;
  writer  the macro over a link that answers at once: this process serves
          the link and gives the paragraph back as it came, so what is
          timed is Writer's export and paste and the macro's own work.
Beside them, lookup: the engine's lookup alone for the same sentences
(qlx-tm lookup --batch over the TM). Median, p95 and max of each are
printed with the load average.

Then one paragraph of 75 sentences of the TM (about 5,000 characters)
walked as a translator walks it: Open on its first sentence, then Set,
Close, Open Next to its end, each macro timed. A macro's time should not
grow with the closed units before it: the medians of the first and the
last quarter of the walk are printed side by side, with their ratio. With
--before CHECKOUT the same paragraph is walked with that checkout's
macros too (its extension in an office of its own), in the same run.

Exit status 77 (skipped) without soffice or a Python with the UNO bridge.
"""

import argparse
import gettext
import glob
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "Macros", "LibreOffice", "tests"))
sys.path.insert(0, HERE)

import office  # noqa: E402
from office import paragraphs, prop  # noqa: E402
from open_round_trip import lookup_alone  # noqa: E402

office.need_office()

import Quelix  # noqa: E402
import quelix_link as q  # noqa: E402
import uno  # noqa: E402

NEW = [
    "Our garden gate squeaks whenever the wind turns north.",
    "Seven yellow kites drifted over the harbour at dusk.",
    "The baker counts every loaf twice before opening.",
    "A quiet violin played somewhere behind the library.",
    "My neighbour paints lighthouses on old roof tiles.",
    "The tram stopped because a goose crossed the rails.",
    "Fresh snow covered the bicycles outside the station.",
    "Grandmother keeps her buttons in a biscuit tin.",
    "The ferry leaves only when the captain finishes his tea.",
    "Two owls argued loudly on the chimney all night.",
]


def catalog_pairs(units):
    """Up to UNITS (source, target) pairs of the German catalogs."""
    seen, out = set(), []
    for path in sorted(glob.glob("/usr/share/locale/de/LC_MESSAGES/*.mo")):
        try:
            with open(path, "rb") as f:
                catalog = gettext.GNUTranslations(f)._catalog
        except Exception:
            continue
        for source, target in catalog.items():
            if not isinstance(source, str) or not source or not isinstance(target, str):
                continue
            if any(c in source + target for c in "\t\n\r\x00") or not (12 <= len(source) <= 120):
                continue
            if source in seen or len(source.split()) < 3:
                continue
            seen.add(source)
            out.append((source, target))
            if len(out) >= units:
                return out
    return out


def fuzzy(source):
    """The source with its longest word changed."""
    words = source.split(" ")
    longest = max(range(len(words)), key=lambda i: len(words[i]))
    words[longest] = words[longest][::-1]
    return " ".join(words)


def make_document(lo, sentences, path):
    document = lo.desktop.loadComponentFromURL("private:factory/swriter", "_blank", 0, ())
    text = document.getText()
    cursor = text.createTextCursor()
    bold = uno.getConstantByName("com.sun.star.awt.FontWeight.BOLD")
    for index, sentence in enumerate(sentences):
        if index:
            text.insertControlCharacter(cursor, uno.getConstantByName(
                "com.sun.star.text.ControlCharacter.PARAGRAPH_BREAK"), False)
        words = sentence.split(" ")
        if index % 3 == 0 and len(words) > 2:
            text.insertString(cursor, words[0] + " ", False)
            cursor.setPropertyValue("CharWeight", bold)
            text.insertString(cursor, words[1], False)
            cursor.setPropertyToDefault("CharWeight")
            text.insertString(cursor, " " + " ".join(words[2:]), False)
        else:
            text.insertString(cursor, sentence, False)
    document.storeToURL(uno.systemPathToFileUrl(path), (prop("FilterName", "writer8"),))
    document.close(True)


class EchoServer(q.DDEServer):
    """Answers every request at once, giving the paragraph back as it came
    (the cursor marker left in it, where the macro puts the cursor)."""

    def on_request(self, conv, item, fmt):
        if item.startswith(Quelix.MESSAGE_ITEM):
            return ""
        q.clipboard_set({q.RTF: q.clipboard_get(q.RTF)})
        return "-2"


def serve(server, stop):
    while not stop.is_set():
        server.serve_once(0.05)


def figures(name, values):
    values = sorted(values)
    p95 = values[min(len(values) - 1, int(round(0.95 * (len(values) - 1))))]
    print("%-7s n=%3d  median %7.1f ms  p95 %7.1f ms  max %7.1f ms" %
          (name, len(values), statistics.median(values), p95, values[-1]), flush=True)


def walk(lo, path, each):
    """Opens a copy of the document and runs EACH on every paragraph with
    the view cursor at its start."""
    document = lo.load(path)
    try:
        count = len([p for p in paragraphs(document) if p.getString()])
        for index in range(count):
            paragraph = [p for p in paragraphs(document) if p.getString()][index]
            document.getCurrentController().getViewCursor().gotoRange(paragraph.getStart(), False)
            each(document)
    finally:
        document.close(True)


LONG_SENTENCES = 75


def make_long_paragraph(lo, sentences, path):
    document = lo.desktop.loadComponentFromURL("private:factory/swriter", "_blank", 0, ())
    document.getText().setString(" ".join(sentences))
    document.storeToURL(uno.systemPathToFileUrl(path), (prop("FilterName", "writer8"),))
    document.close(True)


def walk_long_paragraph(lo, path):
    """Open, then Set, Close, Open Next to the paragraph's end: the time of
    each macro (ms), in order."""
    document = lo.load(path)
    times = []
    try:
        document.getCurrentController().getViewCursor().gotoRange(paragraphs(document)[0].getStart(), False)
        name = "open_unit"
        while True:
            document.getCurrentController().getFrame().activate()
            started = time.perf_counter()
            reply = lo.macro(name)
            times.append((time.perf_counter() - started) * 1000)
            if reply is None or reply >= 0:
                sys.exit("writer_macro: %s was refused in the long paragraph after %d units" % (name, len(times)))
            if reply == -9 or len(times) > LONG_SENTENCES + 1:
                return times
            name = "set_close_open_get"
    finally:
        document.close(True)


def quarters(label, times):
    quarter = max(1, len(times) // 4)
    first, last = statistics.median(times[:quarter]), statistics.median(times[-quarter:])
    print("%-7s long paragraph: %3d macros  first quarter median %7.1f ms  last quarter median %7.1f ms  "
          "ratio %.2f" % (label, len(times), first, last, last / first), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quelix", required=True)
    parser.add_argument("--tm-tool", required=True)
    parser.add_argument("--units", type=int, default=10000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "qlx-writer-macro"))
    parser.add_argument("--before", help="a checkout whose macros walk the long paragraph too")
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    runtime = tempfile.mkdtemp(prefix="qlx-bench-")
    os.environ["XDG_RUNTIME_DIR"] = runtime

    pairs = catalog_pairs(args.units)
    tsv = os.path.join(args.work, "pairs.tsv")
    with open(tsv, "w", encoding="utf-8") as f:
        for source, target in pairs:
            f.write("%s\t%s\n" % (source, target))
    tm = os.path.join(args.work, "tm")
    subprocess.run([args.tm_tool, "create", tm, "en-US", "de-DE", "--user", "anna"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([args.tm_tool, "import", tm, tsv, "--user", "anna"], check=True, stdout=subprocess.DEVNULL)
    step = max(1, len(pairs) // 20)
    picked = [pairs[i * step][0] for i in range(20)]
    sentences = picked[:10] + [fuzzy(s) for s in picked[10:]] + NEW
    print("TM of %d units; 30 paragraphs: 10 exact, 10 fuzzy, 10 new" % len(pairs), flush=True)

    lo = program = None
    results = {"macro": [], "link": [], "writer": []}
    try:
        lo = office.office_with_extension(args.work)
        document_path = os.path.join(args.work, "document.odt")
        make_document(lo, sentences, document_path)

        # Writer alone: the macro over a link that answers at once.
        server = EchoServer(Quelix.SERVICE)
        stop = threading.Event()
        thread = threading.Thread(target=serve, args=(server, stop), daemon=True)
        thread.start()

        def timed_macro(into):
            def each(document):
                document.getCurrentController().getFrame().activate()
                started = time.perf_counter()
                lo.macro("open_unit")
                into.append((time.perf_counter() - started) * 1000)
            return each

        try:
            for _ in range(args.rounds):
                walk(lo, document_path, timed_macro(results["writer"]))
        finally:
            stop.set()
            thread.join()
            server.close()

        program = office.Program(args.quelix, tm + ".tmq", args.work)
        if program.wait_for_tm() is None:
            sys.exit("writer_macro: quelix did not open the TM: " + open(program.log).read()[-2000:])

        # The link alone: each paragraph as Writer exports it, asked of quelix.
        def timed_link(document):
            link = Quelix.WriterLink(document)
            view = document.getCurrentController().getViewCursor()
            text = view.getText()
            at = text.createTextCursorByRange(view.getStart())
            text.insertString(at, Quelix.MARK, False)
            document.getCurrentController().select(link.paragraph_range(text, at)[0])
            rtf = Quelix.with_paragraph_mark(link.selection_rtf())
            started = time.perf_counter()
            q.clipboard_set({q.RTF: rtf})
            answer = q.ask(Quelix.SERVICE, Quelix.HEADER, "Open#1", Quelix.REQUEST_SECONDS)
            q.clipboard_get(q.RTF)
            results["link"].append((time.perf_counter() - started) * 1000)
            if answer.reply is None or answer.reply >= 0:
                sys.exit("writer_macro: Open was not answered: %s %s" % (answer.reply, answer.message))

        for _ in range(args.rounds):
            walk(lo, document_path, timed_link)
            walk(lo, document_path, timed_macro(results["macro"]))

        # The long paragraph, with this checkout's macros and the other's.
        long_path = os.path.join(args.work, "long.odt")
        # Plain sentences, each one unit of the TM.
        chosen = [source for source, _ in pairs if re.fullmatch(r"[A-Z][a-z]+( [a-z]+)+\.", source)]
        step = max(1, len(chosen) // LONG_SENTENCES)
        make_long_paragraph(lo, [chosen[i * step] for i in range(LONG_SENTENCES)], long_path)
        walks = [("after", walk_long_paragraph(lo, long_path))]
        if args.before:
            lo.close()
            os.makedirs(os.path.join(args.work, "before"))
            lo = office.office_with_extension(os.path.join(args.work, "before"), root=args.before)
            walks.insert(0, ("before", walk_long_paragraph(lo, long_path)))
    finally:
        if program is not None:
            program.quit()
        if lo is not None:
            lo.close()
        shutil.rmtree(runtime, ignore_errors=True)
    results["lookup"] = lookup_alone(args.tm_tool, tm, sentences, args.work) * args.rounds
    print("load average %.1f %.1f %.1f on %d cores" % (os.getloadavg() + (os.cpu_count(),)), flush=True)
    for name in ("link", "lookup", "macro", "writer"):
        figures(name, results[name])
    for label, times in walks:
        quarters(label, times)


if __name__ == "__main__":
    main()
