"""The Quelix macros for LibreOffice Writer.

Each verb asks the running Quelix for one command over the link (the DDE
service "Quelix", header "203#Word9#English") and applies the answer to
the document; docs/word-processor-link.md lists the commands and replies.

The verbs that work on the paragraph at the cursor (Open, Get, CopySource,
Set, Close, RestoreSource, SetCloseOpenGet, Search, Resize, SubSegment,
MainSegment):
  1. insert the cursor marker (U+2011 "{}" U+2011) at the view cursor;
  2. select the paragraph from the open unit's start, or, without one,
     from the end of the last closed unit before the marker (what comes
     before is Quelix's answer already, and sending and pasting it again
     would make a verb slower the further it is into a long paragraph),
     and put its RTF on the link clipboard, with the paragraph mark the
     selection leaves out;
  3. send the item and read the reply;
  4. on a negative reply (but to MainSegment and Search 0, which leave the
     document as it is) paste the text Quelix gave back (the link
     clipboard, or the transfer file when the reply holds -1000) over the
     selection, without that paragraph mark, give every pasted
     paragraph the selected paragraph's own properties again (its style,
     list, borders, shading, everything set on it directly), and put the
     cursor where the marker is, deleting the marker;
  5. on a refusal (no data), a small positive code, no Quelix or any other
     failure, remove the marker and leave the document as it was.
A verb's edits are one step of Writer's undo ("Quelix: Open", ...), made
with the recording of changes paused: one Undo gives back the document as
it was before the verb, and the macros' own edits are never recorded. A
verb refuses, changing nothing, when the document holds a cursor marker
already, or when the paragraph holds recorded changes outside the open
unit (a paste over them would accept them unseen); recorded deletions in
the open unit (the translator's, in its target) are left out of what is
sent. Comments anchored in the paragraph are taken out of what is sent and
put back where their words are after the paste, one inside a unit's
source at the start of that unit.
Every request waits at most REQUEST_SECONDS. What went wrong is said in
Writer's status bar: "Quelix is not running", "Quelix is not answering",
or the text of Quelix's refusal, which the macros ask for with the item
"GetMessage"; the next verb's request clears it.
Place Sub-Segment (SubSegment) names the first sub-segment of the open
unit's source that its target lacks: a note inside the sentence moves to
the cursor in the target, where the translator wants its anchor, and is
then translated in its own text like any paragraph. Set, Close and
SetCloseOpenGet place a note still in the source at the end of the target
first.
ScrollMatch, GetTerm, GetPlaceable and Clear send the item alone; GetTerm
pastes the term Quelix put on the clipboard at the cursor, GetPlaceable
the placeable's RTF, after looking up the open unit at the cursor
(MainSegment) when Quelix last looked up another one. Concordance puts the
selection's RTF on the clipboard first.

The functions at the end are the macros of the extension's menu and
shortcuts, on the document Writer shows; each returns the reply (None when
nothing was answered), which a menu or shortcut ignores and a script
caller reads. WriterLink does the work on any Writer document, so tests
can drive it over a UNO connection as well.
"""

import difflib
import os
import re

import quelix_link as q
from quelix_rtf import for_writer, with_paragraph_mark, without_paragraph_mark
import uno
import unohelper
from com.sun.star.datatransfer import DataFlavor, XTransferable

SERVICE = "Quelix"
HEADER = "203#Word9#English"
MARK = "\u2011{}\u2011"
# A lookup takes a second or two; a Quelix silent for longer is not
# answering, and Writer is not held for it.
REQUEST_SECONDS = 12.0
MESSAGE_ITEM = "GetMessage"
RTF_MIME = "text/rtf"
NOT_RUNNING = "Quelix is not running"
NOT_ANSWERING = "Quelix is not answering"
# The refusals of the macros themselves, said in the status bar.
STRAY_MARKER = ("The document holds a cursor marker (%s) left by an earlier Quelix command: "
                "delete it, then try again." % MARK)
RECORDED_CHANGES = ("This paragraph holds recorded changes outside the open unit: accept or reject them "
                    "(Edit, Track Changes, Manage), then try again.")
# Properties of a paragraph that are its characters' (what the pasted text
# carries itself), and the ones that name its list style.
CHARACTER_PROPERTIES = ("Char", "Ruby", "Rsid", "TextUserDefinedAttributes")
LIST_STYLE = ("NumberingStyleName", "NumberingRules")
# The verbs that look a unit up, and those that leave the document as it
# is (their reply is no paragraph to paste).
SEARCHES = ("Open", "SetCloseOpenGet", "Search", "MainSegment")
WRITES_NOTHING = ("MainSegment",)
# How far from a position the macros look for the paragraphs of an open
# unit (its first line at most five paragraphs before the position, its
# last at most seven after), and for the cursor marker around the view
# cursor after a paste.
UNIT_BEFORE, UNIT_AFTER = 5, 7
# How many note or comment anchors the macros pass over in a paragraph
# before a unit's marker (each is a cursor place its string lacks).
ANCHORS_AHEAD = 64
MARKER_BEFORE, MARKER_AFTER = 12, 2
# An open unit's source and target, and a sub-segment's opening tag.
UNIT_PARTS = re.compile(r"\{0>(.*?)<\}\d*\{>(.*?)(<0\}|$)", re.S)
SUB_SEGMENT = re.compile(r"\{(\d+)>")


