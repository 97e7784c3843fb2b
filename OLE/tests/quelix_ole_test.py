"""The automation objects from a Python client, served by qlx-ole-server.

Run by CTest with QLX_OLE_SERVER naming the server program, QLX_TM_TOOL
qlx-tm, and the client's folder and the automation tests' on PYTHONPATH;
every test has a link folder, registry and TM of its own. The TM is made
with qlx-tm from a few English-German pairs. The program's own lifetime
and the demo script are tried against quelix itself
(GUI/App/tests/quelix_automation_test.py).
"""

import os
import subprocess
import unittest

import quelix_auto
from auto_test_support import PrivateFoldersTest, wait_ended
from quelix_auto import AutomationError, ByRef, Missing

SERVER = os.environ["QLX_OLE_SERVER"]
TM_TOOL = os.environ["QLX_TM_TOOL"]

M, G, P = quelix_auto.DISPATCH_METHOD, quelix_auto.DISPATCH_PROPERTYGET, quelix_auto.DISPATCH_PROPERTYPUT
PAIRS = [
    ("The printer is out of paper.", "Im Drucker ist kein Papier."),
    ("The printer is out of toner.", "Im Drucker ist kein Toner."),
    ("Close the window.", "Schließen Sie das Fenster."),
]

# Every member of the four objects in dispatch-id order: name, kinds, the
# parameter types ("s" text, "i" number, "r" number by reference, "v" any
# value) and the Python type of the answer (None: nothing).
APPLICATION = [
    ("PinOnTop", G | P, "", bool), ("TranslationMemory", G | P, "", object), ("EnableInteraction", G | P, "", bool),
    ("CopySource", G | P, "", bool), ("Quit", M, "", None), ("Clear", M, "", None), ("RegisterClient", M, "i", None),
    ("OpenLastTM", M, "", None), ("Build", G, "", int), ("Version", G, "", str), ("VersionEx", G, "", str),
    ("VersionStatus", G, "", bool),
]
TRANSLATION_MEMORY = [
    ("TranslationUnit", G | P, "", object), ("HitCount", G, "", int), ("Filename", G, "", str),
    ("SourceLanguage", G, "", int), ("TargetLanguage", G, "", int), ("AnalyzeFiles", M, "s", None),
    ("CleanupFiles", M, "s", None), ("Close", M, "", None), ("Concordance", M, "s", None),
    ("Open", M, "ssvv", None), ("Search", M, "s", None), ("TranslateFiles", M, "s", None),
    ("FindSegment", M, "sirr", bool), ("SourceDefaultFont", G, "", str), ("TargetDefaultFont", G, "", str),
    ("ResizeSegment", M, "sii", int), ("Reorganize", M, "", None), ("Export", M, "s", None),
    ("TrademarkCheckFiles", M, "s", None), ("Import", M, "s", None),
]
TRANSLATION_UNIT = [
    ("Term", G | P, "", object), ("Source", G, "", str), ("Target", G, "", str), ("Score", G, "", int),
    ("CreationUser", G, "", str), ("ChangeUser", G, "", str), ("TermCount", G, "", int), ("ChangeDate", G, "", str),
    ("CreationDate", G, "", str), ("UsedDate", G, "", str), ("UsageCounter", G, "", int), ("Save", M, "s", None),
    ("Next", M, "", bool), ("Previous", M, "", bool), ("Placeable", M, "i", str), ("RichTarget", G, "", str),
    ("MachineTranslation", G, "", bool), ("ChangedTarget", G, "", bool), ("PlaceableCount", G, "", int),
    ("GetTextFieldValue", M, "s", str), ("GetAttributeValue", M, "ss", bool),
]
TERM = [("Source", G, "", str), ("Target", G, "", str), ("Found", G, "", str), ("Next", M, "", None),
        ("Previous", M, "", None)]

GOOD = {"s": "text", "i": 0, "r": None, "v": Missing}
BAD = {"s": b"\x00", "i": "not a number", "r": 5}


