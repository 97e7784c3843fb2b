#!/usr/bin/env python3
"""Writes the hand-made RTF documents of this folder and, beside each, the
text a reader must take from it (<name>.txt, UTF-8).

The documents are small but written the way today's word processors write:
rsid words, \\fcs, \\upr with \\ud, \\uN with \\ucN fallbacks, _Toc bookmarks,
fields, footnotes, a text box, a table, a picture; and text in code pages
1250, 1251 and 932 as \\'hh escapes and as raw bytes.

Run it from anywhere; it rewrites the files next to itself. Not run in CI.

The expected text follows the tests' extraction: the characters of the
body, "\\n" for \\par, \\line and \\row, "\\t" for tabs, "|" for \\cell;
header tables, pictures, shape properties and \\* groups (except a text box's
\\shpinst) are left out.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def escape(text, cp, raw=False):
    """Text in code page cp: ASCII as is, other bytes as \\'hh (or raw bytes
    where raw is set; bytes RTF gives a meaning to are escaped anyway)."""
    out = bytearray()
    for byte in text.encode(cp):
        if byte < 0x80 and chr(byte) not in '\\{}':
            out.append(byte)
        elif raw and byte >= 0x80:
            out.append(byte)
        else:
            out += b"\\'%02x" % byte
    return bytes(out)


def header(ansicpg, deflang, fonts):
    head = (b'{\\rtf1\\ansi\\ansicpg%d\\uc1\\deff0\\deflang%d\\deflangfe%d'
            b'\\themelang%d\\themelangfe0\\themelangcs0' % (ansicpg, deflang, deflang, deflang))
    table = b'{\\fonttbl' + b''.join(fonts) + b'}'
    colours = b'{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}'
    styles = (b'{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright'
              b'\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\af0\\afs22\\alang1025 \\ltrch\\fcs0 \\f0\\fs22\\lang%d'
              b'\\langfe%d\\cgrid\\langnp%d\\langfenp%d \\snext0 \\sqformat \\spriority0 Normal;}'
              b'{\\*\\cs10 \\additive \\ssemihidden \\sunhideused \\spriority1 Default Paragraph Font;}}'
              % (deflang, deflang, deflang, deflang))
    rsids = b'{\\*\\rsidtbl \\rsid1913478\\rsid5977403\\rsid14112470}'
    info = (b'{\\*\\generator Handwritten 1.0;}{\\info{\\title Sample}{\\author Quelix tests}'
            b'{\\creatim\\yr2024\\mo3\\dy4\\hr10\\min5}{\\version1}}')
    return head + table + colours + styles + rsids + info + b'\n'


PARD = (b'\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa160\\sl259\\slmult1\\widctlpar\\wrapdefault'
        b'\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0\\pararsid5977403 ')


def run(text, font=0, rsid=b'5977403', extra=b''):
    return (b'{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 ' + extra + b'\\f%d\\insrsid%s\\charrsid%s ' % (font, rsid, rsid)
            + text + b'}')


def dialect():
    fonts = [
        b'{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}',
        b'{\\f1\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604020202020204}Arial;}',
        b'{\\f2\\fswiss\\fcharset204\\fprq2 Arial Cyr;}',
        b'{\\f3\\fnil\\fcharset128\\fprq2{\\*\\falt MS Mincho}' + escape('ＭＳ 明朝', 'cp932') + b';}',
    ]
    body = bytearray(header(1252, 1033, fonts))
    body += b'\\paperw11906\\paperh16838\\margl1417\\margr1417\\margt1417\\margb1134\\gutter0\\ltrsect\n'
    body += b'\\widowctrl\\ftnbj\\aenddoc\\hyphauto\\trackmoves0\\trackformatting1\\donotembedsysfont1\n'
    body += b'\\sectd \\ltrsect\\linex0\\headery708\\footery708\\colsx708\\endnhere\\sectlinegrid360\\sectdefaultcl\\sectrsid5977403\\sftnbj\n'
    # A heading with a contents bookmark.
    body += PARD + b'{\\*\\bkmkstart _Toc150000001}' + run(b'1 Introduction', 1, extra=b'\\b\\fs28 ')
    body += b'{\\*\\bkmkend _Toc150000001}' + run(b'\\par ') + b'\n'
    # Unicode with fallbacks, a field, a footnote.
    body += PARD + run(b'Caf\\u233\\\'e9 and na\\u239\\\'efve quotes \\u8220\\\'93ok\\u8221\\\'94, ')
    body += run(b'{\\upr{\\uc1\\u1055\\\'3f}{\\*\\ud{\\uc1\\u1055\\\'3f}}}', 2)
    body += run(b', see ')
    body += (b'{\\field{\\*\\fldinst {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid5977403  HYPERLINK '
             b'"https://example.org/" }}{\\fldrslt {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\cs15\\ul\\cf2'
             b'\\insrsid5977403 the site}}}\\sectd \\ltrsect')
    body += run(b'.')
    body += (b'{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\cs16\\super\\insrsid5977403 \\chftn {\\footnote \\ltrpar '
             b'\\pard\\plain \\ltrpar\\s17\\ql \\li0\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto'
             b'\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\af0\\afs20\\alang1025 \\ltrch\\fcs0 '
             b'\\fs20\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033 {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 '
             b'\\cs16\\super\\insrsid5977403 \\chftn }{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid5977403  A note.}}}')
    body += run(b'\\par ') + b'\n'
    # Emoji as a surrogate pair, a symbol font character, Japanese by \u.
    body += PARD + run(b'Smile \\u-10179\\\'3f\\u-8704\\\'3f and ') + run(b'\\uc2\\u26085\\\'93\\\'fa\\u26412\\\'96\\\'7b', 3)
    body += run(b'\\tab end\\line next\\par ') + b'\n'
    # A text box.
    body += (PARD + b'{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright2000\\shpbottom800\\shpfhdr0\\shpbxcolumn'
             b'\\shpbypara\\shpwr2\\shpz0\\shplid1026{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn fFilled}{\\sv 0}}'
             b'{\\shptxt \\pard\\plain \\ltrpar\\ql \\li0\\ri0 \\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 '
             b'{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid14112470 Boxed text}}}'
             b'{\\shprslt{\\*\\do\\dobxcolumn\\dobypara}}}' + run(b'\\par ') + b'\n')
    # A table of one row.
    body += (b'\\trowd \\irow0\\irowband0\\lastrow \\ltrrow\\ts11\\trgaph108\\trleft-108\\trbrdrt\\brdrs\\brdrw10 '
             b'\\trftsWidth1\\trpaddl108\\trpaddr108\\trpaddfl3\\trpaddfr3\\tblrsid1913478\\tblind0\\tblindtype3 '
             b'\\clvertalt\\clbrdrt\\brdrs\\brdrw10 \\cltxlrtb\\clftsWidth3\\clwWidth4531\\clpadl108\\clpadfl3 '
             b'\\cellx4423\\clvertalt\\cltxlrtb\\clftsWidth3\\clwWidth4531 \\cellx8954'
             b'\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\intbl\\wrapdefault\\aspalpha\\aspnum\\faauto'
             b'\\adjustright\\rin0\\lin0\\pararsid1913478\\yts11 ')
    body += run(b'Cell one\\cell Cell two\\cell ')
    body += b'\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\intbl\\wrapdefault {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid1913478 \\trowd \\irow0\\cellx4423\\cellx8954\\row }\n'
    # A picture as hex, then as \bin.
    body += (PARD + b'{\\*\\shppict{\\pict{\\*\\picprop}\\picscalex100\\picscaley100\\piccropl0\\picw10\\pich10'
             b'\\picwgoal6\\pichgoal6\\pngblip\\bliptag-1\n89504e470d0a1a0a}}{\\nonshppict{\\pict\\wmetafile8'
             b'\\bin4 \x00\x7b\x7d\\}}' + run(b'After pictures.\\par ') + b'}\n')
    text = ('1 Introduction\n'
            'Café and naïve quotes “ok”, П, see the site. A note.\n'
            'Smile 😀 and 日本\tend\nnext\n'
            'Boxed text\n'
            'Cell one|Cell two|\n'
            'After pictures.\n')
    return bytes(body), text


def codepage(name, ansicpg, deflang, charset, fontname, sentence, cp):
    fonts = [b'{\\f0\\fswiss\\fcharset%d\\fprq2 ' % charset + escape(fontname, cp) + b';}',
             b'{\\f1\\froman\\fcharset0\\fprq2 Times New Roman;}']
    body = bytearray(header(ansicpg, deflang, fonts))
    half = len(sentence) // 2
    body += PARD + run(escape(sentence[:half], cp)) + run(escape(sentence[half:], cp, raw=True))
    body += run(b'\\par ') + b'\n'
    body += PARD + run(b'Latin ' + escape('déjà', 'cp1252'), 1) + run(b'\\par ') + b'}\n'
    return bytes(body), sentence + '\nLatin déjà\n'


def japanese():
    # 表 is 95 5c and ソ 83 5c: their trail byte is a backslash, written as
    # two escapes; 本 ends in 7b, a brace, escaped likewise.
    fonts = [b'{\\f0\\fnil\\fcharset128\\fprq1 ' + escape('ＭＳ ゴシック', 'cp932') + b';}',
             b'{\\f1\\froman\\fcharset0\\fprq2 Century;}']
    body = bytearray(header(932, 1041, fonts))
    body += PARD + run(escape('日本語の', 'cp932')) + run(escape('表示テキスト。', 'cp932', raw=True))
    body += run(escape('ソフト', 'cp932', raw=True) + b'\\par ') + b'\n'
    body += PARD + run(b'ASCII ' + escape('ｶﾀｶﾅ', 'cp932', raw=True)) + run(b'\\par ') + b'}\n'
    return bytes(body), '日本語の表示テキスト。ソフト\nASCII ｶﾀｶﾅ\n'


def main():
    documents = {
        'desktop-dialect': dialect(),
        'czech-cp1250': codepage('czech', 1250, 1029, 238, 'Arial CE',
                                 'Příliš žluťoučký kůň úpěl ďábelské ódy.', 'cp1250'),
        'russian-cp1251': codepage('russian', 1251, 1049, 204, 'Arial Cyr',
                                   'Съешь же ещё этих мягких французских булок', 'cp1251'),
        'japanese-cp932': japanese(),
    }
    for name, (rtf, text) in documents.items():
        with open(os.path.join(HERE, name + '.rtf'), 'wb') as f:
            f.write(rtf)
        with open(os.path.join(HERE, name + '.txt'), 'w', encoding='utf-8', newline='') as f:
            f.write(text)


if __name__ == '__main__':
    main()