class RtfTransferable(unohelper.Base, XTransferable):
    """RTF bytes as the Writer controller pastes them."""

    def __init__(self, data):
        self.data = data
        self.flavor = DataFlavor()
        self.flavor.MimeType = RTF_MIME
        self.flavor.HumanPresentableName = "Rich Text Format"
        self.flavor.DataType = uno.getTypeByName("[]byte")

    def getTransferData(self, flavor):
        return uno.ByteSequence(self.data)

    def getTransferDataFlavors(self):
        return (self.flavor,)

    def isDataFlavorSupported(self, flavor):
        return flavor.MimeType.startswith(RTF_MIME)


def transfer_part(reply):
    """The reply's thousands digit: the paragraph is in the transfer file."""
    return reply < 0 and (-reply // 1000) % 10 == 1


def read_transfer_file():
    fd = os.open(q.transfer_file(), os.O_RDONLY | os.O_NOFOLLOW | os.O_CLOEXEC)
    with os.fdopen(fd, "rb") as f:
        return f.read()


# The view settings a document had before a verb showed hidden characters
# for an open unit, by the document's run-time id: given back once no unit
# is open any more.
_USER_VIEW = {}
# The source of the unit Quelix looked up last, as the document showed it
# open after the verb.
_SEARCHED = {"source": None}
# The status bar text a verb left, by the document's run-time id: the next
# verb takes it away.
_STATUS = {}


# The names paragraph_property_names found, by the paragraph's implementation:
# reading them takes Writer's whole property list (some hundreds of entries
# through the bridge) and is the same for every paragraph of a kind.
_PARAGRAPH_NAMES = {}


def paragraph_property_names(paragraph):
    """The writable properties of a paragraph that belong to the paragraph,
    not to its characters."""
    kind = paragraph.getImplementationName()
    names = _PARAGRAPH_NAMES.get(kind)
    if names is None:
        readonly = uno.getConstantByName("com.sun.star.beans.PropertyAttribute.READONLY")
        names = tuple(p.Name for p in paragraph.getPropertySetInfo().getProperties()
                      if not p.Attributes & readonly and not p.Name.startswith(CHARACTER_PROPERTIES))
        _PARAGRAPH_NAMES[kind] = names
    return names


def own_properties(paragraph, names):
    """The paragraph's style and the properties set on it directly, by name."""
    direct = uno.Enum("com.sun.star.beans.PropertyState", "DIRECT_VALUE")
    states = paragraph.getPropertyStates(names)
    own = {}
    for name, state in zip(names, states):
        if state != direct:
            continue
        try:
            own[name] = paragraph.getPropertyValue(name)
        except Exception:
            # A property Writer lists but will not give (an unsupported
            # value in this paragraph) is left to the paste; the verb goes on.
            pass
    own["ParaStyleName"] = paragraph.getPropertyValue("ParaStyleName")
    return own


def give_properties(paragraph, names, own):
    """Makes the paragraph's style and direct properties those of OWN: what
    a paste set beyond them goes back to the style's value."""
    direct = uno.Enum("com.sun.star.beans.PropertyState", "DIRECT_VALUE")
    states = paragraph.getPropertyStates(names)
    pasted = tuple(name for name, state in zip(names, states) if state == direct and name not in own)
    if pasted or paragraph.getPropertyValue("ParaStyleName") != own["ParaStyleName"]:
        paragraph.setPropertyValue("ParaStyleName", own["ParaStyleName"])
        states = paragraph.getPropertyStates(names)
        pasted = tuple(name for name, state in zip(names, states) if state == direct and name not in own)
    # All at once (each call through the bridge is a change of its own in
    # Writer, several paragraphs a paste), else one by one.
    try:
        if pasted:
            paragraph.setPropertiesToDefault(pasted)
    except Exception:
        for name in pasted:
            try:
                paragraph.setPropertyToDefault(name)
            except Exception:
                # One that has no default of its own stays as the paste set
                # it: the document and the TM stay in step either way.
                pass
    # The list style first: it brings its numbering rules, which the list
    # membership (ListId, level) then refers to.
    first = [name for name in LIST_STYLE if name in own]
    rest = tuple(name for name in own if name not in LIST_STYLE and name != "ParaStyleName")
    for name in first:
        set_property(paragraph, name, own[name])
    try:
        if rest:
            paragraph.setPropertyValues(rest, tuple(own[name] for name in rest))
    except Exception:
        for name in rest:
            set_property(paragraph, name, own[name])


def set_property(paragraph, name, value):
    try:
        paragraph.setPropertyValue(name, value)
    except Exception:
        # A property the paste cannot have changed (a value Writer derives
        # from others) refuses to be set; it is as it was.
        pass


def next_sub_segment(unit):
    """The number of the first sub-segment ("{N>") of a unit's source that
    its target lacks; else the first of the source (Quelix then says it is
    placed already), or 1 (Quelix says there is none). UNIT: the unit's
    text from its "{0>" on."""
    parts = UNIT_PARTS.match(unit)
    if parts is None:
        return 1
    source = [int(n) for n in SUB_SEGMENT.findall(parts.group(1))]
    placed = {int(n) for n in SUB_SEGMENT.findall(parts.group(2))}
    return ([n for n in source if n not in placed] or source or [1])[0]


def is_refusal(item):
    """Whether a reply to the item is a refusal: no data, or, for every
    verb but ScrollMatch (1 moved, -1 not moved), a reply of 0 or more."""
    if item.startswith("ScrollMatch"):
        return lambda reply: reply is None
    return lambda reply: reply is None or reply >= 0


class WriterLink:
    """The link's verbs on one Writer document."""

    def __init__(self, document):
        self.document = document
        self.controller = document.getCurrentController()
        self.status = ""
        # Whether the running verb changed the document (one_step).
        self.changed = False

    # ---- the link

    def ask(self, item):
        """The reply as an integer, None when none came. The status bar says
        what went wrong: Quelix not running, not answering within
        REQUEST_SECONDS, or the text of its refusal; else it is cleared."""
        answer = q.ask(SERVICE, HEADER, item, REQUEST_SECONDS, is_refusal(item), MESSAGE_ITEM)
        self.show_status(answer.message or "")
        return answer.reply

    def show_status(self, text):
        self.status = text
        key = self.document.RuntimeUID
        before = _STATUS.pop(key, None)
        try:
            if before is not None:
                before.end()
            if text:
                indicator = self.controller.getFrame().createStatusIndicator()
                indicator.start(text, 0)
                _STATUS[key] = indicator
        except Exception:
            pass

    # ---- the document

    def selection_rtf(self):
        transferable = self.controller.getTransferable()
        for flavor in transferable.getTransferDataFlavors():
            if flavor.MimeType.startswith(RTF_MIME):
                return bytes(transferable.getTransferData(flavor).value)
        return None

    def find_marker(self, text=None):
        """The marker's range: looked for paragraph by paragraph in the text
        the verb works in, around the view cursor first (the search of
        Writer passes over hidden text, and an empty target takes the
        hidden formatting of "<}NN{>"), else in the whole document."""
        if text is not None:
            # Near the view cursor first (the selection the verb sent, or the
            # end of what it pasted): the document may be long.
            view = self.controller.getViewCursor()
            try:
                near = self.paragraph_window(text, view, MARKER_BEFORE, MARKER_AFTER)[0] \
                    if text.compareRegionStarts(view, view) == 0 else []
            except Exception:
                # The view cursor is in another text.
                near = []
            found = self.marker_in(text, near)
            if found is None:
                found = self.marker_in(text, self.paragraphs(text))
            if found is not None:
                return found
        descriptor = self.document.createSearchDescriptor()
        descriptor.SearchString = MARK
        return self.document.findFirst(descriptor)

    def marker_in(self, text, paragraphs):
        for paragraph in paragraphs:
            at = paragraph.getString().find(MARK)
            if at >= 0:
                cursor = text.createTextCursorByRange(paragraph.getStart())
                cursor.goRight(at, False)
                cursor.goRight(len(MARK), True)
                if cursor.getString() == MARK:
                    return cursor
        return None

    def remove_marker(self, text=None):
        """Deletes the marker and puts the view cursor where it was."""
        found = self.find_marker(text)
        if found is None:
            return False
        found.setString("")
        view = self.controller.getViewCursor()
        view.gotoRange(found.getStart(), False)
        return True

    def paragraphs(self, text):
        found = []
        walk = text.createEnumeration()
        while walk.hasMoreElements():
            part = walk.nextElement()
            if part.supportsService("com.sun.star.text.Paragraph"):
                found.append(part)
        return found

    def open_unit_around(self, text, at):
        """The paragraphs (first, last) of the unit the last answer showed
        open around the position: "...{0>source", "<}NN{>", then the target
        with "<0}" at its end or on the next paragraph; None when the
        position is in no such unit."""
        paragraphs, here = self.paragraph_window(text, at, UNIT_BEFORE, UNIT_AFTER)
        if here is None:
            return None
        for first in range(max(0, here - 5), here + 1):
            opening = paragraphs[first].getString()
            if opening.rfind("{0>") <= opening.rfind("<0}"):
                continue
            # The source may come with empty paragraphs (a note's), then
            # "<}NN{>", then the target up to "<0}".
            middle = first + 1
            while middle < len(paragraphs) and middle - first <= 3 and paragraphs[middle].getString() == "":
                middle += 1
            if middle >= len(paragraphs) or not paragraphs[middle].getString().startswith("<}"):
                continue
            for last in range(middle + 1, min(middle + 3, len(paragraphs))):
                if "<0}" in paragraphs[last].getString():
                    if first <= here <= last:
                        return paragraphs[first], paragraphs[last]
                    break
        return None

    def paragraph_window(self, text, at, before, after):
        """The paragraphs of the text from BEFORE paragraphs before the one
        holding the position to AFTER paragraphs after it (fewer at the
        text's ends), and the index of that one among them; walking a
        whole long document paragraph by paragraph through the bridge
        costs a verb more than the rest of its work. The whole text's
        paragraphs when the position is not found in the window."""
        try:
            start = text.createTextCursorByRange(at.getStart())
            for _ in range(before):
                if not start.gotoPreviousParagraph(False):
                    break
            start.gotoStartOfParagraph(False)
            end = text.createTextCursorByRange(at.getStart())
            for _ in range(after):
                if not end.gotoNextParagraph(False):
                    break
            end.gotoEndOfParagraph(False)
            start.gotoRange(end, True)
            window = self.paragraphs(start)
            here = self.index_of(window, text, at)
            if here is not None:
                return window, here
        except Exception:
            # A cursor that cannot walk here (a table in the way): the
            # whole text.
            pass
        paragraphs = self.paragraphs(text)
        return paragraphs, self.index_of(paragraphs, text, at)

    def index_of(self, paragraphs, text, at):
        """The index of the paragraph holding the position."""
        for index, paragraph in enumerate(paragraphs):
            if text.compareRegionStarts(paragraph, at) >= 0 and text.compareRegionEnds(paragraph, at) <= 0:
                return index
        return None

    def paste_paragraphs(self, text, selected, rtf):
        """Pastes RTF over the selected paragraphs and gives each paragraph
        the paste made the first selected paragraph's own properties: Writer
        gives a paragraph pasted without its mark the style "Standard", drops
        its list, and would keep the properties (borders, shading) of the
        last paragraph replaced."""
        between = self.paragraphs_between(text, selected)
        if between is not None:
            chosen, span = between
            names = paragraph_property_names(chosen[0])
            own = own_properties(chosen[0], names)
            self.paste_at_cursor(rtf)
            for paragraph in self.paragraphs(span()):
                give_properties(paragraph, names, own)
            return
        paragraphs = self.paragraphs(text)
        first = self.index_of(paragraphs, text, selected.getStart())
        last = self.index_of(paragraphs, text, selected.getEnd())
        if first is None or last is None:
            return self.paste_at_cursor(rtf)
        names = paragraph_property_names(paragraphs[first])
        own = own_properties(paragraphs[first], names)
        after = len(paragraphs) - last - 1
        self.paste_at_cursor(rtf)
        paragraphs = self.paragraphs(text)
        for paragraph in paragraphs[first:len(paragraphs) - after]:
            give_properties(paragraph, names, own)

    def paragraphs_between(self, text, selected):
        """The paragraphs the selection touches, and a function that gives a
        cursor over every paragraph between the one before them and the one
        after them (the text's ends where there is none): a paste over the
        selection leaves those two in place, so afterwards it spans what was
        pasted, without a walk from the document's start. None when the two
        do not show the selected paragraphs now (a table beside them)."""
        try:
            chosen = text.createTextCursorByRange(selected.getStart())
            chosen.gotoStartOfParagraph(False)
            chosen.gotoRange(selected.getEnd(), True)
            chosen.gotoEndOfParagraph(True)
            paragraphs = self.paragraphs(chosen)
            before = text.createTextCursorByRange(chosen.getStart())
            has_before = before.gotoPreviousParagraph(False)
            after = text.createTextCursorByRange(chosen.getEnd())
            has_after = after.gotoNextParagraph(False)

            def span():
                cursor = text.createTextCursorByRange(before.getStart())
                if has_before:
                    cursor.gotoNextParagraph(False)
                else:
                    cursor.gotoStart(False)
                if has_after:
                    end = text.createTextCursorByRange(after.getStart())
                    end.gotoPreviousParagraph(False)
                    end.gotoEndOfParagraph(False)
                    cursor.gotoRange(end, True)
                else:
                    cursor.gotoEnd(True)
                return cursor

            now = self.paragraphs(span())
            if not paragraphs or len(now) != len(paragraphs) or \
                    any(text.compareRegionStarts(a, b) != 0 for a, b in zip(now, paragraphs)):
                return None
            return paragraphs, span
        except Exception:
            return None

    def from_unit(self, text, selected, unit, at):
        """The part of the selected paragraph range a verb sends and pastes
        over: from the open unit's "{0>" (UNIT: open_unit_around, or None),
        else from the first character after the last closed unit before the
        cursor marker AT, to the range's end. The text before it is
        Quelix's answer unchanged, and exporting and pasting it again
        would make a verb's time grow with the units closed before the
        cursor. The whole range when there is nothing before the unit."""
        span = self.unit_span(text, unit)
        if span is not None and text.compareRegionStarts(span, at) >= 0:
            start = span.getStart()
        elif unit is None:
            before = text.createTextCursorByRange(selected.getStart())
            before.gotoRange(at.getStart(), True)
            shown = before.getString()
            closed = shown.rfind("<0}")
            if closed < 0:
                return selected
            cursor = self.at_text(text, selected, closed, "<0}")
            if cursor is None:
                return selected
            # Past the "<0}" and the blanks after it.
            after = shown[closed + 3:]
            cursor.goRight(3 + len(after) - len(after.lstrip()), False)
            start = cursor.getStart()
        else:
            return selected
        cursor = text.createTextCursorByRange(start)
        cursor.gotoRange(selected.getEnd(), True)
        return cursor

    def unit_text(self, text, unit):
        """The open unit's text from its "{0>" on; UNIT: its paragraphs
        (open_unit_around)."""
        cursor = text.createTextCursorByRange(unit[0].getStart())
        cursor.gotoRange(unit[1].getEnd(), True)
        whole = cursor.getString()
        return whole[whole.rfind("{0>"):]

    def unit_source(self, text, unit):
        """The open unit's source as the document shows it; None without a
        unit."""
        parts = None if unit is None else UNIT_PARTS.match(self.unit_text(text, unit))
        return None if parts is None else parts.group(1)

    def paragraph_range(self, text, at):
        """The paragraph holding the position, or all paragraphs of the open
        unit there, which Quelix joins again; and that unit's paragraphs
        (open_unit_around) or None."""
        cursor = text.createTextCursorByRange(at.getStart())
        cursor.gotoStartOfParagraph(False)
        cursor.gotoEndOfParagraph(True)
        unit = self.open_unit_around(text, at)
        if unit is not None:
            cursor.gotoRange(unit[0].getStart(), False)
            cursor.gotoRange(unit[1].getEnd(), True)
        return cursor, unit

    def accept_in_unit(self, text, unit):
        """The recorded deletions inside the open unit (the translator's,
        made in its target) taken out of the text that is sent: Quelix
        would read deleted text as text. The insertions stay as they are;
        the paste of the reply puts the unit in without any record."""
        redlines = self.document.getRedlines()
        span = self.unit_span(text, unit) if redlines.hasElements() else None
        if span is None:
            return
        walk = redlines.createEnumeration()
        deleted = []
        while walk.hasMoreElements():
            redline = walk.nextElement()
            try:
                if redline.getPropertyValue("RedlineType") != "Delete":
                    continue
                start, end = redline.getPropertyValue("RedlineStart"), redline.getPropertyValue("RedlineEnd")
                if text.compareRegionStarts(span.getStart(), start) >= 0 and \
                        text.compareRegionEnds(end, span.getEnd()) >= 0:
                    deleted.append((start, end))
            except Exception:
                continue
        for start, end in deleted:
            cursor = text.createTextCursorByRange(start)
            cursor.gotoRange(end, True)
            cursor.setString("")

    def reveal_hidden(self, reveal):
        """Shows hidden characters (with the formatting marks) while a verb
        selects: Writer cannot select into a paragraph of hidden text only,
        and the unit's markers are hidden. Returns what was set before."""
        settings = self.controller.getViewSettings()
        names = ("ShowHiddenCharacters", "ShowNonprintingCharacters")
        before = {}
        for name in names:
            try:
                before[name] = settings.getPropertyValue(name)
                wanted = reveal if isinstance(reveal, bool) else reveal[name]
                # Writer lays the whole document out anew on every change
                # of these, even to the value they have.
                if wanted != before[name]:
                    settings.setPropertyValue(name, wanted)
            except Exception:
                pass
        return before

    def plain_typing(self):
        """What is typed at the cursor is target text: an empty target sits
        right before the hidden end marker, whose formatting typing would
        take otherwise."""
        view = self.controller.getViewCursor()
        try:
            view.setPropertyToDefault("CharStyleName")
            view.setPropertyValue("CharHidden", False)
        except Exception:
            pass

    def paste_at_cursor(self, rtf):
        self.controller.insertTransferable(RtfTransferable(rtf))

    # ---- the verbs

    def one_step(self, title, verb, *args):
        """Runs VERB(*ARGS) as one step of Writer's undo, titled "Quelix:
        TITLE", with the recording of changes paused: one Undo gives back
        the document as it was before, and what the macros change is never
        a change of the translator's (the translator's own typing is
        recorded as Writer records it). A verb that changed nothing leaves
        no step (and the document's modified flag as it was). The verb's
        return value."""
        document = self.document
        undo = document.getUndoManager()
        was_modified = document.isModified()
        recording = self.recording()
        if recording:
            document.setPropertyValue("RecordChanges", False)
        undo.enterUndoContext("Quelix: " + title)
        self.changed = False
        try:
            return verb(*args)
        finally:
            undo.leaveUndoContext()
            if not self.changed and undo.isUndoPossible() and undo.getCurrentUndoActionTitle() == "Quelix: " + title:
                # The cursor marker put in and taken out again: nothing to
                # give back.
                try:
                    undo.undo()
                    undo.clearRedo()
                except Exception:
                    pass
                document.setModified(was_modified)
            if recording:
                document.setPropertyValue("RecordChanges", True)

    def recording(self):
        try:
            return bool(self.document.getPropertyValue("RecordChanges"))
        except Exception:
            return False

    def changes_outside(self, text, selected, unit):
        """Whether recorded changes touch the selection outside the open
        unit (its "{0>" to its "<0}"; UNIT: open_unit_around, or None): a
        paste over them would accept them without a word."""
        try:
            redlines = self.document.getRedlines()
        except Exception:
            return False
        if not redlines.hasElements():
            return False
        span = self.unit_span(text, unit)
        walk = redlines.createEnumeration()
        while walk.hasMoreElements():
            redline = walk.nextElement()
            try:
                start, end = redline.getPropertyValue("RedlineStart"), redline.getPropertyValue("RedlineEnd")
                if text.compareRegionStarts(start, selected.getEnd()) < 0 or \
                        text.compareRegionStarts(selected.getStart(), end) < 0:
                    continue
                if span is not None and text.compareRegionStarts(span.getStart(), start) >= 0 and \
                        text.compareRegionEnds(end, span.getEnd()) >= 0:
                    continue
                return True
            except Exception:
                # A change in another text (a note's) than the verb's.
                continue
        return False

    def unit_span(self, text, unit):
        """A cursor over the open unit from its "{0>" to the end of its
        "<0}"; None without a unit or when the markers are not where its
        paragraphs' texts place them."""
        if unit is None:
            return None
        start = self.at_text(text, unit[0], unit[0].getString().rfind("{0>"), "{0>")
        end = self.at_text(text, unit[1], unit[1].getString().find("<0}"), "<0}")
        if start is None or end is None:
            return None
        end.goRight(3, False)
        start.gotoRange(end, True)
        return start

    def at_text(self, text, paragraph, at, expected):
        """A cursor in the paragraph right before EXPECTED, which its string
        shows at index AT; a note's or comment's anchor counts as a place
        for the cursor but not in the string, so the cursor is moved on
        over the anchors before it. None when it is not found."""
        if at < 0:
            return None
        cursor = text.createTextCursorByRange(paragraph.getStart())
        cursor.goRight(at, False)
        for _ in range(ANCHORS_AHEAD):
            probe = text.createTextCursorByRange(cursor.getStart())
            probe.goRight(len(expected), True)
            if probe.getString() == expected:
                return cursor
            if not cursor.goRight(1, False):
                break
        return None

    def paragraph_verb(self, item):
        """Runs a verb that reads the paragraph at the cursor; the reply, or
        None when nothing was changed. Refused in the status bar, with the
        document left as it was: a cursor marker already in the document
        (which the verb could take for its own), and recorded changes
        outside the open unit in the paragraph."""
        if self.find_marker() is not None:
            self.show_status(STRAY_MARKER)
            return None
        was_modified = self.document.isModified()
        view = self.controller.getViewCursor()
        text = view.getText()
        at = text.createTextCursorByRange(view.getStart())
        text.insertString(at, MARK, False)
        # Inserted right before a unit's hidden start marker it would take
        # that marker's formatting and hide in it.
        at.goLeft(len(MARK), True)
        at.setPropertyToDefault("CharStyleName")
        at.setPropertyValue("CharHidden", False)
        at.collapseToEnd()
        pasted = False
        unit_open = False
        reply = None
        lifted = None
        key = self.document.RuntimeUID
        shown = self.reveal_hidden(True)
        _USER_VIEW.setdefault(key, shown)
        try:
            selected, unit = self.paragraph_range(text, at)
            if self.changes_outside(text, selected, unit):
                self.show_status(RECORDED_CHANGES)
                return None
            self.accept_in_unit(text, unit)
            sent = self.from_unit(text, selected, unit, at)
            lifted = self.lift_comments(text, sent, selected)
            self.controller.select(sent)
            rtf = self.selection_rtf()
            if rtf is None:
                return None
            q.clipboard_set({q.RTF: with_paragraph_mark(rtf)})
            reply = self.ask(item)
            if reply is None or reply >= 0:
                return reply
            if not item.startswith(WRITES_NOTHING):
                answer = read_transfer_file() if transfer_part(reply) else q.clipboard_get(q.RTF)
                if not answer:
                    return None
                self.paste_paragraphs(text, sent, for_writer(answer))
                pasted = self.changed = True
            marker = self.find_marker(text)
            unit = None if marker is None else self.open_unit_around(text, marker)
            unit_open = unit is not None
            if item.startswith(SEARCHES):
                _SEARCHED["source"] = self.unit_source(text, unit)
            return reply
        finally:
            if lifted:
                self.put_back_comments(text, lifted)
            # While a unit is open its markers stay visible: an empty target
            # is a paragraph of hidden text only, which the cursor could not
            # enter otherwise.
            self.remove_marker(text)
            if unit_open:
                self.plain_typing()
            else:
                self.reveal_hidden(_USER_VIEW.pop(key))
            if not pasted:
                self.document.setModified(was_modified)

    def lift_comments(self, text, selected, whole):
        """Takes the comments anchored in the selection (or in WHOLE, the
        paragraph range holding it, and reaching into the selection) out of
        it before it is sent: Quelix would make a comment inside a sentence
        an empty sub-segment of it, which its target never gets and the
        clean-up drops with the source. Each is copied as Writer copies it
        (its anchor alone: author, date and its text as written); returns
        what put_back_comments needs: the text of WHOLE as it was, and each
        comment's copy with the place of its anchor in that text."""
        found = []
        fields = self.document.getTextFields().createEnumeration()
        while fields.hasMoreElements():
            field = fields.nextElement()
            if not field.supportsService("com.sun.star.text.textfield.Annotation"):
                continue
            anchor = field.getAnchor()
            try:
                if text.compareRegionStarts(whole.getStart(), anchor.getStart()) < 0 or \
                        text.compareRegionStarts(selected.getStart(), anchor.getEnd()) <= 0 or \
                        text.compareRegionEnds(anchor.getEnd(), selected.getEnd()) < 0:
                    continue
            except Exception:
                # A comment in another text.
                continue
            before = text.createTextCursorByRange(whole.getStart())
            before.gotoRange(anchor.getStart(), True)
            # The comment's own character stands at its anchor's end.
            own = text.createTextCursorByRange(anchor.getEnd())
            own.goLeft(1, True)
            self.controller.select(own)
            found.append((len(before.getString()), self.controller.getTransferable(), field))
        if not found:
            return None
        shown = whole.getString()
        for _, _, field in found:
            text.removeTextContent(field)
        return shown, [one[:2] for one in found]

    def put_back_comments(self, text, lifted):
        """Puts the lifted comments in again, each where its words are now:
        one inside a unit's source (hidden once the unit is closed, and
        left out by the clean-up) at the start of that unit; where the reply
        moved nothing, at its own words. A comment on several words comes
        back on a point, at their start."""
        shown, comments = lifted
        marker = self.find_marker(text)
        here = self.paragraph_range(text, marker if marker is not None else
                                    self.controller.getViewCursor())[0]
        now = here.getString()
        blocks = difflib.SequenceMatcher(None, shown, now, autojunk=False).get_matching_blocks()
        view = self.controller.getViewCursor()
        # From the last to the first: each one put in leaves the places
        # before it as they were.
        for at, copy in sorted(comments, key=lambda one: -one[0]):
            place = next((b + at - a for a, b, size in blocks if a <= at <= a + size), len(now))
            opening = now.rfind("{0>", 0, place)
            if opening > now.rfind("<}", 0, place):
                place = opening
            cursor = self.at_text(text, here, place, now[place:place + 3])
            if cursor is None:
                cursor = text.createTextCursorByRange(here.getStart())
            view.gotoRange(cursor.getStart(), False)
            self.controller.insertTransferable(copy)
            # Put right before a unit's hidden start marker, the anchor
            # would take that marker's formatting, and the comment with it.
            anchor = text.createTextCursorByRange(view.getStart())
            anchor.goLeft(1, True)
            anchor.setPropertyToDefault("CharStyleName")
            anchor.setPropertyValue("CharHidden", False)

    def sub_segment(self):
        """Places the open unit's next sub-segment at the cursor (see
        next_sub_segment)."""
        view = self.controller.getViewCursor()
        text = view.getText()
        unit = self.open_unit_around(text, view.getStart())
        number = 1 if unit is None else next_sub_segment(self.unit_text(text, unit))
        return self.paragraph_verb("SubSegment#%d" % number)

    def closing_verb(self, item):
        """A verb that stores the unit at the cursor (Set, Close 1,
        SetCloseOpenGet): a note still in the unit's source is placed at the
        end of its target first, as the clean-up keeps the target only and
        the note's text, hidden with the closed source, could not be reached
        any more."""
        view = self.controller.getViewCursor()
        text = view.getText()
        unit = self.open_unit_around(text, view.getStart())
        if unit is not None:
            for number in self.unplaced_notes(text, unit):
                unit = self.open_unit_around(text, view.getStart())
                if unit is None:
                    break
                last = unit[1]
                end = text.createTextCursorByRange(last.getStart())
                end.goRight(max(0, last.getString().find("<0}")), False)
                view.gotoRange(end, False)
                reply = self.paragraph_verb("SubSegment#%d" % number)
                if reply is None or reply >= 0:
                    return reply
        return self.paragraph_verb(item)

    def unplaced_notes(self, text, unit):
        """The numbers of the open unit's sub-segments that hold a note in
        its source and that its target lacks. Only the unit's own part of
        its first paragraph is walked (a paragraph of many closed units
        would cost every closing verb a walk over all of them)."""
        parts = UNIT_PARTS.match(self.unit_text(text, unit))
        if parts is not None and not SUB_SEGMENT.search(parts.group(1)):
            # No sub-segment in the source, so no note.
            return []
        notes = []
        source = ""
        span = self.unit_span(text, unit)
        whole = text.createTextCursorByRange(unit[0].getStart() if span is None else span.getStart())
        whole.gotoEndOfParagraph(True)
        for paragraph in self.paragraphs(whole)[:1]:
            portions = paragraph.createEnumeration()
            while portions.hasMoreElements():
                portion = portions.nextElement()
                opened = source[source.rfind("{0>"):] if "{0>" in source else ""
                if span is not None and "<}" in opened:
                    # The unit's source ends here.
                    break
                if portion.TextPortionType == "Footnote" and opened and "<}" not in opened:
                    tags = SUB_SEGMENT.findall(opened)
                    if tags:
                        notes.append(int(tags[-1]))
                source += portion.getString()
        placed = {int(n) for n in SUB_SEGMENT.findall(parts.group(2))} if parts else set()
        return [n for n in notes if n not in placed]

    def plain_verb(self, item):
        return self.ask(item)

    def get_term(self, step):
        reply = self.plain_verb("GetTerm#%d" % step)
        if reply is None or reply >= 0:
            return reply
        unicode_text = q.clipboard_get(q.CF_UNICODETEXT)
        if unicode_text is not None:
            term = unicode_text.decode("utf-16-le").split("\0")[0]
        else:
            term = (q.clipboard_get(q.CF_TEXT) or b"").split(b"\0")[0].decode("cp1252", "replace")
        view = self.controller.getViewCursor()
        view.getText().insertString(view, term, True)
        self.changed = True
        return reply

    def get_placeable(self, step):
        # Quelix's placeables are those of the unit it looked up last, which
        # may be another one (another document's): the open unit at the
        # cursor is looked up first then.
        view = self.controller.getViewCursor()
        text = view.getText()
        source = self.unit_source(text, self.open_unit_around(text, view.getStart()))
        if source is not None and source != _SEARCHED["source"]:
            self.paragraph_verb("MainSegment")
        reply = self.plain_verb("GetPlaceable#%d" % step)
        if reply is None or reply >= 0:
            return reply
        answer = read_transfer_file() if reply == -2 else q.clipboard_get(q.RTF)
        if answer:
            self.paste_at_cursor(without_paragraph_mark(answer))
            self.changed = True
        return reply

    def concordance(self):
        rtf = self.selection_rtf()
        if rtf is None:
            return None
        q.clipboard_set({q.RTF: with_paragraph_mark(rtf)})
        return self.plain_verb("Concordance")


# ---- the macros

def _link():
    return WriterLink(XSCRIPTCONTEXT.getDocument())  # noqa: F821 (given by the script provider)


def open_unit(*args):
    link = _link()
    return link.one_step("Open", link.paragraph_verb, "Open#1")


def look_up(*args):
    link = _link()
    return link.one_step("Look Up", link.paragraph_verb, "Open#0")


def get_match(*args):
    link = _link()
    return link.one_step("Get Match", link.paragraph_verb, "Get")


def copy_source(*args):
    link = _link()
    return link.one_step("Copy Source", link.paragraph_verb, "CopySource")


def set_unit(*args):
    link = _link()
    return link.one_step("Set", link.closing_verb, "Set")


def close_unit(*args):
    link = _link()
    return link.one_step("Close", link.closing_verb, "Close#1")


def close_without_saving(*args):
    link = _link()
    return link.one_step("Close Without Saving", link.paragraph_verb, "Close#0")


def restore_source(*args):
    link = _link()
    return link.one_step("Restore Source", link.paragraph_verb, "RestoreSource")


def set_close_open_get(*args):
    link = _link()
    return link.one_step("Set, Close, Open Next", link.closing_verb, "SetCloseOpenGet")


def search(*args):
    link = _link()
    return link.one_step("Search", link.paragraph_verb, "Search#1")


def grow_segment(*args):
    link = _link()
    return link.one_step("Grow Segment", link.paragraph_verb, "Resize#1")


def shrink_segment(*args):
    link = _link()
    return link.one_step("Shrink Segment", link.paragraph_verb, "Resize#-1")


def main_segment(*args):
    link = _link()
    return link.one_step("Main Segment", link.paragraph_verb, "MainSegment")


def sub_segment(*args):
    link = _link()
    return link.one_step("Place Sub-Segment", link.sub_segment)


def next_match(*args):
    return _link().plain_verb("ScrollMatch#1")


def previous_match(*args):
    return _link().plain_verb("ScrollMatch#-1")


def get_term(*args):
    link = _link()
    return link.one_step("Get Term", link.get_term, 0)


def next_term(*args):
    link = _link()
    return link.one_step("Next Term", link.get_term, 1)


def previous_term(*args):
    link = _link()
    return link.one_step("Previous Term", link.get_term, -1)


def next_placeable(*args):
    link = _link()
    return link.one_step("Next Placeable", link.get_placeable, 1)


def previous_placeable(*args):
    link = _link()
    return link.one_step("Previous Placeable", link.get_placeable, -1)


def concordance(*args):
    return _link().concordance()


def clear(*args):
    return _link().plain_verb("Clear")


g_exportedScripts = (
    open_unit, look_up, get_match, copy_source, set_unit, close_unit, close_without_saving, restore_source,
    set_close_open_get, search, grow_segment, shrink_segment, main_segment, sub_segment, next_match,
    previous_match, get_term, next_term, previous_term, next_placeable, previous_placeable, concordance, clear,
)
