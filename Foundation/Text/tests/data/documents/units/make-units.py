#!/usr/bin/env python3
"""Writes the documents of this folder that hold translation units (TUs):
<name>.rtf written the way the system's writers lay TUs out, <name>.units
with the TU segments a reader must find in it, and, when LibreOffice is
installed, <name>.lo.rtf: the document opened and saved again by
`soffice --headless --convert-to rtf`. Given `--probe PATH` (a built
qlx-rtf-probe), also <name>.emitted.rtf: the document read, segmented and
written again by the system's writers (`qlx-rtf-probe --rewrite`), and its
LibreOffice copy <name>.emitted.lo.rtf.

Each marker stands in a group of its own in the hidden character style
quelixMark (CR LF, "{\\plain ", the style's words, the marker, "}"), and
the source of every TU is hidden text. The TUs stand in a plain paragraph,
a table cell, a footnote and a hyperlink's text, and a TU holds footnotes
as sub-segments.

<name>.units: one line per TU segment in document order, as the tests and
`qlx-rtf-probe --units` print them: type, number, the source's match value
in parentheses, the plain text ("{FN}" for a footnote).

Run it from anywhere; it rewrites the files next to itself and checks in
nothing by itself. Not run in CI: the tests read the committed files and
redo the LibreOffice step where soffice is installed.
"""
import os
import runpy
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# The writing helpers of the hand-made documents.
_handmade = runpy.run_path(os.path.join(HERE, '..', 'make-handmade.py'))
HANDMADE_HEADER, PARD, RUN = _handmade['header'], _handmade['PARD'], _handmade['run']

MARK_STYLE = 20
TAG = b'\\cs%d\\v' % MARK_STYLE


def header():
    fonts = [b'{\\f0\\froman\\fcharset0\\fprq2 Times New Roman;}',
             b'{\\f1\\fswiss\\fcharset0\\fprq2 Arial;}']
    head = HANDMADE_HEADER(1252, 1031, fonts)
    # The mark style joins the style sheet, with a hyperlink style.
    styles_end = head.index(b'Default Paragraph Font;}') + len(b'Default Paragraph Font;}')
    extra = (b'{\\*\\cs15 \\additive \\ul\\cf2 \\sbasedon10 \\sunhideused Hyperlink;}'
             b'{\\*\\cs%d \\additive \\v\\cf2 \\sbasedon10 quelixMark;}' % MARK_STYLE)
    return head[:styles_end] + extra + head[styles_end:]


def tag(marker):
    """A marker as the writers put it: in a group of its own, hidden."""
    out = b'\r\n{\\plain ' + TAG + b' ' + marker.replace(b'{', b'\\{').replace(b'}', b'\\}') + b'}'
    if marker.startswith(b'<}'):
        out += b'\r\n'
    return out


def hidden(text):
    return RUN(text, extra=b'\\v ')


def visible(text):
    return RUN(text)


def footnote(text):
    return (b'{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\super\\insrsid5977403 \\chftn {\\footnote \\ltrpar '
            b'\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\wrapdefault \\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 '
            b'\\fs20 {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\super\\insrsid5977403 \\chftn }'
            b'{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid5977403  ' + text + b'}}}')


def tu(source, value, target):
    """source and target: RTF bytes of the two parts."""
    return (tag(b'{0>') + source + tag(b'<}%d{>' % value) + target + tag(b'<0}'))


