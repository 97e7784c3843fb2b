#!/usr/bin/env python3
"""The spelling stand-in's object model and serving, over a fake office:
what the server answers on the wire does not need LibreOffice."""

import importlib.machinery
import os
import sys
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
# Loading the script must leave no byte code beside it in the source tree.
sys.dont_write_bytecode = True
loader = importlib.machinery.SourceFileLoader("wordspell", os.path.join(HERE, "..", "quelix-wordspell"))
ws = types.ModuleType("wordspell")
ws.__file__ = loader.path
loader.exec_module(ws)
qa = ws.qa


class FakeOffice:
    """Knows "color" and "receive"; suggests "color" for "colour"."""

    def __init__(self):
        self.documents, self.dictionaries = [], []

    def open_document(self):
        self.documents.append(object())
        return self.documents[-1]

    def close_document(self, component):
        self.documents.remove(component)

    def locale(self, component=None):
        return "en-US"

    def is_valid(self, word, locale):
        return word in ("color", "receive")

    def alternatives(self, word, locale):
        return {"colour": ["color", "colon"]}.get(word, [])

    def new_dictionary(self, name, words):
        self.dictionaries.append(list(words))
        return self.dictionaries[-1]

    def remove_dictionary(self, dictionary):
        self.dictionaries.remove(dictionary)

    def dictionary_words(self, dictionary):
        return dictionary

    def in_dictionaries(self, word, locale):
        return any(word in d for d in self.dictionaries)


def text(v):
    return {"t": qa.VT_BSTR, "v": v}


MISSING = {"t": qa.VT_ERROR, "v": qa.DISP_E_PARAMNOTFOUND}


