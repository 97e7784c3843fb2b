#!/usr/bin/env python3
"""Writes the text oracle of the RTF documents of this folder with
LibreOffice (soffice, Debian package libreoffice-writer-nogui).

1. libreoffice-writer.rtf: a document that LibreOffice Writer itself writes
   as RTF, from the flat ODF text below (headings, formatting runs, two
   footnotes, links, a list, a table, quotes, no-break spaces, tabs and line
   breaks). Beside it libreoffice-writer.txt, kept by hand, holds the text
   the scanner-level tests extract (the rules of make-handmade.py: \\*
   groups such as LibreOffice's footnotes are left out, and so are
   no-break spaces and hyphens).
2. For every <name>.rtf here: LibreOffice's flat ODF export <name>.fodt and
   what extract() takes from it, <name>.oracle (UTF-8), one line each:
       P<TAB>text   a paragraph of the body, in order (table cells too)
       N<TAB>text   the body of a footnote, its paragraphs joined by U+00B6
       L<TAB>text   the text of a link
   A paragraph's text leaves out its footnotes (mark and body) and its link
   texts, as the reader's plain text with groups off does; tabs are "\\t",
   line breaks one blank. Paragraphs of text boxes (frames) are left out.
   Characters are written as LibreOffice gives them; the test normalises
   quotes and spaces on both sides.

Run it from anywhere where soffice is installed; it rewrites the files next
to itself. Not run in CI: the tests read the committed .oracle files.
"""
import os
import shutil
import subprocess
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
NS = {
    'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
    'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0',
    'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
    'draw': 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0',
}


def q(prefix, name):
    return '{%s}%s' % (NS[prefix], name)


WRITER_BODY = '''
<text:h text:style-name="Heading_20_1" text:outline-level="1">A short report</text:h>
<text:p text:style-name="Standard">This is <text:span text:style-name="Bold">bold</text:span> and <text:span text:style-name="Italic">italic</text:span> text with a note<text:note text:id="ftn1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p text:style-name="Footnote">The first note.</text:p></text:note-body></text:note> and a <text:a xlink:type="simple" xlink:href="https://example.org/docs">link to the docs</text:a>.</text:p>
<text:p text:style-name="Standard">\u201cQuoted\u201d and \u2018single\u2019 quotes, 10\u00a0km, a\u2011b, tab<text:tab/>and line<text:line-break/>break.</text:p>
<text:list text:style-name="L1">
 <text:list-item><text:p text:style-name="P1">First item</text:p></text:list-item>
 <text:list-item><text:p text:style-name="P1">Second item with a note<text:note text:id="ftn2" text:note-class="footnote"><text:note-citation>2</text:note-citation><text:note-body><text:p text:style-name="Footnote">Second note, first paragraph.</text:p><text:p text:style-name="Footnote">Its second paragraph.</text:p></text:note-body></text:note></text:p></text:list-item>
</text:list>
<table:table table:name="T1"><table:table-column table:number-columns-repeated="2"/>
 <table:table-row><table:table-cell office:value-type="string"><text:p>Left cell</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Right <text:a xlink:type="simple" xlink:href="https://example.org/cell">cell link</text:a></text:p></table:table-cell></table:table-row>
</table:table>
<text:p text:style-name="Standard">The end.</text:p>
'''


def writer_fodt():
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<office:document xmlns:office="%(office)s" xmlns:text="%(text)s" xmlns:table="%(table)s" '
            'xmlns:draw="%(draw)s" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
            'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
            'office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">'
            '<office:automatic-styles>'
            '<style:style style:name="Bold" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>'
            '<style:style style:name="Italic" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>'
            '<text:list-style style:name="L1"><text:list-level-style-bullet text:level="1" text:bullet-char="\u2022"/>'
            '</text:list-style></office:automatic-styles>'
            '<office:body><office:text>' % NS + WRITER_BODY + '</office:text></office:body></office:document>\n')


def soffice(args, workdir):
    env = dict(os.environ, HOME=os.path.join(workdir, 'home'))
    subprocess.run(['soffice', '--headless'] + args, check=True, env=env, cwd=workdir,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)


def inline_text(element, out, notes, links):
    """Appends the paragraph text of element's content to out (a list)."""
    if element.text:
        out.append(element.text)
    for child in element:
        tag = child.tag
        if tag == q('text', 's'):
            out.append(' ' * int(child.get(q('text', 'c'), '1')))
        elif tag == q('text', 'tab'):
            out.append('\t')
        elif tag == q('text', 'line-break'):
            out.append(' ')
        elif tag == q('text', 'note'):
            body = child.find(q('text', 'note-body'))
            paragraphs = []
            for p in body.iter():
                if p.tag in (q('text', 'p'), q('text', 'h')):
                    parts = []
                    inline_text(p, parts, notes, links)
                    paragraphs.append(''.join(parts))
            notes.append('\u00b6'.join(paragraphs))
        elif tag == q('text', 'a'):
            parts = []
            inline_text(child, parts, notes, links)
            links.append(''.join(parts))
        elif tag == q('draw', 'frame'):
            pass
        else:
            inline_text(child, out, notes, links)
        if child.tail:
            out.append(child.tail)


def extract(fodt_path):
    root = ET.parse(fodt_path).getroot()
    body = root.find(q('office', 'body')).find(q('office', 'text'))
    lines, notes, links = [], [], []

    def walk(element):
        for child in element:
            if child.tag in (q('text', 'p'), q('text', 'h')):
                parts = []
                inline_text(child, parts, notes, links)
                lines.append('P\t' + ''.join(parts))
            elif child.tag in (q('draw', 'frame'), q('text', 'sequence-decls')):
                continue
            else:
                walk(child)

    walk(body)
    return lines + ['N\t' + n for n in notes] + ['L\t' + l for l in links]


def main():
    if not shutil.which('soffice'):
        raise SystemExit('soffice is not installed (Debian: libreoffice-writer-nogui)')
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, 'libreoffice-writer.fodt'), 'w', encoding='utf-8') as f:
            f.write(writer_fodt())
        soffice(['--convert-to', 'rtf', '--outdir', HERE, 'libreoffice-writer.fodt'], work)
        names = sorted(n[:-4] for n in os.listdir(HERE) if n.endswith('.rtf'))
        soffice(['--convert-to', 'fodt', '--outdir', work] + [os.path.join(HERE, n + '.rtf') for n in names], work)
        for name in names:
            fodt = os.path.join(work, name + '.fodt')
            shutil.copy(fodt, os.path.join(HERE, name + '.fodt'))
            with open(os.path.join(HERE, name + '.oracle'), 'w', encoding='utf-8', newline='') as f:
                f.write(''.join(line.replace('\n', ' ') + '\n' for line in extract(fodt)))


if __name__ == '__main__':
    main()
