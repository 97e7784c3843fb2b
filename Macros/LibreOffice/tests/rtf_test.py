"""The Writer macros' RTF handling without LibreOffice: the paragraph mark
the selection lacks, and what Writer pastes of Quelix's answer (its
closing mark and its hidden marks left out, the line breaks of an open
unit kept).

    rtf_test.py
"""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "Scripts", "python", "pythonpath"))
from quelix_rtf import for_writer, with_paragraph_mark, without_paragraph_mark  # noqa: E402

HEAD = rb"{\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}"
CURSOR = rb"\_\{\}\_"
TAG = rb"{\plain \cs1\v\f1\fs24\sub\cf12 "
# The mark Quelix ends an open side's line with (not hidden).
LINE_END = rb"{\cs0\sa0\sb0\sl1\v0\par}"
HIDDEN = rb"{\v1\par }"


def marks(rtf):
    """The paragraph marks (\\par, not \\pard) of the RTF."""
    return len(re.findall(rb"\\par(?![a-z])", rtf))


def open_unit(after):
    """Quelix's answer: a unit shown open, then `after` (what ends the
    paragraph)."""
    return (HEAD + rb"\pard " + TAG + rb"\{0>}" + HIDDEN + rb"\pard {Source.}" + LINE_END + rb"\pard " + TAG +
            rb"<\}0\{>}" + rb"{\v0\par }\pard {" + CURSOR + rb"Ziel." + LINE_END + rb"}\pard " + TAG + rb"<0\}}" +
            after)


class ParagraphMarks(unittest.TestCase):
    def test_the_selection_gets_its_closing_mark(self):
        cases = [
            (HEAD + rb"\pard Text.}", HEAD + rb"\pard Text.\par }"),
            (HEAD + rb"\pard Text.\par }", HEAD + rb"\pard Text.\par }"),
            (HEAD + rb"\pard\intbl Cell.\cell }", HEAD + rb"\pard\intbl Cell.\cell }"),
            (HEAD + rb"\pard Text.}" + b"\0", HEAD + rb"\pard Text.\par }"),
        ]
        for sent, expected in cases:
            with self.subTest(sent=sent):
                self.assertEqual(with_paragraph_mark(sent), expected)

    def test_only_the_closing_mark_goes(self):
        cases = [
            (HEAD + rb"\pard Text.\par }", HEAD + rb"\pard Text.}"),
            # The cursor after the paragraph's last unit stays.
            (HEAD + rb"\pard Text.\par }" + CURSOR + b"}", HEAD + rb"\pard Text.}" + CURSOR + b"}"),
            (HEAD + rb"\pard A.\par \pard B.{\plain " + CURSOR + rb"\par }}", HEAD + rb"\pard A.\par \pard B.{\plain " +
             CURSOR + b"}}"),
            # Text after the last mark: no closing mark to take.
            (HEAD + rb"\pard A.\par \pard\intbl B.\cell }", HEAD + rb"\pard A.\par \pard\intbl B.\cell }"),
            (HEAD + rb"\pard A.\pard B.}", HEAD + rb"\pard A.\pard B.}"),
        ]
        for answer, expected in cases:
            with self.subTest(answer=answer):
                self.assertEqual(without_paragraph_mark(answer), expected)


class PastedAnswer(unittest.TestCase):
    def test_an_open_unit_keeps_its_lines(self):
        # Whether text follows the unit or the unit ends the paragraph (its
        # closing mark hidden then), Writer gets the source line, "<}0{>",
        # the target's line and "<0}" with the rest: three marks, none
        # hidden, and none closing the paragraph.
        for after in (rb"{\v1\par }{ Rest.}\par }", rb"{}" + HIDDEN + b"}"):
            with self.subTest(after=after):
                pasted = for_writer(open_unit(after))
                self.assertNotIn(rb"\v1\par", pasted)
                self.assertEqual(marks(pasted), 3, pasted)
                self.assertIn(rb"Ziel." + LINE_END, pasted)
                self.assertFalse(pasted.rstrip(b"} \r\n").endswith(rb"\par"), pasted)

    def test_a_unit_that_starts_in_the_paragraph_joins_its_text(self):
        answer = HEAD + rb"\pard {Before. }{\v0\par }\pard " + TAG + rb"\{0>}" + HIDDEN + rb"\pard {Source.}\par }"
        self.assertEqual(marks(for_writer(answer)), 0, for_writer(answer))


class UnitBox(unittest.TestCase):
    BOX = rb"\box\brdrs\brdrw15\brsp20\brdrcf16\brdrbtw\brdrs\brdrw15\brsp20\brdrcf16\shading2500\cbpat8\cfpat3 "

    def test_the_box_around_source_and_target_is_not_pasted(self):
        pasted = for_writer(open_unit(rb"}").replace(rb"\pard {Source.}", rb"\pard " + self.BOX + rb"{Source.}")
                            .replace(rb"\pard {" + CURSOR, rb"\pard " + self.BOX + rb"{" + CURSOR))
        self.assertNotIn(rb"\box", pasted)
        self.assertNotIn(rb"\brdr", pasted)
        self.assertNotIn(rb"\cbpat", pasted)
        self.assertIn(rb"\pard {Source.}", pasted)
        self.assertIn(rb"\pard {" + CURSOR + rb"Ziel.", pasted)

    def test_other_borders_and_shading_stay(self):
        # A paragraph's own rule, a table cell's border, a framed word and
        # plain shading are the document's, not the open unit's box.
        cases = [
            (rb"\pard\brdrt\brdrs\brdrw10 Ruled.\par }", rb"\brdrt\brdrs\brdrw10 "),
            (rb"\trowd\clbrdrt\brdrs\brdrw10\clcbpat8\cellx2000\pard\intbl Cell.\cell\row }",
             rb"\clbrdrt\brdrs\brdrw10\clcbpat8"),
            (rb"\pard {\chbrdr\brdrs\chcbpat8 Framed.}\par }", rb"\chbrdr\brdrs\chcbpat8 "),
            (rb"\pard\shading2500\cbpat8 Shaded.\par }", rb"\shading2500\cbpat8 "),
        ]
        for body, kept in cases:
            with self.subTest(body=body):
                self.assertIn(kept, for_writer(HEAD + body))


if __name__ == "__main__":
    unittest.main()
