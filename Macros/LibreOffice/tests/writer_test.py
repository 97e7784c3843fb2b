"""The Writer macros against a running link server, in a headless
LibreOffice: the macros' own code (Scripts/python/Quelix.py) driven over a
UNO connection on a real document.

    writer_test.py SERVER QLX-TM FIXTURE.tmx WORK-FOLDER

A TM is made from the fixture, qlx-link-server serves it, soffice runs
headless with a throwaway profile. First two documents ask in turn and
each answer must land in its own document. Then every paragraph of the
document (a footnote, a hyperlink, a list item and a table cell among
them) is opened and walked with SetCloseOpenGet; a sentence the TM lacks
gets a target typed by the test. Afterwards every sentence is a unit,
exact hits carry the TM's targets, the footnote and the hyperlink are
intact, the unit holding the footnote closes after a target was typed
into it, looking the units up again finds each target agreeing with the
TM, and with the server stopped a verb leaves the document as it was and
reports the missing server.

Exit status 77 (skipped) without soffice or a Python with the UNO bridge.
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MACROS = os.path.join(os.path.dirname(HERE), "Scripts", "python")

try:
    import uno  # noqa: F401
except ImportError:
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3") and "QLX_REEXEC" not in os.environ:
        os.environ["QLX_REEXEC"] = "1"
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("skipped: no Python with the UNO bridge")
    sys.exit(77)
if shutil.which("soffice") is None:
    print("skipped: no soffice")
    sys.exit(77)

sys.path[:0] = [MACROS, os.path.join(MACROS, "pythonpath")]
import Quelix  # noqa: E402
from com.sun.star.beans import PropertyValue  # noqa: E402

TYPED = "Bananen wachsen an hohen Stauden."


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def check(what, condition, detail=""):
    if not condition:
        print("FAILED:", what, detail, flush=True)
        raise SystemExit(1)
    print("ok:", what, flush=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_line(path, word, proc, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end and proc.poll() is None:
        with open(path) as f:
            if word in f.read():
                return True
        time.sleep(0.1)
    return False


class Office:
    """A headless soffice with a profile of its own, over a socket."""

    def __init__(self, work):
        self.port = free_port()
        profile = "file://" + os.path.join(work, "profile")
        self.proc = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
             "-env:UserInstallation=" + profile, "--accept=socket,host=127.0.0.1,port=%d;urp;" % self.port],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        end = time.monotonic() + 120
        while True:
            try:
                self.context = resolver.resolve(
                    "uno:socket,host=127.0.0.1,port=%d;urp;StarOffice.ComponentContext" % self.port)
                break
            except Exception:
                if time.monotonic() > end:
                    raise
                time.sleep(0.3)
        self.desktop = self.context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop",
                                                                            self.context)

    def load(self, path):
        return self.desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.proc.wait(30)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()


def starts(document):
    """The start of every paragraph of the body, list and table cell
    included, in reading order."""
    out = []
    walk = document.getText().createEnumeration()
    while walk.hasMoreElements():
        part = walk.nextElement()
        if part.supportsService("com.sun.star.text.TextTable"):
            for name in part.getCellNames():
                cells = part.getCellByName(name).getText().createEnumeration()
                while cells.hasMoreElements():
                    out.append(cells.nextElement())
        else:
            out.append(part)
    return out


def strings(document):
    return [p.getString() for p in starts(document)]


def hyperlinks(document):
    found = []
    for paragraph in starts(document):
        portions = paragraph.createEnumeration()
        while portions.hasMoreElements():
            portion = portions.nextElement()
            url = portion.getPropertyValue("HyperLinkURL")
            if url:
                found.append((url, portion.getString()))
    return found


def type_text(office, link, text):
    """Types at the view cursor as the translator would (the view's typing
    attributes apply)."""
    helper = office.context.ServiceManager.createInstanceWithContext("com.sun.star.frame.DispatchHelper",
                                                                     office.context)
    helper.executeDispatch(link.controller.getFrame(), ".uno:InsertText", "", 0, (prop("Text", text),))


def walk_paragraph(office, link, paragraph, log):
    """Open at the paragraph's start, then SetCloseOpenGet to its end; a
    unit without a match gets the typed target."""
    view = link.controller.getViewCursor()
    view.gotoRange(paragraph.getStart(), False)
    reply = link.paragraph_verb("Open#1")
    log.append(reply)
    for _ in range(10):
        if reply is None or reply >= 0:
            return
        if -((-reply) % 10) == -1:
            type_text(office, link, TYPED)
        reply = link.paragraph_verb("SetCloseOpenGet")
        log.append(reply)
        if reply in (-8, -9, -1008, -1009):
            return


def main(server, tm_tool, fixture, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    runtime = os.path.join(work, "run")
    os.makedirs(runtime, 0o700)
    os.environ["XDG_RUNTIME_DIR"] = runtime
    os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    tm = os.path.join(work, "tm")
    subprocess.run([tm_tool, "create", tm, "en-US", "de-DE", "--user", "anna"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([tm_tool, "import", tm, fixture, "--user", "anna"], check=True, stdout=subprocess.DEVNULL)
    document_path = os.path.join(work, "three-paragraphs.fodt")
    shutil.copy(os.path.join(HERE, "three-paragraphs.fodt"), document_path)

    server_log = os.path.join(work, "server.out")
    server_proc = subprocess.Popen([server, "--user", "anna", tm], stdout=open(server_log, "w"),
                                   stderr=subprocess.STDOUT)
    office = None
    try:
        check("the link server is ready", wait_for_line(server_log, "ready", server_proc, 60))
        office = Office(work)

        # Two documents, requests alternating: each answer lands in the
        # document that asked.
        for name in ("first.fodt", "second.fodt"):
            shutil.copy(os.path.join(HERE, "three-paragraphs.fodt"), os.path.join(work, name))
        first_doc = office.load(os.path.join(work, "first.fodt"))
        second_doc = office.load(os.path.join(work, "second.fodt"))
        first_link, second_link = Quelix.WriterLink(first_doc), Quelix.WriterLink(second_doc)
        first_link.controller.getViewCursor().gotoRange(starts(first_doc)[0].getStart(), False)
        second_link.controller.getViewCursor().gotoRange(starts(second_doc)[2].getStart(), False)
        replies = [first_link.paragraph_verb("Open#1"), second_link.paragraph_verb("Open#1"),
                   first_link.paragraph_verb("Close#0"), second_link.paragraph_verb("Close#0")]
        check("two documents: every request is answered", all(r is not None and r < 0 for r in replies), replies)
        check("two documents: each holds its own unit",
              "Im Drucker ist kein Papier." in strings(first_doc)[0]
              and "Datenträger" not in "".join(strings(first_doc))
              and "Der Datenträger ist voll." in "".join(strings(second_doc))
              and "Im Drucker" not in "".join(strings(second_doc)),
              "%s %s" % (strings(first_doc), strings(second_doc)))
        first_doc.close(True)
        second_doc.close(True)

        document = office.load(document_path)
        link = Quelix.WriterLink(document)

        # Each walk splits and joins paragraphs, so the next one is found
        # again by its untouched text.
        log = []
        for original in strings(document):
            if original:
                found = [p for p in starts(document) if p.getString() == original]
                check("the paragraph is still untouched: " + original, len(found) == 1,
                      "%s %s" % (log, strings(document)))
                walk_paragraph(office, link, found[0], log)
        print("replies:", log, flush=True)
        text = strings(document)
        print("paragraphs:", text, flush=True)
        check("exact hits carry the TM's targets",
              "Im Drucker ist kein Papier." in text[0] and "Schließen Sie das Fenster." in text[0], text[0])
        check("the typed target is in the document", TYPED in text[0], text[0])
        # The unit that holds the footnote got the typed target and was
        # closed by SetCloseOpenGet, the cursor at the target's very end.
        check("the paragraph with the note is a closed unit",
              text[1].startswith("{0>Open the file") and text[1].endswith("{>" + TYPED + "<0}"), text[1])
        joined = "\n".join(text)
        check("the table cell is translated", "{0>Press any key to start.<}100{>Drücken Sie eine beliebige Taste" in joined,
              joined)
        check("the list item has the fuzzy target", "{0>The disk is almost full.<}85{>Der Datenträger ist voll." in joined,
              joined)
        check("the footnote is kept", document.getFootnotes().getCount() == 1)
        check("the hyperlink is kept", any(url == "https://example.org/" for url, _ in hyperlinks(document)),
              hyperlinks(document))

        # Opened again, the note's unit is an exact hit (units digit 4: the
        # link server is never the active application) with its footnote;
        # a target typed at its very end is stored by Close.
        view = link.controller.getViewCursor()
        noted = [p for p in starts(document) if p.getString().startswith("{0>Open the file")]
        view.gotoRange(noted[0].getStart(), False)
        check("the note's unit opens as an exact hit with its footnote", link.paragraph_verb("Open#1") == -104)
        end = view.getText().createTextCursorByRange(view.getStart())
        end.gotoEndOfParagraph(False)
        view.gotoRange(end, False)
        type_text(office, link, " Sofort.")
        check("the note's unit closes after typing", link.paragraph_verb("Close#1") == -1)
        check("the note's unit holds the longer target",
              any(p.endswith(TYPED + " Sofort.<0}") for p in strings(document)), strings(document))
        check("the footnote is still kept", document.getFootnotes().getCount() == 1)

        # Looking the closed units up again (Open 0) finds each target
        # agreeing with the TM (-2), the typed one included; SetCloseOpenGet
        # opens the next ones with the exact hit put in (-4), and the
        # paragraph ends as it was.
        before = strings(document)[0]
        view.gotoRange(starts(document)[0].getStart(), False)
        again = [link.paragraph_verb("Open#0")]
        for _ in range(3):
            again.append(link.paragraph_verb("SetCloseOpenGet"))
        check("the closed units agree with the TM", again == [-2, -4, -4, -9], again)
        check("the paragraph is as it was", strings(document)[0] == before, "%s\n%s" % (before, strings(document)[0]))

        document.store()
        saved = open(document_path, encoding="utf-8").read()
        check("the saved document keeps the note and the link",
              "text:note" in saved and "https://example.org/" in saved)

        # Without the server a verb changes nothing and says why.
        server_proc.send_signal(signal.SIGTERM)
        check("the link server stops", server_proc.wait(60) == 0)
        before = strings(document)
        modified = document.isModified()
        view.gotoRange(starts(document)[1].getStart(), False)
        view.goRight(5, False)
        check("no server: nothing is answered", link.paragraph_verb("Open#1") is None)
        check("no server: the document is as it was", strings(document) == before and
              document.isModified() == modified)
        check("no server: the status bar says so", link.status == Quelix.NOT_RUNNING, link.status)
        document.close(True)
    finally:
        if server_proc.poll() is None:
            server_proc.kill()
            server_proc.wait()
        if office is not None:
            office.close()


if __name__ == "__main__":
    main(*sys.argv[1:5])
