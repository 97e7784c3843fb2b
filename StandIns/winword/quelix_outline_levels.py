#!/usr/bin/python3
"""Gives the paragraph styles of an RTF file made from a document the outline
levels they have in that document (the word processor stand-in's conversion
to RTF).

    quelix_outline_levels.py DOCUMENT RTF

LibreOffice writes a style's outline level into RTF only while the style
belongs to the document's outline numbering, and a document it made from RTF
has its heading styles outside it: a document taken through RTF twice loses
its headings' levels (navigator, table of contents, bookmarks). DOCUMENT is an
OpenDocument text (zipped or flat) or an Office Open XML document; each
paragraph style of its own with an outline level (ODF default-outline-level,
OOXML w:outlineLvl) gives the RTF style entry of the same name (case-blind)
that has no \\outlinelevel one.

LibreOffice also gives text deleted under change tracking, and a shape's
anchor or a bookmark, the formatting of the character before it: after a
translation unit's hidden end marker they come out in the tools' marker
style, hidden, and Clean up would hand them back so, the tools' style kept
for them. A deleted run in one of the tools' character styles (quelix...)
and the part of a marker-style run that is no marker lose that style and
the words it gives; the markers keep it.

The RTF file is replaced only when something was changed. Exit status 0,
also when DOCUMENT holds no levels or is of another kind; 2 when a file
cannot be read or written (the reason on standard error).
"""
import os
import re
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

STYLE = 'urn:oasis:names:tc:opendocument:xmlns:style:1.0'
WORD = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'


def odf_name(name):
    """An ODF style name with its escapes (_20_ for a blank) undone."""
    return re.sub(r'_([0-9A-Fa-f]{2,4})_', lambda m: chr(int(m.group(1), 16)), name)


def odf_levels(root, levels):
    for style in root.iter('{%s}style' % STYLE):
        level = style.get('{%s}default-outline-level' % STYLE)
        if style.get('{%s}family' % STYLE) != 'paragraph' or not level or not level.isdigit():
            continue
        name = style.get('{%s}display-name' % STYLE) or odf_name(style.get('{%s}name' % STYLE, ''))
        if 1 <= int(level) <= 9 and name:
            levels[name.lower()] = int(level) - 1


def docx_levels(root, levels):
    for style in root.iter('{%s}style' % WORD):
        if style.get('{%s}type' % WORD) != 'paragraph':
            continue
        name = style.find('{%s}name' % WORD)
        level = style.find('{%s}pPr/{%s}outlineLvl' % (WORD, WORD))
        if name is None or level is None:
            continue
        value = level.get('{%s}val' % WORD, '')
        if value.isdigit() and int(value) <= 8:
            levels[name.get('{%s}val' % WORD, '').lower()] = int(value)


def document_levels(path):
    levels = {}
    if zipfile.is_zipfile(path):
        with zipfile.ZipFile(path) as archive:
            names = set(archive.namelist())
            if 'styles.xml' in names:
                odf_levels(ET.fromstring(archive.read('styles.xml')), levels)
            if 'word/styles.xml' in names:
                docx_levels(ET.fromstring(archive.read('word/styles.xml')), levels)
        return levels
    try:
        odf_levels(ET.parse(path).getroot(), levels)
    except ET.ParseError:
        pass  # neither a flat document nor a package: no levels
    return levels


def entry_name(entry, codepage):
    """The name of a style entry: its text outside nested groups, decoded."""
    text, depth, i = [], 0, 1
    while i < len(entry) - 1:
        c = entry[i]
        if c == '{':
            depth += 1
        elif c == '}':
            depth -= 1
        elif c == '\\':
            m = re.match(r"\\'([0-9a-fA-F]{2})|\\u(-?\d+) ?(\\'[0-9a-fA-F]{2}|\?)?|\\[a-zA-Z]+-?\d* ?|\\.", entry[i:])
            if depth == 0 and m.group(1):
                text.append(bytes([int(m.group(1), 16)]).decode(codepage, 'replace'))
            elif depth == 0 and m.group(2):
                text.append(chr(int(m.group(2)) % 65536))
            i += len(m.group(0))
            continue
        elif depth == 0 and c not in '\r\n':
            text.append(c)
        i += 1
    return ''.join(text).strip().rstrip(';').strip()


def patch(rtf, levels):
    """The RTF with the levels added, or None when nothing was added."""
    start = rtf.find('{\\stylesheet')
    if start < 0:
        return None
    page = re.search(r'\\ansicpg(\d+)', rtf[:start])
    codepage = 'cp%s' % (page.group(1) if page else '1252')
    try:
        'x'.encode(codepage)
    except LookupError:
        codepage = 'cp1252'
    out, depth, i, entry, changed = [], 0, start, None, False
    while i < len(rtf):
        c = rtf[i]
        if c == '\\':
            i += 2 if rtf[i + 1:i + 2] in '\\{}' else 1
            continue
        if c == '{':
            depth += 1
            if depth == 2:
                entry = i
        elif c == '}':
            depth -= 1
            if depth == 1:
                text = rtf[entry:i + 1]
                head = re.match(r'\{\\s(\d+)(?![a-zA-Z])', text)
                level = levels.get(entry_name(text, codepage).lower()) if head else None
                if level is not None and not re.search(r'\\outlinelevel\d', text):
                    out.append((entry + head.end(), '\\outlinelevel%d' % level))
                    changed = True
            elif depth == 0:
                break
        i += 1
    if not changed:
        return None
    for at, words in reversed(out):
        rtf = rtf[:at] + words + rtf[at:]
    return rtf


