"""The Writer macros against the real program, in a headless LibreOffice:
the extension installed into a throwaway profile and its macros run
through their script URLs, menu entries and shortcuts as Writer runs them,
on a real document.

    writer_test.py QUELIX QLX-TM FIXTURE.tmx WORK-FOLDER

A TM is made from the fixture and quelix opens it (offscreen, with a fresh
configuration). Every menu entry and shortcut of the extension reaches a
macro. Two documents ask in turn and each answer must land in its own
document; a unit closed with saving after the other document's unit was
opened stores its own pair. Then every paragraph of the document (a footnote, a hyperlink,
a list item and a table cell among them) is opened and walked with
SetCloseOpenGet; a sentence the TM lacks gets a target typed by the test.
Afterwards every sentence is a unit, exact hits carry the TM's targets, the
footnote and the hyperlink are intact, the unit holding the footnote closes
after a target was typed into it, the note placed at the target's end, and,
opened again, shows its whole source and is an exact hit of its own (quelix
offscreen is never the active application), looking the units up again finds each target agreeing with
the TM, the TM holds the typed translation, and with
quelix ended a verb leaves the document as it was and reports the missing
program.

Exit status 77 (skipped) without soffice, a Python with the UNO bridge or
LibreOffice's Python script provider.
"""

import os
import shutil
import subprocess
import sys
import tempfile

import office
from office import check, paragraphs

office.need_office()

import Quelix  # noqa: E402

TYPED = "Bananen wachsen an hohen Stauden."


def strings(document):
    return [p.getString() for p in paragraphs(document)]


def hyperlinks(document):
    found = []
    for paragraph in paragraphs(document):
        portions = paragraph.createEnumeration()
        while portions.hasMoreElements():
            portion = portions.nextElement()
            url = portion.getPropertyValue("HyperLinkURL")
            if url:
                found.append((url, portion.getString()))
    return found


def hidden_runs(document, start):
    """The hidden text portions of the paragraph that starts with START,
    the unit's markers left out."""
    found = []
    for paragraph in paragraphs(document):
        if not paragraph.getString().startswith(start):
            continue
        portions = paragraph.createEnumeration()
        while portions.hasMoreElements():
            portion = portions.nextElement()
            text = portion.getString()
            if portion.getPropertyValue("CharHidden") and text.strip() and \
                    portion.getPropertyValue("CharStyleName") != "quelixMark":
                found.append(text)
    return found


def type_text(lo, document, text):
    """Types at the view cursor as the translator would (the view's typing
    attributes apply)."""
    lo.dispatch(document, ".uno:InsertText", (office.prop("Text", text),))


def go_to(document, range_):
    document.getCurrentController().getViewCursor().gotoRange(range_, False)


def shown(lo, document):
    """Makes the document the one Writer shows, which the macros work on."""
    document.getCurrentController().getFrame().activate()
    check("the macros see the document asked about", lo.desktop.getCurrentComponent() == document)


def walk_paragraph(lo, document, paragraph, log):
    """Open at the paragraph's start, then SetCloseOpenGet to its end; a
    unit without a match gets the typed target."""
    go_to(document, paragraph.getStart())
    reply = lo.macro("open_unit")
    log.append(reply)
    for _ in range(10):
        if reply is None or reply >= 0:
            return
        if -((-reply) % 10) == -1:
            type_text(lo, document, TYPED)
        reply = lo.macro("set_close_open_get")
        log.append(reply)
        if reply in (-8, -9, -1008, -1009):
            return


def check_menu_and_shortcuts(lo):
    """Each menu entry and shortcut names a macro the script provider finds."""
    menu = lo.menu()
    check("Writer has the Quelix menu", len(menu) == len(Quelix.g_exportedScripts) and
          menu[0] == ("~Open", office.SCRIPT_URL % "open_unit"), menu)
    provider = lo.make("com.sun.star.script.provider.MasterScriptProviderFactory").createScriptProvider("")
    missing = []
    for title, url in menu:
        try:
            provider.getScript(url)
        except Exception as error:
            missing.append((title, str(error)))
    check("every menu entry runs a macro", not missing, missing)
    names = [url.split("$")[1].split("?")[0] for _, url in menu]
    check("the menu offers every macro once",
          sorted(names) == sorted(f.__name__ for f in Quelix.g_exportedScripts), names)
    keys = {"O": "open_unit", "N": "set_close_open_get", "C": "close_unit", "RIGHT": "next_match",
            "LEFT": "previous_match", "T": "next_term", "P": "next_placeable", "F": "concordance"}
    bound = {key: lo.shortcut(key, ("MOD1", "MOD2")) for key in keys}
    check("the Ctrl+Alt shortcuts run the macros",
          all(bound[key] == office.SCRIPT_URL % name for key, name in keys.items()), bound)