def places():
    body = bytearray(header())
    body += b'\\sectd \\ltrsect\\sftnbj\n'
    # A plain paragraph: virgin text around a TU.
    body += PARD + visible(b'Intro ')
    body += tu(hidden(b'Hallo Welt.'), 87, visible(b'Hello world.'))
    body += visible(b' Outro.\\par ') + b'\n'
    # A table cell.
    body += (b'\\trowd \\irow0\\irowband0\\lastrow \\ltrrow\\trgaph108\\trleft-108'
             b'\\clvertalt\\cltxlrtb\\clftsWidth3\\clwWidth4531 \\cellx4423'
             b'\\clvertalt\\cltxlrtb\\clftsWidth3\\clwWidth4531 \\cellx8954'
             b'\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\intbl\\wrapdefault ')
    body += tu(hidden(b'Zelle'), 100, visible(b'Cell'))
    body += visible(b'\\cell Plain cell\\cell ')
    body += (b'\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\intbl\\wrapdefault {\\rtlch\\fcs1 \\af0 '
             b'\\ltrch\\fcs0 \\insrsid1913478 \\trowd \\irow0\\cellx4423\\cellx8954\\row }\n')
    # A footnote whose text is a TU.
    body += PARD + visible(b'Noted')
    body += footnote(tu(hidden(b'Fu\\\'dfnote.'), 0, visible(b'Footnote.')))
    body += visible(b'.\\par ') + b'\n'
    # A hyperlink whose text is a TU.
    body += PARD + visible(b'See ')
    body += (b'{\\field{\\*\\fldinst {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid5977403  HYPERLINK '
             b'"https://example.org/" }}{\\fldrslt {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\cs15\\ul\\cf2\\insrsid5977403 '
             + tu(hidden(b'die Seite'), 95, visible(b'the site')) + b'}}}')
    body += visible(b'.\\par ') + b'}\n'
    units = ['source 0 (87) Hallo Welt.', 'target 0 Hello world.',
             'source 0 (100) Zelle', 'target 0 Cell',
             'source 0 (0) Fußnote.', 'target 0 Footnote.',
             'source 0 (95) die Seite', 'target 0 the site']
    return bytes(body), units


def subsegments():
    body = bytearray(header())
    body += b'\\sectd \\ltrsect\\sftnbj\n'
    body += PARD + visible(b'Before. ')
    source = (hidden(b'Siehe') + tag(b'{1>') + footnote(b'Anmerkung') + tag(b'<1}')
              + hidden(b' hier.'))
    target = (visible(b'See') + tag(b'{1>') + footnote(b'Remark') + tag(b'<1}') + visible(b' here.'))
    body += tu(source, 100, target)
    body += visible(b' Between. ')
    body += tu(hidden(b'Zweiter Satz.'), 75, visible(b'Second sentence.'))
    body += visible(b'\\par ') + b'}\n'
    units = ['source 0 (100) Siehe{FN} hier.', 'source 1 {FN}', 'target 0 See{FN} here.', 'target 1 {FN}',
             'source 0 (75) Zweiter Satz.', 'target 0 Second sentence.']
    return bytes(body), units


def resave(path):
    """The document opened and saved by LibreOffice, next to it as .lo.rtf
    (name.rtf gives name.lo.rtf, name.emitted.rtf name.emitted.lo.rtf)."""
    soffice = shutil.which('soffice')
    if not soffice:
        print('soffice not found: %s.lo.rtf left as it is' % path[:-4], file=sys.stderr)
        return
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([soffice, '-env:UserInstallation=file://' + os.path.join(tmp, 'profile'), '--headless',
                        '--convert-to', 'rtf', '--outdir', os.path.join(tmp, 'out'), path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.copyfile(os.path.join(tmp, 'out', os.path.basename(path)), path[:-4] + '.lo.rtf')


def rewrite(probe, path):
    """The document written again by the system's writers, as .emitted.rtf."""
    emitted = path[:-4] + '.emitted.rtf'
    env = dict(os.environ, ASAN_OPTIONS='detect_leaks=0')
    with open(emitted, 'wb') as f:
        subprocess.run([probe, path, '--rewrite'], check=True, stdout=f, env=env)
    return emitted


def main():
    probe = None
    if len(sys.argv) == 3 and sys.argv[1] == '--probe':
        probe = sys.argv[2]
    elif len(sys.argv) != 1:
        sys.exit('usage: make-units.py [--probe PATH-OF-qlx-rtf-probe]')
    documents = {'units-places': places(), 'units-subsegments': subsegments()}
    for name, (rtf, units) in documents.items():
        path = os.path.join(HERE, name + '.rtf')
        with open(path, 'wb') as f:
            f.write(rtf)
        with open(os.path.join(HERE, name + '.units'), 'w', encoding='utf-8', newline='\n') as f:
            f.write('\n'.join(units) + '\n')
        resave(path)
        if probe:
            resave(rewrite(probe, path))


if __name__ == '__main__':
    main()
