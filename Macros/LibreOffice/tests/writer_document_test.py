"""A guide made by Writer, translated with the extension's macros against
the real program and cleaned up, as a translator delivers it.

    writer_document_test.py QUELIX QLX-TM QLX-BATCH PAIRS.tsv WORK-FOLDER

The TM holds real pairs of a gettext catalog (PAIRS.tsv). Writer makes the
guide through UNO: headings, body text, a bulleted list, a table, a
footnote and an endnote inside sentences, a page-number field, bold and
italic words; its sentences are exact, fuzzy and new against the TM. Each
paragraph is opened and walked with Set, Close, Open Next; a fuzzy target
is corrected, a new one typed, the footnote placed with Place Sub-Segment
(the endnote is left to Set, Close, Open Next, which puts it at the
target's end) and the field with Next Placeable; then the notes' own texts
are walked. The
document is saved as RTF and cleaned up with the batch tool. Afterwards
every paragraph has the style, list and borders it had, every note is
there with its German text, the field stands between single blanks, the
bold and italic words of exact sentences are bold and italic in the
German text, and the TM holds its pairs plus exactly the pairs the walk
stored (an exact sentence with a formatted word adds no second TU);
opened in another copy, the sentence stored with its footnote brings the
note into the target. The same with two copies of the guide walked in
turn, unit by unit, and with the program restarted while a unit is open.

Then a shorter guide (NOTEBOOK) as translators work on it (HABITS): Undo
once after each kind of macro and two to seven times after a closing one,
the walk going on from what the document shows; change recording on for
the whole walk; a sentence with recorded changes (Open refuses it until
they are accepted); a comment on a word inside a sentence and one on a
whole paragraph. Each on a fresh TM: the clean document reads the exact
German with its note and comments, no change is recorded, and the TM holds
exactly the stored pairs (an exact sentence whose bold word its target
lacks stores nothing new). QLX_GUIDE_CASES, a regular expression, runs
only the cases whose names it matches.

Exit status 77 (skipped) without soffice, a Python with the UNO bridge or
LibreOffice's Python script provider.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import office
from office import check, paragraphs, prop

office.need_office()

import Quelix  # noqa: E402
import uno  # noqa: E402

# The guide: (paragraph style, list style, parts); a part is text, ("bold",
# text), ("italic", text), ("footnote", text), ("endnote", text), ("page",)
# or ("table", first cell, second cell).
GUIDE = [
    ("Heading 1", "", ["Memory allocation failure"]),
    ("Text body", "", ["Exit with a status code indicating success. Two strings must be given when translating."]),
    ("Heading 2", "", ["Invalid regular expression"]),
    ("Text body", "", ["Fifos do not have major", ("footnote", "Floating point exception"),
                       " and minor device numbers. Exit with a status code indicating an error."]),
    ("List", "List 1", ["Invalid collation characters"]),
    ("List", "List 1", ["Invalid range end"]),
    ("List", "List 1", ["The ", ("bold", "printer"), " needs ", ("italic", "paper"), " every morning."]),
    ("Text body", "", ["This is page ", ("page",), " of the guide."]),
    ("Text body", "", ["Our office closes", ("endnote", "Ask the office for details."), " at noon on Fridays."]),
    ("Text body", "", [("table", "CPU time limit exceeded", "File size limit reached")]),
    ("Text body", "", ["Premature end of regular expression"]),
    # Exact sentences with a formatted word their targets hold as well.
    ("Text body", "", ["cannot get effective ", ("bold", "UID")]),
    ("Text body", "", ["Name or ", ("italic", "service"), " not known"]),
]

# What the translator does in a unit, by the start of its source: nothing
# (an exact hit kept), or steps: ("select",) the target, ("type", text),
# ("note",) Place Sub-Segment, ("placeable",) Next Placeable.
NOTE = ("note",)
STEPS = {
    "Fifos do not have major": [("select",), ("type", "FIFOs haben keine Haupt"), NOTE,
                                ("type", "- und Nebengerätenummern.")],
    "Exit with a status code indicating an error.": [("select",),
                                                     ("type", "Mit einem Status beenden, der einen Fehler meldet.")],
    "Invalid collation characters": [("select",), ("type", "Ungültige Suchzeichen")],
    "The printer needs": [("type", "Der Drucker braucht jeden Morgen Papier.")],
    "This is page": [("type", "Dies ist Seite "), ("placeable",), ("type", " des Handbuchs.")],
    # The endnote is not placed: Set, Close, Open Next puts it at the end.
    "Our office closes": [("type", "Unser Büro schließt freitags um zwölf Uhr.")],
    "File size limit reached": [("select",), ("type", "Begrenzung der Dateigröße erreicht")],
    "Ask the office for details.": [("type", "Fragen Sie im Büro nach.")],
}

# The pairs the walk adds to the TM, as their texts read (inline codes left
# out: a field and a note's sub-segment markers travel as placeholders, so
# their places are empty); the exact hits store nothing new.
ADDED = {
    ("Fifos do not have major and minor device numbers.", "FIFOs haben keine Haupt- und Nebengerätenummern."),
    ("Exit with a status code indicating an error.", "Mit einem Status beenden, der einen Fehler meldet."),
    ("Invalid collation characters", "Ungültige Suchzeichen"),
    ("The printer needs paper every morning.", "Der Drucker braucht jeden Morgen Papier."),
    ("This is page  of the guide.", "Dies ist Seite  des Handbuchs."),
    ("Our office closes at noon on Fridays.", "Unser Büro schließt freitags um zwölf Uhr."),
    ("File size limit reached", "Begrenzung der Dateigröße erreicht"),
    ("Ask the office for details.", "Fragen Sie im Büro nach."),
}
NOTES = {"footnote": ["Gleitkommaausnahme"], "endnote": ["Fragen Sie im Büro nach."]}
# The formatted words of the exact sentences, as the delivered document has them.
FORMATTED = [("UID", "bold"), ("Service", "italic")]
FIELD_LINE = "Dies ist Seite 1 des Handbuchs."


# ---- the guide, made by Writer

def make_guide(lo, path, guide=GUIDE, extra=None):
    """Writes the guide (GUIDE's form) to PATH; EXTRA(document), when
    given, changes the document Writer made before it is stored."""
    document = lo.desktop.loadComponentFromURL("private:factory/swriter", "_blank", 0, ())
    text = document.getText()
    cursor = text.createTextCursor()
    bold = uno.getConstantByName("com.sun.star.awt.FontWeight.BOLD")
    italic = uno.Enum("com.sun.star.awt.FontSlant", "ITALIC")
    for index, (style, list_style, parts) in enumerate(guide):
        if index:
            text.insertControlCharacter(cursor, uno.getConstantByName(
                "com.sun.star.text.ControlCharacter.PARAGRAPH_BREAK"), False)
        cursor.setPropertyValue("ParaStyleName", style)
        cursor.setPropertyValue("NumberingStyleName", list_style)
        for part in parts:
            if isinstance(part, str):
                text.insertString(cursor, part, False)
            elif part[0] in ("bold", "italic"):
                name, value = ("CharWeight", bold) if part[0] == "bold" else ("CharPosture", italic)
                cursor.setPropertyValue(name, value)
                text.insertString(cursor, part[1], False)
                cursor.setPropertyToDefault(name)
            elif part[0] in ("footnote", "endnote"):
                note = document.createInstance("com.sun.star.text." + part[0].capitalize())
                text.insertTextContent(cursor, note, False)
                note.getText().setString(part[1])
            elif part[0] == "page":
                field = document.createInstance("com.sun.star.text.TextField.PageNumber")
                field.NumberingType = uno.getConstantByName("com.sun.star.style.NumberingType.ARABIC")
                field.SubType = uno.Enum("com.sun.star.text.PageNumberType", "CURRENT")
                text.insertTextContent(cursor, field, False)
            else:
                table = document.createInstance("com.sun.star.text.TextTable")
                table.initialize(1, 2)
                text.insertTextContent(cursor, table, False)
                table.getCellByName("A1").setString(part[1])
                table.getCellByName("B1").setString(part[2])
    if extra is not None:
        extra(document)
    document.storeToURL(uno.systemPathToFileUrl(path), (prop("FilterName", "writer8"),))
    document.close(True)


# ---- reading a document

def looks(document):
    """What a paragraph looks like apart from its text: style, list and
    label, borders and background, and the font and size of its first words
    (a heading's text keeps its style's font and size)."""
    out = []
    for p in paragraphs(document):
        borders = tuple(p.getPropertyValue(side).OuterLineWidth
                        for side in ("LeftBorder", "RightBorder", "TopBorder", "BottomBorder"))
        out.append((p.ParaStyleName, bool(p.NumberingStyleName), p.ListLabelString, borders, p.ParaBackColor)
                   + first_words_font(p))
    return out


def first_words_font(paragraph):
    """The font name and character height (points) of the paragraph's first
    text portion with letters; (None, None) without one."""
    portions = paragraph.createEnumeration()
    while portions.hasMoreElements():
        portion = portions.nextElement()
        if portion.TextPortionType == "Text" and portion.getString().strip():
            return (portion.CharFontName, portion.CharHeight)
    return (None, None)


def notes(document):
    found = {}
    for kind, supplier in (("footnote", document.getFootnotes()), ("endnote", document.getEndnotes())):
        found[kind] = [supplier.getByIndex(i).getString() for i in range(supplier.getCount())]
    return found


def formatted_words(document):
    """(text, "bold" or "italic") of every bold or italic portion."""
    bold = uno.getConstantByName("com.sun.star.awt.FontWeight.BOLD")
    italic = uno.Enum("com.sun.star.awt.FontSlant", "ITALIC")
    found = []
    for p in paragraphs(document):
        portions = p.createEnumeration()
        while portions.hasMoreElements():
            portion = portions.nextElement()
            if portion.TextPortionType != "Text" or not portion.getString().strip():
                continue
            if portion.CharWeight >= bold:
                found.append((portion.getString().strip(), "bold"))
            if portion.CharPosture == italic:
                found.append((portion.getString().strip(), "italic"))
    return found


def has_field(paragraph):
    portions = paragraph.createEnumeration()
    while portions.hasMoreElements():
        if portions.nextElement().TextPortionType == "TextField":
            return True
    return False


# ---- the translator

def type_text(lo, document, text):
    lo.dispatch(document, ".uno:InsertText", (prop("Text", text),))


def select_target(document):
    """Selects the open unit's target from the cursor (its start) to "<0}"."""
    view = document.getCurrentController().getViewCursor()
    cursor = view.getText().createTextCursorByRange(view.getStart())
    cursor.gotoEndOfParagraph(True)
    target = cursor.getString()
    end = target.find("<0}")
    cursor.collapseToStart()
    cursor.goRight(len(target) if end < 0 else end, True)
    document.getCurrentController().select(cursor)


class Resume(Exception):
    """The document was changed behind the walk (see Translator.after)."""


def target_range(document):
    """A cursor over the open unit's target at the view cursor: from the
    start of the paragraph after "<}NN{>" to "<0}", or to the end of the
    paragraph before it when "<0}" stands on a paragraph of its own."""
    link = Quelix.WriterLink(document)
    view = document.getCurrentController().getViewCursor()
    text = view.getText()
    first, last = link.open_unit_around(text, view.getStart())
    whole = text.createTextCursorByRange(first.getStart())
    whole.gotoRange(last.getEnd(), True)
    parts = link.paragraphs(whole)
    middle = next(i for i, p in enumerate(parts) if p.getString().startswith("<}"))
    cursor = text.createTextCursorByRange(parts[middle + 1].getStart())
    end = last.getString().find("<0}")
    if end == 0 and len(parts) > middle + 2:
        cursor.gotoRange(parts[-2].getEnd(), True)
    else:
        cursor.gotoRange(link.at_text(text, last, end, "<0}"), True)
    return cursor


def target_shown(document):
    """The open unit's target at the cursor as rendered() shows steps: its
    text, a note anchor as U+0001, a field as U+0002, sub-segment tags
    left out."""
    shown = ""
    for paragraph in Quelix.WriterLink(document).paragraphs(target_range(document)):
        portions = paragraph.createEnumeration()
        while portions.hasMoreElements():
            portion = portions.nextElement()
            kind = portion.TextPortionType
            shown += {"Footnote": "\x01", "Endnote": "\x01", "TextField": "\x02"}.get(
                kind, portion.getString() if kind == "Text" else "")
    return re.sub(r"\{\d+>|<\d+\}", "", shown)


def rendered(steps):
    """What the translator's steps put into an empty target, as
    target_shown shows it."""
    return "".join(step[1] if step[0] == "type" else "\x01" if step[0] == "note" else
                   "\x02" if step[0] == "placeable" else "" for step in steps)


def open_source(document):
    """The open unit's source at the cursor, its tags and note labels out."""
    link = Quelix.WriterLink(document)
    view = document.getCurrentController().getViewCursor()
    text = view.getText()
    unit = link.open_unit_around(text, view.getStart())
    check("a unit is open at the cursor", unit is not None)
    cursor = text.createTextCursorByRange(unit[0].getStart())
    cursor.gotoRange(unit[1].getEnd(), True)
    whole = cursor.getString()
    return Quelix.UNIT_PARTS.match(whole[whole.rfind("{0>"):]).group(1)


class Translator:
    """Walks one document, unit by unit: each step runs one macro on it
    (the document shown first, as the macros work on the document Writer
    shows); the replies are kept."""

    def __init__(self, lo, document, name, after=None):
        self.lo = lo
        self.document = document
        self.name = name
        self.replies = []
        # AFTER(translator, macro name, reply), when given, runs after each
        # macro; it raises Resume when it changed the document behind the
        # walk (an Undo), which then goes on from what the document shows.
        self.after = after

    def macro(self, name):
        frame = self.document.getCurrentController().getFrame()
        frame.activate()
        check("%s: the macros see the document" % self.name,
              self.lo.desktop.getCurrentComponent() == self.document)
        if hasattr(self.after, "before_macro"):
            self.after.before_macro(self)
        reply = self.lo.macro(name)
        self.replies.append((name, reply))
        if self.after is not None:
            self.after(self, name, reply)
        return reply

    def walk(self):
        """The whole walk; after an interruption (Resume) it goes on from
        the document's state, as a translator would."""
        steps = self.steps()
        while True:
            try:
                for _ in steps:
                    pass
                return
            except Resume:
                steps = self.resume()

    def resume(self):
        """A generator: the walk taken up again from what the document
        shows: the open unit finished, then every paragraph (and note text)
        with text not yet opened."""
        while True:
            found = self.unfinished()
            if found is None:
                return
            paragraph, where = found
            if where is None:
                yield from self.paragraph(paragraph.getStart())
                continue
            self.document.getCurrentController().getViewCursor().gotoRange(where, False)
            self.finish_unit()
            yield from self.units(-2, done=True)

    def unfinished(self):
        """The first paragraph that holds an open unit (and the place before
        its target's end), or text not opened yet (and None, or the start of
        that text after the last closed unit)."""
        texts = [self.document.getText()] + [
            supplier.getByIndex(i).getText()
            for supplier in (self.document.getFootnotes(), self.document.getEndnotes())
            for i in range(supplier.getCount())]
        link = Quelix.WriterLink(self.document)
        for text in texts:
            for paragraph in link.paragraphs(text):
                shown = paragraph.getString()
                if shown.rfind("{0>") > shown.rfind("<0}"):
                    unit = link.open_unit_around(text, paragraph.getStart())
                    check("%s: an open unit is whole" % self.name, unit is not None, shown)
                    return paragraph, link.at_text(text, unit[1], unit[1].getString().find("<0}"), "<0}")
                if "{0>" not in shown and shown.strip():
                    return paragraph, None
                tail = shown[shown.rfind("<0}") + 3:] if "<0}" in shown else ""
                if tail.strip():
                    return paragraph, link.at_text(text, paragraph, shown.rfind("<0}") + 3, tail[:3])
        return None

    def finish_unit(self):
        """Does the rest of the translator's steps in the open unit, as its
        target now shows which of them are done."""
        source = open_source(self.document)
        steps = next((steps for key, steps in STEPS.items() if source.replace("{1>", "").startswith(key)), [])
        shown = target_shown(self.document)
        done = None
        for count in range(len(steps) + 1):
            if rendered(steps[:count]) == shown:
                done = count
        target = target_range(self.document)
        if done is None:
            self.document.getCurrentController().select(target)
            done = 0
        else:
            self.document.getCurrentController().getViewCursor().gotoRange(target.getEnd(), False)
        for step in steps[done:]:
            if step[0] != "select":
                self.act(step)

    def steps(self):
        """A generator: one macro per step, the whole walk."""
        body = [p.getString() for p in paragraphs(self.document) if p.getString()]
        for original in body:
            found = [p for p in paragraphs(self.document) if p.getString() == original]
            check("%s: the paragraph is still untouched: %s" % (self.name, original), len(found) == 1,
                  self.replies)
            yield from self.paragraph(found[0].getStart())
        for kind in ("getFootnotes", "getEndnotes"):
            supplier = getattr(self.document, kind)()
            for i in range(supplier.getCount()):
                yield from self.paragraph(supplier.getByIndex(i).getText().getStart())

    def paragraph(self, start):
        self.document.getCurrentController().getViewCursor().gotoRange(start, False)
        reply = self.macro("open_unit")
        yield
        yield from self.units(reply)

    def units(self, reply, done=False):
        """The units of the paragraph from the open one on (REPLY: the reply
        that opened it; DONE: the translator's steps in it are done)."""
        while True:
            check("%s: every unit opens" % self.name, reply is not None and reply < 0, self.replies)
            if -(-reply % 10) == -9:
                return
            source = open_source(self.document)
            for key, steps in STEPS.items():
                if source.replace("{1>", "").startswith(key) and not done:
                    for step in steps:
                        self.act(step)
            done = False
            reply = self.macro("set_close_open_get")
            yield

    def act(self, step):
        if step[0] == "select":
            select_target(self.document)
        elif step[0] == "type":
            type_text(self.lo, self.document, step[1])
        elif step[0] == "note":
            check("%s: the note is placed" % self.name, self.macro("sub_segment") == -1, self.replies)
        else:
            check("%s: the field is placed" % self.name, self.macro("next_placeable") is not None, self.replies)


# ---- the TM

def make_tm(tm_tool, pairs, tm):
    subprocess.run([tm_tool, "create", tm, "en-US", "de-DE", "--user", "anna"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run([tm_tool, "import", tm, pairs, "--user", "anna"], check=True, stdout=subprocess.DEVNULL)


def tm_pairs(tm_tool, tm, work):
    """Every TU of the TM as (source, target) texts, inline codes left out."""
    out = os.path.join(work, "export.tmx")
    subprocess.run([tm_tool, "export", tm, out, "--user", "anna"], check=True, stdout=subprocess.DEVNULL)

    def text(seg):
        return (seg.text or "") + "".join(child.tail or "" for child in seg)
    found = []
    for tu in ET.parse(out).getroot().iter("tu"):
        found.append(tuple(text(tuv.find("seg")) for tuv in tu.iter("tuv")))
    return found


def catalog_pairs(pairs):
    with open(pairs, encoding="utf-8") as f:
        return [tuple(line.rstrip("\n").split("\t")) for line in f]


# ---- a run

class Run:
    """One TM, the program over it, the guide copied for each walk."""

    def __init__(self, args, lo, name):
        self.args = args
        self.lo = lo
        self.work = os.path.join(args["work"], name)
        os.makedirs(self.work)
        self.tm = os.path.join(self.work, "tm")
        make_tm(args["tm_tool"], args["pairs"], self.tm)
        self.program = None

    def start(self):
        self.program = office.Program(self.args["quelix"], self.tm + ".tmq", self.work)
        check("quelix serves the link with the TM open", self.program.wait_for_tm() is not None,
              open(self.program.log).read()[-3000:])

    def stop(self):
        status = self.program.quit()
        check("quelix ends as File, Exit ends it", status == 0,
              "status %s: %s" % (status, open(self.program.log).read()[-3000:]))

    def document(self, name):
        path = os.path.join(self.work, name + ".odt")
        shutil.copy(self.args["guide"], path)
        return self.lo.load(path)

    def deliver(self, translator, expected_looks, expected_text=None, expected_notes=NOTES, expected_comments=()):
        """Saves the walked document as RTF, cleans it up and checks what
        the translator delivers (after the program was stopped): with
        EXPECTED_TEXT, its paragraphs' exact texts and comments, else the
        guide's looks, bold and italic words and field."""
        name = translator.name
        print("%s: replies %s" % (name, translator.replies), flush=True)
        rtf = os.path.join(self.work, name + ".rtf")
        translator.document.storeToURL(uno.systemPathToFileUrl(rtf), (prop("FilterName", "Rich Text Format"),))
        translator.document.close(True)
        subprocess.run([self.args["batch"], self.tm, "--log", os.path.join(self.work, "cleanup.log"),
                        "--mode", "cleanup", rtf], check=True)
        clean = self.lo.load(rtf, hidden=True)
        try:
            text = [p.getString() for p in paragraphs(clean)]
            print("%s: delivered %s" % (name, text), flush=True)
            check("%s: the units are gone" % name, not any("{0>" in t or "<0}" in t for t in text), text)
            check("%s: every note is there with its translated text" % name, notes(clean) == expected_notes,
                  notes(clean))
            check("%s: no change is recorded" % name, recorded_changes(clean) == 0, recorded_changes(clean))
            if expected_text is not None:
                check("%s: the document reads the exact German" % name, text == expected_text, text)
                check("%s: the comments are kept" % name, comments(clean) == list(expected_comments),
                      comments(clean))
                return
            check("%s: every paragraph keeps its style, list, borders, font and size" % name,
                  looks(clean) == expected_looks, "\n%s\n%s" % (looks(clean), expected_looks))
            words = formatted_words(clean)
            check("%s: the exact sentences keep their bold and italic words" % name,
                  all(word in words for word in FORMATTED), words)
            field = [p for p in paragraphs(clean) if p.getString().startswith("Dies ist Seite")]
            check("%s: the field stands between single blanks" % name,
                  len(field) == 1 and field[0].getString() == FIELD_LINE and has_field(field[0]), text)
        finally:
            clean.close(True)

    def check_tm(self, name, added=ADDED):
        """The TM holds the catalog's pairs and each pair the walk stored
        (ADDED) once, nothing else: no target under another unit's source."""
        found = tm_pairs(self.args["tm_tool"], self.tm, self.work)
        catalog = catalog_pairs(self.args["pairs"])
        stored = [pair for pair in found if pair not in set(catalog)]
        check("%s: the TM holds its pairs and exactly the stored ones" % name,
              len(found) == len(catalog) + len(added) and sorted(stored) == sorted(added),
              "%d TUs; stored %s" % (len(found), sorted(stored)))


def drain(*walks, restart_at=None, run=None):
    """Runs the walks' steps in turn, one step of each; with RESTART_AT, the
    program is restarted after that many steps (a unit is open then)."""
    walks = list(walks)
    count = 0
    while walks:
        for walk in list(walks):
            try:
                next(walk)
            except StopIteration:
                walks.remove(walk)
            count += 1
            if count == restart_at:
                run.stop()
                run.start()


def check_stored_note(lo, run):
    """The sentence stored with its placed footnote is an exact hit in
    another copy, and its note comes into the target where it stood."""
    again = Translator(lo, run.document("again"), "again")
    noted = [p for p in paragraphs(again.document) if p.getString().startswith("Fifos")]
    again.document.getCurrentController().getViewCursor().gotoRange(noted[0].getStart(), False)
    reply = again.macro("open_unit")
    text = [p.getString() for p in paragraphs(again.document)]
    check("a stored sentence brings its note into the target", reply == -104 and
          "{0>Fifos do not have major{1>fn<1} and minor device numbers." in text and
          "FIFOs haben keine Haupt{1>1<1}- und Nebengerätenummern." in text, "%s %s" % (reply, text))
    again.document.close(True)


# ---- the translator's habits: Undo, recorded changes, comments

# A shorter guide for them: exact sentences, a note, a fuzzy and an exact
# list item, formatted words, a field, an exact sentence with a bold word
# its target lacks (stored once); and what it delivers.
NOTEBOOK = GUIDE[1:2] + GUIDE[3:8] + [("Text body", "", ["Premature ", ("bold", "end"), " of regular expression"])]
NOTEBOOK_ADDED = {pair for pair in ADDED if not pair[0].startswith(("Our office", "File size", "Ask the office"))}
NOTEBOOK_TEXT = [
    "Mit einem Status beenden, der Erfolg signalisiert. Beim Wandeln müssen zwei Zeichenketten angegeben werden.",
    "FIFOs haben keine Haupt1- und Nebengerätenummern. Mit einem Status beenden, der einen Fehler meldet.",
    "Ungültige Suchzeichen",
    "Ungültiges Bereichsende",
    "Der Drucker braucht jeden Morgen Papier.",
    FIELD_LINE,
    "Der reguläre Ausdruck endet vorzeitig",
]
NOTEBOOK_NOTES = {"footnote": ["Gleitkommaausnahme"], "endnote": []}


def ends_paragraph(reply):
    """Whether a reply of Set, Close, Open Next says the paragraph ended."""
    return reply is not None and -(-reply % 10) == -9


class Undo:
    """AFTER for a Translator: Undo TIMES times after the NTH run of MACRO
    (that ended its paragraph, with AT_END), then the walk goes on; after a
    single Undo the document must be as it was right before that macro."""

    def __init__(self, macro, times=1, nth=1, at_end=False):
        self.macro, self.times, self.nth, self.at_end = macro, times, nth, at_end
        self.seen = 0
        self.before = None

    def before_macro(self, translator):
        if self.seen < self.nth:
            self.before = document_state(translator.document)

    def __call__(self, translator, name, reply):
        if self.seen >= self.nth or name != self.macro or (self.at_end and not ends_paragraph(reply)):
            return
        self.seen += 1
        if self.seen < self.nth:
            return
        for _ in range(self.times):
            translator.lo.dispatch(translator.document, ".uno:Undo")

        if self.times == 1:
            now = document_state(translator.document)
            check("%s: one Undo after %s gives back the document as before it" % (translator.name, name),
                  now == self.before, "\n%s\n%s" % (self.before, now))
        raise Resume()

    def done(self):
        return self.seen == self.nth


def document_state(document):
    """The document's paragraphs and notes as text, and its comments."""
    return [p.getString() for p in paragraphs(document)], notes(document), comments(document)


def comments(document):
    """The contents of the document's comments, in order of the text."""
    found = []
    for p in paragraphs(document):
        portions = p.createEnumeration()
        while portions.hasMoreElements():
            portion = portions.nextElement()
            if portion.TextPortionType == "Annotation":
                found.append(portion.TextField.Content)
    return found


def recorded_changes(document):
    count = 0
    walk = document.getRedlines().createEnumeration()
    while walk.hasMoreElements():
        walk.nextElement()
        count += 1
    return count


class Recording:
    """AFTER for a Translator walking with change recording on: recording
    stays on, the macros record nothing, and the translator's typing is
    recorded while a unit is open."""

    def __init__(self):
        self.typed_recorded = False

    def __call__(self, translator, name, reply):
        document = translator.document
        check("%s: recording stays on after %s" % (translator.name, name), document.RecordChanges)
        if name in ("open_unit", "set_close_open_get"):
            check("%s: %s leaves no recorded change" % (translator.name, name), recorded_changes(document) == 0,
                  recorded_changes(document))
        elif recorded_changes(document):
            self.typed_recorded = True

    def done(self):
        return self.typed_recorded


def changed_sentence(document):
    """Records a change in the list item "Invalid range end": it read
    "Invalid range stop" before."""
    found = [p for p in paragraphs(document) if p.getString() == "Invalid range end"][0]
    text = found.getText()
    cursor = text.createTextCursorByRange(found.getEnd())
    cursor.goLeft(3, True)
    cursor.setString("stop")
    document.RecordChanges = True
    cursor = text.createTextCursorByRange(found.getEnd())
    cursor.goLeft(4, True)
    cursor.setString("")
    text.insertString(found.getEnd(), "end", False)
    document.RecordChanges = False


class ChangedSentence:
    """AFTER for a Translator on changed_sentence's document: Open on the
    changed sentence is refused and changes nothing; the translator then
    accepts the changes and goes on."""

    def __init__(self):
        self.refused = False

    def __call__(self, translator, name, reply):
        document = translator.document
        if self.refused or name != "open_unit" or reply is not None:
            return
        self.refused = True
        shown = [p.getString() for p in paragraphs(document)]
        check("%s: Open refuses a sentence with recorded changes and leaves them" % translator.name,
              "Invalid range stopend" in shown and recorded_changes(document) == 2, (shown, recorded_changes(document)))
        translator.lo.dispatch(document, ".uno:AcceptAllTrackedChanges")
        raise Resume()

    def done(self):
        return self.refused


def commented(document):
    """A comment on the word "printer" inside a sentence, and one on the
    whole paragraph "Invalid range end"."""
    for word, comment in (("printer", "Which printer?"), ("Invalid range end", "Keep it short.")):
        found = [p for p in paragraphs(document) if word in p.getString()][0]
        cursor = found.getText().createTextCursorByRange(found.getStart())
        cursor.goRight(found.getString().find(word), False)
        cursor.goRight(len(word), True)
        annotation = document.createInstance("com.sun.star.text.textfield.Annotation")
        annotation.Author = "Ben"
        annotation.Content = comment
        found.getText().insertTextContent(cursor, annotation, True)


# The cases: (name, what is done to the notebook Writer made, AFTER's
# maker, change recording on for the whole walk).
# Writer's typing is an undo step a word: seven Undos after the list item
# "Invalid collation characters" is closed reach back into the paragraph
# before it.
HABITS = [
    ("undo after Open", None, lambda: Undo("open_unit", nth=5), False),
    ("undo after Set, Close, Open Next in a paragraph", None, lambda: Undo("set_close_open_get"), False),
    ("undo after Set, Close, Open Next at a paragraph's end", None,
     lambda: Undo("set_close_open_get", nth=3, at_end=True), False),
    ("undo after Place Sub-Segment", None, lambda: Undo("sub_segment"), False),
    ("undo after Next Placeable", None, lambda: Undo("next_placeable"), False),
] + [("undo %d times after a closing macro" % times, None,
      (lambda times=times: Undo("set_close_open_get", times, nth=3, at_end=True)), False)
     for times in range(2, 8)] + [
    ("change recording on", None, Recording, True),
    ("a sentence with recorded changes", changed_sentence, ChangedSentence, False),
    ("comments", commented, None, False),
]


def habits(args, lo, runs, only=None):
    """Each case walks a fresh copy of the notebook against a fresh TM,
    cleans it up and checks the document and the TM (ONLY: the cases whose
    names it matches)."""
    for name, change, after, recording in HABITS:
        if only and not re.search(only, name):
            continue
        short = re.sub(r"\W+", "-", name)
        run = Run(args, lo, short)
        runs.append(run)
        run.start()
        path = os.path.join(run.work, "notebook.odt")
        make_guide(lo, path, NOTEBOOK, change)
        document = lo.load(path)
        before_comments = comments(document)
        hook = after() if after is not None else None
        translator = Translator(lo, document, short, hook)
        if recording:
            document.RecordChanges = True
        translator.walk()
        check("%s: the walk met its case" % name, hook is None or hook.done())
        check("%s: the walk leaves no recorded change" % name, recorded_changes(document) == 0,
              recorded_changes(document))
        check("%s: the comments stay" % name, comments(document) == before_comments,
              (before_comments, comments(document)))
        run.stop()
        run.deliver(translator, None, NOTEBOOK_TEXT, NOTEBOOK_NOTES, before_comments)
        run.check_tm(name, NOTEBOOK_ADDED)


def main(quelix, tm_tool, batch, pairs, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    # The link's sockets in a short folder (at most 107 bytes a path).
    runtime = tempfile.mkdtemp(prefix="qlx-guide-")
    os.environ["XDG_RUNTIME_DIR"] = runtime
    args = dict(quelix=quelix, tm_tool=tm_tool, batch=batch, pairs=pairs, work=work,
                guide=os.path.join(work, "guide.odt"))
    lo = None
    runs = []
    try:
        lo = office.office_with_extension(work)
        make_guide(lo, args["guide"])
        # What the guide looks like after the same trip through RTF, untouched.
        plain = os.path.join(work, "plain.rtf")
        document = lo.load(args["guide"], hidden=True)
        document.storeToURL(uno.systemPathToFileUrl(plain), (prop("FilterName", "Rich Text Format"),))
        document.close(True)
        document = lo.load(plain, hidden=True)
        expected_looks = looks(document)
        document.close(True)
        check("the guide has its headings, list and table cell",
              [l[0] for l in expected_looks][:5] == ["Heading 1", "Text body", "Heading 2", "Text body", "List"]
              and expected_looks[4][1] and "Table Contents" in [l[0] for l in expected_looks], expected_looks)

        # One guide walked through; two copies walked unit by unit in turn;
        # the program restarted while a unit is open (eight steps in: the
        # fourth paragraph's first unit, a fuzzy hit whose note is still to
        # place).
        only = os.environ.get("QLX_GUIDE_CASES")
        for name, copies, restart_at in (("guide", ["guide"], None), ("two copies", ["first", "second"], None),
                                         ("restart", ["restarted"], 8)):
            if only and not re.search(only, name):
                continue
            run = Run(args, lo, name.replace(" ", "-"))
            runs.append(run)
            run.start()
            translators = [Translator(lo, run.document(copy), copy) for copy in copies]
            drain(*[translator.steps() for translator in translators], restart_at=restart_at, run=run)
            if name == "guide":
                check_stored_note(lo, run)
            run.stop()
            for translator in translators:
                run.deliver(translator, expected_looks)
            run.check_tm(name)
        habits(args, lo, runs, only)
    finally:
        for run in runs:
            if run.program is not None:
                run.program.quit()
        if lo is not None:
            lo.close()
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    main(*sys.argv[1:6])
