#!/usr/bin/env python3
"""The German dialog-language module against the program's own resources.

Every text id of the program's string tables, every dialog with every
control, every menu item and every language of the language table must have
its German form, so that no window
is left half English. A German text keeps the English one's format
directives and escapes in order (a text formatted with the wrong arguments
crashes or shows garbage), and the access keys of one dialog or one menu
level are unique, so that every control stays reachable by keyboard.

Usage: german_complete.py <source root>
"""
import glob
import os
import re
import sys
import unittest

QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')
# printf directives (with the %% escape) and the line and tab escapes.
DIRECTIVE = re.compile(r"%%|%[-+ #0]*\d*(?:\.\d+)?(?:l|h|ll)?[diouxXsScfeEgG]|\\[nt]")
ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..", "..")
# The program's own scripts and tables whose texts a user sees.
ENGLISH = [
    "Dialogs/*.rc", "Dialogs/*.str", "GUI/Frame/*.str", "GUI/Panes/*.rc", "GUI/Shell/*.str",
    "TranslationMemory/*.str", "Foundation/Interface/*.str", "Platform/Win32/*.str",
]
GERMAN = ["GUI/Shell/lng/deu/*.rc", "GUI/Shell/lng/deu/*.str"]


def files(patterns):
    return sorted(f for p in patterns for f in glob.glob(os.path.join(ROOT, p)))


def open_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines()


def strings(paths):
    """id -> text of every string table among the paths."""
    out = {}
    for path in paths:
        if not path.endswith(".str"):
            continue
        last = None
        for line in open_lines(path):
            m = re.match(r"^(\d+)\s", line)
            if m:
                last = int(m.group(1))
                out[last] = "".join(QUOTED.findall(line))
            elif line.startswith((" ", "\t")) and last is not None and QUOTED.search(line):
                out[last] += "".join(QUOTED.findall(line))
    return out


def resources(paths):
    """Dialogs as name -> (caption, [(class, id, text)]) and menus as
    name -> [(level path, id, text)] of every resource script among the paths."""
    dialogs, menus = {}, {}
    for path in paths:
        if not path.endswith(".rc"):
            continue
        kind = name = None
        stack = []
        for line in open_lines(path):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            head = words[0].upper()
            if head == "DIALOG":
                kind, name = "dialog", words[1].upper()
                dialogs[name] = ["", []]
            elif head == "MENU":
                kind, name, stack = "menu", words[1].upper(), []
                menus[name] = []
            elif head == "ACCELERATORS":
                kind = "accelerators"
            elif kind == "dialog" and head == "CAPTION":
                dialogs[name][0] = QUOTED.search(line).group(1)
            elif kind == "dialog" and head == "CONTROL":
                text = QUOTED.search(line).group(1)
                dialogs[name][1].append((words[1].upper(), int(words[2]), text))
            elif kind == "menu" and head == "POPUP":
                text = QUOTED.search(line).group(1)
                menus[name].append((tuple(stack), "popup", text))
                stack.append(len(menus[name]))
            elif kind == "menu" and head == "ITEM":
                text = QUOTED.search(line).group(1)
                menus[name].append((tuple(stack), int(words[1]), text))
            elif head == "END":
                if kind == "menu" and stack:
                    stack.pop()
                else:
                    kind = None
    return dialogs, menus


def directives(text):
    return DIRECTIVE.findall(text)


def access_key(text):
    text = text.replace("&&", "")
    i = text.find("&")
    return text[i + 1].lower() if 0 <= i < len(text) - 1 else None


def duplicate_keys(texts):
    seen, dups = set(), set()
    for t in texts:
        k = access_key(t)
        if k is not None:
            (dups if k in seen else seen).add(k)
    return dups


def language_table():
    """The language table's primary languages as number -> English name, and
    its variants as sub-language -> (primary language, English name)."""
    with open(os.path.join(ROOT, "Platform/Basis/Locale/Language.cpp"), encoding="utf-8") as f:
        text = f.read()
    primaries = {int(n): name for n, name in re.findall(r'\{(\d+), "[a-z]{2}", "([^"]*)"', text)}
    variants = {int(n): (int(p), name) for n, p, name in
                re.findall(r'^  \{(\d+), (\d+), 0x[0-9A-F]+, "[^"]*", "[^"]*", u"([^"]*)"\}', text, re.M)}
    return primaries, variants


