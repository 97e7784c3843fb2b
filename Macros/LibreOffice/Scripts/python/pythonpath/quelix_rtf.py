"""The RTF of the Writer macros' paragraphs: what goes to Quelix and what
Writer pastes of Quelix's answer (Quelix.py). Standard library only, so
it is tested without LibreOffice.

Writer's selection of a paragraph has no closing paragraph mark; Quelix
reads and writes whole paragraphs. Quelix shows an open unit on lines of
its own, with hidden paragraph marks that Writer cannot hide and would
keep as paragraphs of the document.
"""

import re


def with_paragraph_mark(rtf):
    """The document with a \\par before its closing brace unless it ends
    with one already (Quelix reads a whole paragraph)."""
    rtf = rtf.rstrip(b"\0").rstrip()
    end = rtf.rindex(b"}")
    body = rtf[:end].rstrip(b" \r\n}")
    if re.search(rb"\\(par|cell) ?$", body):
        return rtf
    return rtf[:end] + b"\\par }"


# What may follow the paragraph's closing mark: blanks, braces, control
# words and the cursor marker (Quelix puts the cursor after a paragraph's
# last unit there).
AFTER_CLOSING = re.compile(rb"(\\_\\\{\\\}\\_|\\[a-z]+-?[0-9]* ?|[\s{}])*")


def without_paragraph_mark(rtf):
    """The document without the \\par that closes it, so pasting it over
    the selected paragraph makes no new paragraph. A document that ends
    otherwise (a table cell's \\cell) is left as it is."""
    rtf = rtf.rstrip(b"\0").rstrip()
    at = len(rtf)
    while True:
        at = rtf.rfind(b"\\par", 0, at)
        if at < 0:
            return rtf
        if not rtf[at + 4:at + 5].isalpha():
            break
    rest = at + 4
    if rtf[rest:rest + 1] == b" ":
        rest += 1
    if AFTER_CLOSING.fullmatch(rtf, rest) is None:
        return rtf
    return rtf[:at] + rtf[rest:]


CONTROL_WORD = re.compile(rb"\\([a-z]+)(-?[0-9]+)? ?")


def opens_unit(rtf, i):
    """The next text from position i (past blanks, braces and control
    words) is the marker "{0>"."""
    while i < len(rtf):
        c = rtf[i:i + 1]
        if c in (b" ", b"\r", b"\n", b"{", b"}"):
            i += 1
            continue
        word = CONTROL_WORD.match(rtf, i)
        if not word:
            return rtf.startswith(b"\\{0>", i)
        i = word.end()
    return False


def join_open_unit(rtf):
    """Quelix shows an open unit on paragraphs of its own: a paragraph mark
    before its marker "{0>" and hidden ones around "{0>" and "<0}". Writer
    cannot hide a paragraph mark and would keep every one of them as a
    paragraph of the document, so the marks before "{0>" and the hidden
    ones are left out: the text before the unit, "{0>" and the source share
    a line, and the rest of the paragraph follows "<0}", as Quelix reads
    them back. (A document Writer wrote has no hidden paragraph marks of its
    own.)"""
    out = bytearray()
    hidden = [False]
    i = 0
    while i < len(rtf):
        c = rtf[i:i + 1]
        if c == b"{":
            hidden.append(hidden[-1])
        elif c == b"}":
            if len(hidden) > 1:
                hidden.pop()
        elif c == b"\\":
            word = CONTROL_WORD.match(rtf, i)
            if word:
                name, value = word.group(1), word.group(2)
                if name == b"v":
                    hidden[-1] = value is None or int(value) != 0
                elif name == b"plain":
                    hidden[-1] = False
                elif name == b"par" and (hidden[-1] or opens_unit(rtf, word.end())):
                    i = word.end()
                    continue
                out += word.group(0)
                i = word.end()
                continue
            symbol = rtf[i:i + 4] if rtf[i:i + 2] == b"\\'" else rtf[i:i + 2]
            out += symbol
            i += len(symbol)
            continue
        out += c
        i += 1
    return bytes(out)


# The box Quelix draws around an open unit's source and target: a border on
# every side and its shading.
UNIT_BOX = re.compile(rb"\\box(\\(brdr[a-z]+|brsp)-?[0-9]* ?)*(\\(shading|cbpat|cfpat)-?[0-9]* ?)*")


def without_unit_box(rtf):
    """The RTF without the open unit's box: the macros give every pasted
    paragraph its own properties back, so Writer would lay the box out only
    to have it taken away again."""
    return UNIT_BOX.sub(b"", rtf)


def for_writer(rtf):
    """Quelix's paragraph as Writer pastes it over the selection. Its own
    closing mark goes first: when a unit ends the paragraph that mark is
    hidden, and the mark that ends the target's line would be taken for it
    once the hidden ones are gone."""
    return without_unit_box(join_open_unit(without_paragraph_mark(rtf)))
