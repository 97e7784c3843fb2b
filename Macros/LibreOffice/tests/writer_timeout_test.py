"""The Writer macros when Quelix cannot answer, on a real document in a
headless LibreOffice (the macros' WriterLink over the UNO bridge; no
Quelix is started): nobody serves the link, a program takes the request
and never answers, and a program refuses with a message. Each verb
returns within the macros' bound (Quelix.REQUEST_SECONDS plus the short
message question), says in the status bar what happened, and leaves the
document as it was.

    writer_timeout_test.py WORK-FOLDER

Exit status 77 (skipped) without soffice or a Python with the UNO bridge.
"""

import os
import shutil
import sys
import tempfile
import threading
import time

import office
from office import check

office.need_office()

import Quelix  # noqa: E402
import quelix_link as q  # noqa: E402

# What a loaded machine may add to the bound.
SLACK = 5.0


class Script(q.DDEServer):
    """Answers the macros' items from a table: a text, or "silent" (taken
    and never answered); anything else is refused."""

    def __init__(self, answers):
        super().__init__(Quelix.SERVICE)
        self.answers = answers
        self.asked = []
        self.stop = False
        self.thread = threading.Thread(target=self.run, daemon=True)

    def _answer(self, cid, msg):
        if msg.kind == q.REQUEST:
            self.asked.append(msg.name.decode("latin-1"))
            if self.answers.get(msg.name.decode("latin-1")) == "silent":
                return
        super()._answer(cid, msg)

    def on_request(self, conv, item, fmt):
        if item not in self.answers:
            raise q.Refuse()
        return self.answers[item]

    def run(self):
        while not self.stop:
            self.serve_once(0.05)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop = True
        self.thread.join()
        self.close()


def strings(document):
    out = []
    walk = document.getText().createEnumeration()
    while walk.hasMoreElements():
        part = walk.nextElement()
        if part.supportsService("com.sun.star.text.Paragraph"):
            out.append(part.getString())
    return out


def main(work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    runtime = tempfile.mkdtemp(prefix="qlx-timeout-")
    os.environ["XDG_RUNTIME_DIR"] = runtime
    path = os.path.join(work, "three-paragraphs.fodt")
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "three-paragraphs.fodt"), path)
    lo = office.Office(work)
    try:
        document = lo.load(path)
        view = document.getCurrentController().getViewCursor()
        paragraph = document.getText().createEnumeration().nextElement()
        bound = Quelix.REQUEST_SECONDS + 2.0
        cases = [
            ("nobody serves the link", None, "Open#1", Quelix.NOT_RUNNING),
            ("the program takes the request and never answers", {"Open#1": "silent"}, "Open#1",
             Quelix.NOT_ANSWERING),
            ("the program refuses with its message",
             {"Close#1": "1", "GetMessage": "Cannot save translation unit with empty target.".encode("utf-8")},
             "Close#1", "Cannot save translation unit with empty target."),
            ("the program refuses without data", {"GetMessage": "Previous request not yet finished."}, "Open#1",
             "Previous request not yet finished."),
        ]
        for name, answers, item, message in cases:
            view.gotoRange(paragraph.getStart(), False)
            view.goRight(5, False)
            before, modified = strings(document), document.isModified()
            link = Quelix.WriterLink(document)
            start = time.monotonic()
            if answers is None:
                reply = link.paragraph_verb(item)
            else:
                with Script(answers):
                    reply = link.paragraph_verb(item)
            took = time.monotonic() - start
            check(name + ": the verb returns within the bound", took < bound + SLACK, "%.1f s" % took)
            check(name + ": the status bar says what happened", link.status == message, link.status)
            check(name + ": nothing is pasted", reply is None or reply >= 0, reply)
            check(name + ": the document is as it was",
                  strings(document) == before and document.isModified() == modified, strings(document))
        # A verb that goes through takes the last verb's message away.
        with Script({"Clear": "-1"}):
            link = Quelix.WriterLink(document)
            link.show_status("left from before")
            check("an answer clears the status bar", link.plain_verb("Clear") == -1 and link.status == "",
                  link.status)
        document.close(True)
    finally:
        lo.close()
        shutil.rmtree(runtime, ignore_errors=True)
    print("writer macros' time-outs: all passed", flush=True)


if __name__ == "__main__":
    main(sys.argv[1])