class Served(unittest.TestCase):
    def setUp(self):
        self.office = FakeOffice()
        self.server = ws.Server(self.office, None)
        self.link = ws.Connection(None)
        self.server.connections.append(self.link)
        answer = self.ask({"op": "create", "clsid": "{x}"})
        self.assertEqual(answer["hr"], 0)
        self.app = answer["object"]

    def ask(self, fields):
        return self.server.answer(self.link, fields)

    def call(self, obj, name, *args, kind=qa.DISPATCH_METHOD):
        ids = self.ask({"op": "getids", "object": obj, "names": [name]})
        return self.ask({"op": "invoke", "object": obj, "id": ids["ids"][0], "kind": kind, "args": list(args)})

    def get(self, obj, name):
        return self.call(obj, name, kind=qa.DISPATCH_PROPERTYGET)

    def test_factory_is_single_use(self):
        self.assertEqual(self.ask({"op": "create", "clsid": "{x}"})["hr"], ws.CO_E_SERVER_EXEC_FAILURE)

    def test_faults_answer_their_codes(self):
        cases = [
            ("unknown name", {"op": "getids", "object": self.app, "names": ["Spell"]}, qa.DISP_E_UNKNOWNNAME),
            ("unknown id", {"op": "invoke", "object": self.app, "id": 99, "kind": 1, "args": []}, 0x80020003),
            ("too many", {"op": "invoke", "object": self.app, "id": 2, "kind": 1, "args": [text("a")] * 14},
             ws.DISP_E_BADPARAMCOUNT),
            ("too few", {"op": "invoke", "object": self.app, "id": 2, "kind": 1, "args": []},
             ws.DISP_E_BADPARAMCOUNT),
            ("word missing", {"op": "invoke", "object": self.app, "id": 2, "kind": 1, "args": [MISSING]},
             ws.DISP_E_PARAMNOTOPTIONAL),
            ("word no text", {"op": "invoke", "object": self.app, "id": 2, "kind": 1, "args": [{"t": 3, "v": 1}]},
             ws.DISP_E_TYPEMISMATCH),
            ("put on a method", {"op": "invoke", "object": self.app, "id": 2, "kind": 4, "args": [text("a")]},
             0x80020003),
            ("object not held", {"op": "invoke", "object": 42, "id": 2, "kind": 1, "args": []},
             qa.RPC_E_DISCONNECTED),
            ("custom interface", {"op": "call", "object": self.app, "iid": "{x}", "slot": 3, "args": []},
             ws.E_NOINTERFACE),
            ("bad arguments", {"op": "invoke", "object": self.app, "id": 2, "kind": 1, "args": [7]},
             ws.E_INVALIDARG),
        ]
        for what, fields, hresult in cases:
            with self.subTest(what):
                self.assertEqual(self.ask(fields)["hr"], hresult)

    def test_checks_and_suggests_with_optional_arguments_left_out(self):
        self.assertTrue(self.call(self.app, "CheckSpelling", text("color"), *[MISSING] * 12)["result"]["v"])
        self.assertFalse(self.call(self.app, "checkspelling", text("colour"))["result"]["v"])
        found = self.call(self.app, "GetSpellingSuggestions", text("colour"), *[MISSING] * 13)["result"]["v"]
        self.assertEqual(self.get(found, "Count")["result"]["v"], 2)
        first = self.call(found, "Item", {"t": 3, "v": 1})["result"]["v"]
        self.assertEqual(self.get(first, "Name")["result"]["v"], "color")
        raised = self.call(found, "Item", {"t": 3, "v": 3})
        self.assertEqual(raised["hr"], qa.DISP_E_EXCEPTION)
        self.assertEqual(raised["exception"]["code"], ws.ERR_BAD_INDEX)

    def test_options_switch_uppercase_and_digits(self):
        options = self.get(self.app, "Options")["result"]["v"]
        for word, ignore_upper, ignore_digits, right in [
            ("COLOUR", True, True, True), ("COLOUR", False, True, False),
            ("col0ur", True, True, True), ("col0ur", True, False, False),
        ]:
            with self.subTest(word=word, upper=ignore_upper, digits=ignore_digits):
                self.call(options, "IgnoreUppercase", {"t": qa.VT_BOOL, "v": ignore_upper}, kind=4)
                self.call(options, "IgnoreMixedDigits", {"t": qa.VT_BOOL, "v": ignore_digits}, kind=4)
                self.assertEqual(self.call(self.app, "CheckSpelling", text(word))["result"]["v"], right)

    def test_custom_dictionaries_are_rebuilt_and_suggested_from(self):
        with tempfile.TemporaryDirectory() as folder:
            files = {"a.dic": "Quelixword\r\n".encode("utf-16"), "b.dic": "Lumivar\n".encode("cp1252")}
            for name, data in files.items():
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(data)
            dictionaries = self.get(self.app, "CustomDictionaries")["result"]["v"]
            for name in files:
                added = self.call(dictionaries, "Add", text(os.path.join(folder, name)))["result"]
                self.assertEqual(self.call(dictionaries, "ActiveCustomDictionary", added, kind=4)["hr"], 0)
            self.assertEqual(self.get(dictionaries, "Count")["result"]["v"], 2)
            self.assertTrue(self.call(self.app, "CheckSpelling", text("Quelixword"))["result"]["v"])
            active = self.get(dictionaries, "ActiveCustomDictionary")["result"]["v"]
            self.assertEqual(self.get(active, "Name")["result"]["v"], "b.dic")
            # One edit away from a custom word: suggested unless main only.
            found = self.call(self.app, "GetSpellingSuggestions", text("Lumivat"))["result"]["v"]
            self.assertEqual(self.get(found, "Count")["result"]["v"], 1)
            self.call(dictionaries, "ClearAll")
            self.assertEqual(self.office.dictionaries, [])
            self.assertFalse(self.call(self.app, "CheckSpelling", text("Quelixword"))["result"]["v"])
            missing = self.call(dictionaries, "Add", text(os.path.join(folder, "none.dic")))
            self.assertEqual(missing["hr"], 0)

    def test_ends_on_final_release_or_quit(self):
        documents = self.get(self.app, "Documents")["result"]["v"]
        document = self.call(documents, "Add", MISSING, MISSING)["result"]["v"]
        self.assertEqual(len(self.office.documents), 1)
        self.call(document, "Close", {"t": qa.VT_BOOL, "v": False}, MISSING, MISSING)
        self.assertEqual(self.office.documents, [])
        for number in (document, documents):
            self.ask({"op": "release", "object": number})
        self.assertFalse(self.server.finished())
        self.assertEqual(self.ask({"op": "release", "object": self.app}), {"hr": 0, "refs": 0})
        self.assertTrue(self.server.finished())
        self.assertEqual(self.ask({"op": "release", "object": self.app})["hr"], qa.RPC_E_DISCONNECTED)

    def test_quit_ends_while_referenced(self):
        self.call(self.app, "Quit", {"t": qa.VT_BOOL, "v": False}, MISSING, MISSING)
        self.assertTrue(self.server.finished())


class WordLists(unittest.TestCase):
    def test_encodings_and_edit_distance(self):
        with tempfile.TemporaryDirectory() as folder:
            for data, words in [(b"\xff\xfe" + "éte\r\nzwei".encode("utf-16-le"), ["éte", "zwei"]),
                                ("éte\n\n  x  \n".encode("utf-8"), ["éte", "x"]),
                                (b"\xe9te\n", ["éte"])]:
                path = os.path.join(folder, "w.dic")
                with open(path, "wb") as f:
                    f.write(data)
                self.assertEqual(ws.read_word_list(path), words)
            self.assertEqual(ws.read_word_list(os.path.join(folder, "none")), [])
        for a, b, close in [("receive", "recieve", False), ("color", "colour", True), ("ab", "b", True),
                            ("abc", "abd", True), ("", "ab", False)]:
            self.assertEqual(ws.near(a, b), close, (a, b))


if __name__ == "__main__":
    unittest.main()
