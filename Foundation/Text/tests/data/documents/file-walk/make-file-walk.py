#!/usr/bin/env python3
"""Writes the document of the file-walk tests with LibreOffice (soffice,
Debian package libreoffice-writer-nogui):

1. file-walk.rtf: LibreOffice Writer's RTF of the flat ODF text below: a
   page header and footer, two sections, a table, a footnote, an endnote,
   a paragraph that holds nothing but a footnote and a text box anchored in
   a paragraph.
2. file-walk.fodt: LibreOffice's reading of file-walk.rtf (flat ODF), and
   file-walk.text: the text the tests take from such a reading (the rules
   of fodt_text below, which the tests repeat in C++): the text content of
   the master styles and the body, one line per paragraph or heading, "\\t"
   for a tab, a blank per text:s, notes and frames where they stand.

Run it from anywhere where soffice is installed; it rewrites the files
next to itself. Not run in CI: the tests read the committed files and ask
soffice only when it is installed.
"""
import os
import re
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink"')

BODY = '''
<text:p text:style-name="Standard">The first sentence. The second sentence.</text:p>
<text:p text:style-name="Standard">A unit with a note<text:note text:id="ftn1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p text:style-name="Footnote">The note body. Its second sentence.</text:p></text:note-body></text:note> inside it. The unit after the note.</text:p>
<text:p text:style-name="Standard"><text:note text:id="ftn2" text:note-class="footnote"><text:note-citation>2</text:note-citation><text:note-body><text:p text:style-name="Footnote">Only a reference stands before me.</text:p></text:note-body></text:note></text:p>
<text:section text:style-name="Sect1" text:name="Second"><text:p text:style-name="Standard">The second section starts here. It has an endnote<text:note text:id="edn1" text:note-class="endnote"><text:note-citation>i</text:note-citation><text:note-body><text:p text:style-name="Endnote">The endnote body.</text:p></text:note-body></text:note> too.</text:p>
<table:table table:name="T1"><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell office:value-type="string"><text:p>Left cell.</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Right cell.</text:p></table:table-cell></table:table-row>
</table:table>
<text:p text:style-name="Standard"><draw:frame draw:name="Box1" text:anchor-type="paragraph" svg:width="6cm" svg:height="2cm" svg:x="1cm" svg:y="0.5cm" draw:z-index="0"><draw:text-box><text:p text:style-name="Standard">Text in the box.</text:p></draw:text-box></draw:frame>The anchor paragraph of the box.</text:p>
</text:section>
<text:p text:style-name="Standard">The last paragraph.</text:p>
'''


def source_fodt():
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<office:document ' + NS + ' office:version="1.3" '
            'office:mimetype="application/vnd.oasis.opendocument.text">'
            '<office:automatic-styles>'
            '<style:style style:name="Sect1" style:family="section"><style:section-properties>'
            '<style:columns fo:column-count="2" fo:column-gap="0.5cm"/></style:section-properties></style:style>'
            '<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" '
            'fo:page-height="29.7cm"/><style:header-style/><style:footer-style/></style:page-layout>'
            '</office:automatic-styles>'
            '<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1">'
            '<style:header><text:p text:style-name="Header">The page header.</text:p></style:header>'
            '<style:footer><text:p text:style-name="Footer">The page footer.</text:p></style:footer>'
            '</style:master-page></office:master-styles>'
            '<office:body><office:text>' + BODY + '</office:text></office:body></office:document>\n')


def fodt_text(path):
    """The text of a flat ODF file: master styles and body, one line per
    paragraph or heading (closing tags) without the blanks at its ends,
    tabs "\\t", text:s blanks."""
    with open(path, encoding='utf-8') as f:
        xml = f.read()
    parts = []
    for tag in ('office:master-styles', 'office:body'):
        start, end = xml.find('<' + tag), xml.find('</' + tag + '>')
        if start >= 0 and end > start:
            parts.append(xml[start:end])
    text = ''.join(parts)
    text = re.sub(r'<text:tab/>', '\\\\t', text)
    text = re.sub(r'<text:s text:c="(\d+)"/>', lambda m: ' ' * int(m.group(1)), text)
    text = re.sub(r'<text:s/>', ' ', text)
    text = re.sub(r'</text:(p|h)>', '\n', text)
    text = re.sub(r'<[^>]*>', '', text)
    for entity, char in (('&lt;', '<'), ('&gt;', '>'), ('&quot;', '"'), ('&apos;', "'"), ('&amp;', '&')):
        text = text.replace(entity, char)
    return ''.join(line.strip() + '\n' for line in text.split('\n') if line.strip())


def soffice(args, workdir):
    env = dict(os.environ, HOME=os.path.join(workdir, 'home'))
    subprocess.run(['soffice', '--headless'] + args, check=True, env=env, cwd=workdir,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)


def main():
    if not shutil.which('soffice'):
        raise SystemExit('soffice is not installed (Debian: libreoffice-writer-nogui)')
    with tempfile.TemporaryDirectory() as work:
        src = os.path.join(work, 'source')
        os.mkdir(src)
        with open(os.path.join(src, 'file-walk.fodt'), 'w', encoding='utf-8') as f:
            f.write(source_fodt())
        soffice(['--convert-to', 'rtf', '--outdir', HERE, os.path.join(src, 'file-walk.fodt')], work)
        soffice(['--convert-to', 'fodt', '--outdir', HERE, os.path.join(HERE, 'file-walk.rtf')], work)
    with open(os.path.join(HERE, 'file-walk.text'), 'w', encoding='utf-8') as f:
        f.write(fodt_text(os.path.join(HERE, 'file-walk.fodt')))


if __name__ == '__main__':
    main()