# The shown names' texts (Platform/Basis/Locale/LanguageNames.h).
PRIMARY_NAMES, VARIANT_NAMES = 63000, 63100


class GermanModule(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.en_strings = strings(files(ENGLISH))
        cls.de_strings = strings(files(GERMAN))
        cls.en_dialogs, cls.en_menus = resources(files(ENGLISH))
        cls.de_dialogs, cls.de_menus = resources(files(GERMAN))

    def test_sources_found(self):
        # A moved folder must not make every check below pass on nothing.
        for table, least in ((self.en_strings, 250), (self.en_dialogs, 40), (self.en_menus, 3)):
            self.assertGreaterEqual(len(table), least)

    def test_every_text_has_german_with_the_same_directives(self):
        for n, english in sorted(self.en_strings.items()):
            with self.subTest(id=n):
                self.assertTrue(n in self.de_strings, english)
                self.assertEqual(directives(english), directives(self.de_strings[n]), self.de_strings[n])

    def test_every_dialog_has_german_controls(self):
        for name, (caption, controls) in sorted(self.en_dialogs.items()):
            with self.subTest(dialog=name):
                self.assertTrue(name in self.de_dialogs, name)
                de_caption, de_controls = self.de_dialogs[name]
                self.assertEqual(bool(caption), bool(de_caption))
                # The same controls in the same order: ids, classes and
                # whether they carry a text.
                self.assertEqual([(c, i, bool(t)) for c, i, t in controls],
                                 [(c, i, bool(t)) for c, i, t in de_controls])
                self.assertFalse(duplicate_keys(t for c, i, t in de_controls if c != "LISTBOX"), de_controls)

    def test_every_menu_has_german_items(self):
        for name, items in sorted(self.en_menus.items()):
            with self.subTest(menu=name):
                self.assertTrue(name in self.de_menus, name)
                de_items = self.de_menus[name]
                self.assertEqual([(s, i) for s, i, t in items], [(s, i) for s, i, t in de_items])
                for level in {s for s, i, t in de_items}:
                    self.assertFalse(duplicate_keys(t for s, i, t in de_items if s == level), level)

    def test_every_language_has_a_german_name(self):
        # The program's names are its language table's; the module names
        # every language and variant, and as in English no name in a list
        # begins another (lists find their entries by prefix).
        primaries, variants = language_table()
        self.assertGreaterEqual((len(primaries), len(variants)), (50, 80))
        for n in primaries:
            self.assertTrue(PRIMARY_NAMES + n in self.de_strings, primaries[n])
        for n in variants:
            self.assertTrue(VARIANT_NAMES + n in self.de_strings, variants[n][1])
        self.assertEqual(set(), set(self.de_strings) & set(range(PRIMARY_NAMES, VARIANT_NAMES + 100))
                         - {PRIMARY_NAMES + n for n in primaries} - {VARIANT_NAMES + n for n in variants})
        shown = [self.de_strings[VARIANT_NAMES + n].lower() for n in variants]
        shown += [self.de_strings[PRIMARY_NAMES + n].lower() for n in primaries
                  if n not in {p for p, _ in variants.values()}]
        self.assertEqual([], [(a, b) for a in shown for b in shown if a != b and b.startswith(a)])

    def test_texts_are_translated(self):
        # Short or technical texts may read the same in both languages;
        # a sentence or a caption left in English is a missed translation.
        same = [n for n, t in self.en_strings.items()
                if len(t) > 12 and " " in t and "|" not in t and "MORVEX" not in t and self.de_strings.get(n) == t]
        same += [name for name, (caption, _) in self.en_dialogs.items()
                 if len(caption) > 8 and self.de_dialogs.get(name, ("",))[0] == caption]
        self.assertEqual([], same)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