class OLETest(PrivateFoldersTest):
    PREFIX = "ole-py-"

    def setUp(self):
        super().setUp()
        subprocess.run([SERVER, "/Register"], check=True)
        self.tm = os.path.join(self.root, "demo")
        pairs = os.path.join(self.root, "pairs.tsv")
        with open(pairs, "w", encoding="utf-8") as f:
            f.writelines("%s\t%s\n" % pair for pair in PAIRS)
        for command in (["create", self.tm, "en-US", "de-DE"], ["import", self.tm, pairs]):
            subprocess.run([TM_TOOL] + command, check=True, stdout=subprocess.DEVNULL)

    def check_table(self, obj, table):
        for dispid, (name, kinds, params, answer) in enumerate(table, 1):
            with self.subTest(member=name):
                self.assertEqual(obj._member(name), (dispid, kinds))
                # Each parameter's type: a value that does not convert is
                # refused at its position before the member runs.
                for k, kind in enumerate(params):
                    if kind == "v":
                        continue
                    args = [ByRef(0) if p == "r" else GOOD[p] for p in params]
                    args[k] = BAD[kind]
                    with self.assertRaises(AutomationError) as raised:
                        obj._invoke(dispid, M | G, args)
                    self.assertEqual(raised.exception.code, 0x80020005)
                if params:
                    with self.assertRaises(AutomationError) as raised:
                        obj._invoke(dispid, M | G, [GOOD["s"]] * (len(params) + 1))
                    self.assertEqual(raised.exception.code, 0x8002000E)
                # The answer's type, for the members that answer and run
                # harmlessly here.
                if answer is not None and name not in ("GetTextFieldValue", "GetAttributeValue"):
                    args = [ByRef(0) if p == "r" else GOOD[p] for p in params]
                    value = obj._invoke(dispid, M | G if kinds & M else G, args)
                    if answer is object:
                        self.assertIsInstance(value, quelix_auto._Object)
                    else:
                        self.assertIs(type(value), answer)
        # A name the object lacks: "member not found" when a script uses it,
        # "unknown name" from the id look-up alone.
        with self.assertRaises(AutomationError) as raised:
            obj.NoSuchMember()
        self.assertEqual(raised.exception.code, 0x80020003)
        with self.assertRaises(AutomationError) as raised:
            obj._member("NoSuchMember")
        self.assertEqual(raised.exception.code, 0x80020006)
        with self.assertRaises(AutomationError) as raised:
            obj._invoke(len(table) + 1, G, [])
        self.assertEqual(raised.exception.code, 0x80020003)

    def test_dispatch_tables_of_the_four_objects(self):
        app = quelix_auto.Dispatch("Quelix.Application")
        self.check_table(app, APPLICATION)
        tm = app.TranslationMemory
        tm.Open(self.tm, "tester")
        tm.Search("The printer is out of paper.")
        self.check_table(tm, TRANSLATION_MEMORY)
        unit = tm.TranslationUnit
        self.check_table(unit, TRANSLATION_UNIT)
        self.check_table(unit.Term, TERM)

    def test_a_lookup_and_its_errors_as_the_client_sees_them(self):
        app = quelix_auto.Dispatch("Quelix.Application")
        self.assertEqual((app.Version, app.VersionEx, app.Build, app.VersionStatus), ("2.2.4.78", "2.2.4.78", 78, True))
        tm = app.TranslationMemory
        with self.assertRaises(AutomationError) as raised:
            tm.HitCount
        self.assertEqual((raised.exception.code, raised.exception.help_context, raised.exception.description),
                         (50251, 1050251, "No translation memory is open"))
        self.assertEqual(raised.exception.hresult, 0x80020009)
        with self.assertRaises(AutomationError) as raised:
            tm.Open(self.tm, "tester", 1234)
        self.assertEqual(raised.exception.code, 50250)
        tm.Open(self.tm, "tester")
        tm.Search("The printer is out of toner.")
        unit = tm.TranslationUnit
        self.assertEqual((tm.HitCount >= 1, unit.Score, unit.Target), (True, 100, "Im Drucker ist kein Toner."))
        tm.Search("a {b} c")
        unit.Save("x {y} z")
        tm.Search("a {b} c")
        self.assertEqual((unit.Score, unit.UsageCounter), (100, 0))
        start, end = ByRef(-1), ByRef(-1)
        self.assertIs(tm.FindSegment("One. Two.", 6, start, end), False)
        self.assertEqual((start.value, end.value), (-1, -1))
        app.RegisterClient(714205)
        tm8 = app.TranslationMemory
        self.assertIs(tm8.FindSegment("One here. Two there.", 12, start, end), True)
        self.assertEqual((start.value, end.value), (10, 20))

    def test_quit_from_one_client_disconnects_the_others(self):
        server = subprocess.Popen([SERVER, "/Active"], stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(server.stdout.readline().strip(), "ready")
            first = quelix_auto.GetActiveObject("Quelix.Application")
            second = quelix_auto.GetActiveObject("Quelix.Application")
            self.assertEqual(second.Build, 78)
            first.Quit()
            with self.assertRaises(AutomationError) as raised:
                second.Build
            self.assertEqual(raised.exception.code, 0x80010108)
            self.assertTrue(wait_ended(server.pid, 10), "the main window closed")
        finally:
            server.kill()
            server.wait()
            server.stdout.close()


if __name__ == "__main__":
    unittest.main()