# A translation unit's markers as RTF writes them: {0>, <}NN{>, <0}.
MARKER = re.compile(r'(\\\{0>|<\\\}\d+\\\{>|<0\\\})')
# The style words that say nothing of a run's look on their own.
NEUTRAL = {'*', 'additive', 'sbasedon', 'snext', 'slink', 'hich', 'loch', 'dbch', 'rtlch', 'ltrch'}
# A run's own words, before its text (a \u or \' starts the text).
HEAD = re.compile(r"\{(?:\\(?!u-?\d|')[a-zA-Z]+-?\d* ?|\s)*")


def group_end(rtf, start):
    """The index just past the group that opens at START."""
    depth, i = 0, start
    while i < len(rtf):
        c = rtf[i]
        if c == '\\':
            i += 2
            continue
        if c == '{':
            depth += 1
        elif c == '}':
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return len(rtf)


def tool_styles(rtf, codepage):
    """The tools' character styles of the style sheet: number -> (name, the
    words (name and value) their entries give a run)."""
    styles = {}
    start = rtf.find('{\\stylesheet')
    if start < 0:
        return styles, start
    end = group_end(rtf, start)
    for entry in re.finditer(r'\{\\\*\\cs(\d+)(?![a-zA-Z])', rtf[start:end]):
        text = rtf[start + entry.start():group_end(rtf, start + entry.start())]
        name = entry_name(text, codepage).lower()
        if name.startswith('quelix'):
            words = set(re.findall(r'\\([a-zA-Z]+-?\d*)', text))
            styles[entry.group(1)] = (name, {w for w in words if re.match(r'[a-zA-Z]+', w).group(0) not in NEUTRAL})
    return styles, end


def top_level_split(text):
    """TEXT split at the markers outside its nested groups: the pieces
    between the markers and the markers, alternately."""
    nested, flat, i = [], [], 0
    while i < len(text):
        if text[i] == '\\':
            flat.append(text[i:i + 2])
            i += 2
        elif text[i] == '{':
            end = group_end(text, i)
            flat.append('\0%d\0' % len(nested))
            nested.append(text[i:end])
            i = end
        else:
            flat.append(text[i])
            i += 1
    return [re.sub('\0(\\d+)\0', lambda m: nested[int(m.group(1))], piece) for piece in MARKER.split(''.join(flat))]


def unmark(rtf, codepage):
    """The RTF with what LibreOffice put into the tools' styles by mistake
    taken out of them (see above), or None when there was nothing."""
    styles, body = tool_styles(rtf, codepage)
    out, last, changed = [], 0, False
    for run in HEAD.finditer(rtf, max(body, 0)) if styles else ():
        start, head = run.start(), run.group(0)
        style = re.search(r'\\cs(\d+)(?![0-9])', head)
        if start < last or not style or style.group(1) not in styles:
            continue
        name, words = styles[style.group(1)]
        if name != 'quelixmark' and not re.search(r'\\deleted(?![a-zA-Z])', head):
            continue
        end = group_end(rtf, start)
        drop = words | {'cs' + style.group(1)}
        kept = re.sub(r'\\([a-zA-Z]+-?\d*) ?', lambda m: '' if m.group(1) in drop else m.group(0), head[1:])
        plain = '{' + kept + (' ' if kept[-1:].isalnum() else '')
        marked = head + (' ' if head[-1:].isalnum() else '')
        pieces = top_level_split(rtf[start + len(head):end - 1])
        if all(not piece.strip() for piece in pieces[::2]):
            continue  # markers alone
        # The pieces between the markers, each in a group of its own (blanks
        # stay with the markers, line ends say nothing).
        groups = [(marked if n % 2 or not piece.strip() else plain) + piece + '}'
                  for n, piece in enumerate(pieces) if piece.strip('\r\n')]
        out.append(rtf[last:start] + ''.join(groups))
        last, changed = end, True
    if not changed:
        return None
    out.append(rtf[last:])
    return ''.join(out)


def codepage_of(rtf):
    page = re.search(r'\\ansicpg(\d+)', rtf[:max(rtf.find('{\\stylesheet'), 0)])
    codepage = 'cp%s' % (page.group(1) if page else '1252')
    try:
        'x'.encode(codepage)
    except LookupError:
        codepage = 'cp1252'
    return codepage


def main():
    document, target = sys.argv[1:3]
    try:
        levels = document_levels(document)
        with open(target, encoding='latin-1', newline='') as stream:
            rtf = stream.read()
        patched = patch(rtf, levels) if levels else None
        unmarked = unmark(patched or rtf, codepage_of(rtf))
        patched = unmarked or patched
        if patched is None:
            return 0
        folder = os.path.dirname(os.path.abspath(target))
        handle, name = tempfile.mkstemp(dir=folder, suffix='.rtf')
        with os.fdopen(handle, 'w', encoding='latin-1', newline='') as stream:
            stream.write(patched)
        os.chmod(name, os.stat(target).st_mode & 0o7777)
        os.replace(name, target)
    except (OSError, zipfile.BadZipFile, ET.ParseError) as error:
        print('outline levels of %s: %s' % (document, error), file=sys.stderr)
        return 2
    return 0


if __name__ == '__main__':
    sys.exit(main())