def tm_target(tm_tool, tm, sentence):
    out = subprocess.run([tm_tool, "lookup", tm, "--user", "anna", "--", sentence], capture_output=True, text=True)
    return out.stdout


def main(quelix, tm_tool, fixture, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    # The link's sockets in a short folder: a socket's path has at most 107
    # bytes, which a deep build folder would exceed.
    runtime = tempfile.mkdtemp(prefix="qlx-writer-")
    os.environ["XDG_RUNTIME_DIR"] = runtime
    tm = os.path.join(work, "tm")
    subprocess.run([tm_tool, "create", tm, "en-US", "de-DE", "--user", "anna"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([tm_tool, "import", tm, fixture, "--user", "anna"], check=True, stdout=subprocess.DEVNULL)
    here = os.path.dirname(os.path.abspath(__file__))
    document_path = os.path.join(work, "three-paragraphs.fodt")
    shutil.copy(os.path.join(here, "three-paragraphs.fodt"), document_path)

    program = office.Program(quelix, tm + ".tmq", work)
    lo = None
    try:
        check("quelix serves the link with the TM open", program.wait_for_tm() is not None,
              open(program.log).read())
        lo = office.office_with_extension(work)
        check_menu_and_shortcuts(lo)

        # Two documents, requests alternating: each answer lands in the
        # document that asked.
        for name in ("first.fodt", "second.fodt"):
            shutil.copy(os.path.join(here, "three-paragraphs.fodt"), os.path.join(work, name))
        first_doc = lo.load(os.path.join(work, "first.fodt"))
        second_doc = lo.load(os.path.join(work, "second.fodt"))
        go_to(first_doc, paragraphs(first_doc)[0].getStart())
        go_to(second_doc, paragraphs(second_doc)[2].getStart())
        replies = []
        for document, macro in ((first_doc, "open_unit"), (second_doc, "open_unit"),
                                (first_doc, "close_without_saving"), (second_doc, "close_without_saving")):
            shown(lo, document)
            replies.append(lo.macro(macro))
        check("two documents: every request is answered", all(r is not None and r < 0 for r in replies), replies)
        check("two documents: each holds its own unit",
              "Im Drucker ist kein Papier." in strings(first_doc)[0]
              and "Datenträger" not in "".join(strings(first_doc))
              and "Der Datenträger ist voll." in "".join(strings(second_doc))
              and "Im Drucker" not in "".join(strings(second_doc)),
              "%s %s" % (strings(first_doc), strings(second_doc)))
        # A unit closed with Close (saving) after a unit of the other
        # document was opened stores its own pair, not its target under the
        # other unit's source.
        go_to(first_doc, paragraphs(first_doc)[0].getStart())
        go_to(second_doc, paragraphs(second_doc)[2].getStart())
        replies = []
        for document, macro in ((first_doc, "open_unit"), (second_doc, "open_unit"),
                                (first_doc, "close_unit"), (second_doc, "close_without_saving")):
            shown(lo, document)
            replies.append(lo.macro(macro))
        check("two documents: the first unit closes and saves after the second opened",
              all(r is not None and r < 0 for r in replies) and replies[2] == -1, replies)
        first_doc.close(True)
        second_doc.close(True)

        document = lo.load(document_path)
        shown(lo, document)

        # Each walk splits and joins paragraphs, so the next one is found
        # again by its untouched text.
        log = []
        for original in strings(document):
            if original:
                found = [p for p in paragraphs(document) if p.getString() == original]
                check("the paragraph is still untouched: " + original, len(found) == 1,
                      "%s %s" % (log, strings(document)))
                walk_paragraph(lo, document, found[0], log)
        print("replies:", log, flush=True)
        text = strings(document)
        print("paragraphs:", text, flush=True)
        check("exact hits carry the TM's targets",
              "Im Drucker ist kein Papier." in text[0] and "Schließen Sie das Fenster." in text[0], text[0])
        check("the typed target is in the document", TYPED in text[0], text[0])
        # The unit that holds the footnote got the typed target and was
        # closed by SetCloseOpenGet, which first put the note at the end of
        # the target (the clean-up keeps the target only).
        check("the paragraph with the note is a closed unit, the note in its target",
              text[1].startswith("{0>Open the file") and "{1>fn<1}" in text[1] and
              text[1].endswith("{>" + TYPED + "{1>1<1}<0}"), text[1])
        joined = "\n".join(text)
        check("the table cell is translated", "{0>Press any key to start.<}100{>Drücken Sie eine beliebige Taste" in joined,
              joined)
        check("the list item has the fuzzy target", "{0>The disk is almost full.<}85{>Der Datenträger ist voll." in joined,
              joined)
        check("the footnote is kept", document.getFootnotes().getCount() == 1)
        check("the hyperlink is kept", any(url == "https://example.org/" for url, _ in hyperlinks(document)),
              hyperlinks(document))

        # Opened again through the shortcut's command, the note's unit shows
        # its target again; a target typed at its very end is stored by the
        # menu's Close.
        view = document.getCurrentController().getViewCursor()
        noted = [p for p in paragraphs(document) if p.getString().startswith("{0>Open the file")]
        go_to(document, noted[0].getStart())
        lo.dispatch(document, lo.shortcut("O", ("MOD1", "MOD2")))
        opened = strings(document)
        check("the shortcut opens the note's unit",
              any(p.startswith("<}") for p in opened) and TYPED + "{1>1<1}" in opened, opened)
        check("the opened unit shows its whole source, no run of it hidden",
              hidden_runs(document, "{0>Open the file") == [], hidden_runs(document, "{0>Open the file"))
        end = view.getText().createTextCursorByRange(view.getStart())
        end.gotoEndOfParagraph(False)
        go_to(document, end)
        type_text(lo, document, " Sofort.")
        close_url = dict(lo.menu())["~Close"]
        lo.dispatch(document, close_url)
        check("the menu's Close stores the note's unit with the longer target",
              any(p.endswith(TYPED + "{1>1<1} Sofort.<0}") for p in strings(document)), strings(document))
        check("the footnote is still kept", document.getFootnotes().getCount() == 1)

        # Opened once more from its closed, hidden form, the note's unit finds
        # its own TU exactly (not "New Translation Unit!"), the note in its
        # target: an exact hit while Writer, not quelix, is the active
        # application (-4) in a unit holding a footnote (-100). Closed again
        # as it was.
        noted = [p for p in paragraphs(document) if p.getString().startswith("{0>Open the file")]
        go_to(document, noted[0].getStart())
        reply = lo.macro("open_unit")
        check("the closed note's unit is an exact hit with its footnote",
              reply == -104 and any(p.endswith("{1>1<1} Sofort.") for p in strings(document)),
              "%s %s" % (reply, strings(document)))
        check("and closes as it was", lo.macro("close_without_saving") == -1)

        # Looking the closed units up again (Open 0) finds each target
        # agreeing with the TM (-2); SetCloseOpenGet opens the next ones with
        # the exact hit put in (-4: the offscreen program is never the active
        # application), and the paragraph ends as it was.
        before = strings(document)[0]
        go_to(document, paragraphs(document)[0].getStart())
        again = [lo.macro("look_up")]
        for _ in range(3):
            again.append(lo.macro("set_close_open_get"))
        check("the closed units agree with the TM", again == [-2, -4, -4, -9], again)
        check("the paragraph is as it was", strings(document)[0] == before, "%s\n%s" % (before, strings(document)[0]))

        document.store()
        saved = open(document_path, encoding="utf-8").read()
        check("the saved document keeps the note and the link",
              "text:note" in saved and "https://example.org/" in saved)

        # Without quelix a verb changes nothing and says why.
        status = program.quit()
        check("quelix ends as File, Exit ends it", status == 0, "status %s: %s" % (status, open(program.log).read()[-3000:]))
        check("the TM holds the typed translation",
              TYPED + " Sofort." in tm_target(tm_tool, tm, "Open the file before you print it. Click the link to continue."),
              tm_target(tm_tool, tm, "Open the file before you print it. Click the link to continue."))
        check("the other document's unit kept its source's own target",
              "Im Drucker" not in tm_target(tm_tool, tm, "The disk is almost full."),
              tm_target(tm_tool, tm, "The disk is almost full."))
        before = strings(document)
        modified = document.isModified()
        go_to(document, paragraphs(document)[1].getStart())
        view.goRight(5, False)
        check("no quelix: nothing is answered", lo.macro("open_unit") is None)
        check("no quelix: the document is as it was", strings(document) == before and
              document.isModified() == modified)
        link = Quelix.WriterLink(document)
        check("no quelix: the status bar says so", link.paragraph_verb("Open#1") is None and
              link.status == Quelix.NOT_RUNNING, link.status)
        document.close(True)
    finally:
        program.quit()
        if lo is not None:
            lo.close()
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    main(*sys.argv[1:5])
