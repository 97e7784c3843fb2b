#!/usr/bin/env python3
"""The help pages against the dialogs they explain.

Every help page <id>.html of the English and the German help folder has a
<dt> entry for each labelled control of its dialog, named by the label as
that language's template shows it, so that a control added to a dialog, or
a label renamed, leaves no page behind.

Labelled controls:
  - check boxes, radio buttons, group boxes and push buttons with a text,
    except the dialog's closing buttons (Cancel 2, Help 9 and 1005, and
    button 1 where it reads "OK" or "Close": the pages need not explain
    them); a start button 1 with its own text ("Save", "Analyse") counts;
  - static texts that label a field: those with an access key, and those
    followed in the template by an input (edit, list, combo box, trackbar)
    or by an empty static text that shows a value.
Names are compared without the access-key marker "&", with white space
collapsed and without a trailing colon or "..." ("Style Sheet..." is entered
as "Style Sheet").

Left out, because no label can name them reliably:
  - static texts followed by another static text with a text (column and row
    titles such as "Segments" or "Match Types"), explanations and headings;
    the pages describe those tables in their entries for the lists and counts;
  - controls without a text of their own (lists, edits, the browse buttons
    "..." and arrows "->"), which the entries of their labels cover;
  - the tool dialogs' status group box 1181, whose title is replaced by the
    running count of processed files;
  - the sheets' own OK, Cancel and Help, which are no template's controls.

Usage: help_controls.py <source root>
"""
import html.parser
import os
import re
import subprocess
import sys
import unittest

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..")
QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')
FOLDERS = {"en": ("GUI/App/help/Quelix.hlp", "Dialogs"), "de": ("GUI/Shell/lng/QuelixDEU.hlp", "GUI/Shell/lng/deu")}
# The template(s) each help context id explains: a dialog, a property page,
# or for the TM options sheet all five of its pages.
TEMPLATES = {
    134: ["134"], 137: ["137"], 138: ["138"], 139: ["139"], 140: ["140"], 141: ["141"], 143: ["143"],
    146: ["146"], 147: ["147"], 149: ["149"], 161: ["161"], 174: ["174"],
    2049: ["CreateTM"], 2055: ["TMImport"], 2056: ["TMExport"], 2057: ["Maintenance"],
    2065: ["ProjectSettings"], 2066: ["Filter"], 2067: ["TargetLanguage"], 2070: ["Userid"],
    2129: ["154", "156", "157", "159", "173"], 2130: ["TermOptions"], 2131: ["TextColors"],
    2145: ["Translate"], 2146: ["Analyze"], 2147: ["Cleanup"], 2148: ["TrademarkChecker"], 2149: ["Concordance"],
    2150: ["ConcordanceOptions"], 3012: ["EditTU"], 3014: ["GlobalChanges"],
    7002: ["FontTable"], 7003: ["StyleSheet"], 7004: ["TMUsers"], 32772: ["TMProperties"],
}
# The file dialogs' topics (the key a caller opens the dialog under): their
# pages explain the file dialog's own fields, named as the window layer's
# table of that language (Win32Strings.str) names them.
FILE_DIALOGS = {4003, 4004, 4032, 4037, 4042, 4095, 4111, 4112, 4172, 4200, 7001}
FILE_DIALOG_LABELS = (6210, 6211, 6212)
# The context menu commands whose F1 shows help on the item: their pages
# explain a command, not a dialog's controls.
MENU_COMMANDS = {3008, 3009, 3010, 3011, 3013, 40032}
WIN32_STRINGS = {"en": "Platform/Win32/Win32Strings.str", "de": "GUI/Shell/lng/deu/Win32Strings.str"}
FIELDS = {"EDIT", "LISTBOX", "COMBOBOX", "MSCTLS_TRACKBAR32"}
CLOSING_IDS = {2, 9, 1005}
STATUS_GROUP = 1181


def dialogs(text):
    """name -> [(class, id, text)] of every dialog of a resource script."""
    out, name = {}, None
    for line in text.splitlines():
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if words[0].upper() == "DIALOG":
            name = words[1]
            out[name] = []
        elif words[0].upper() == "END":
            name = None
        elif name is not None and words[0].upper() == "CONTROL":
            out[name].append((words[1].upper(), int(words[2]), QUOTED.search(line).group(1)))
    return out


def name(label):
    """A label as a page names it: no "&" marker, one blank between words,
    no trailing colon or ellipsis."""
    label = " ".join(label.replace("&&", "\0").replace("&", "").replace("\0", "&").split())
    label = label.rstrip(" :")
    if label.endswith("..."):
        label = label.rstrip(".").rstrip()
    return label


def labelled(english, translated):
    """The names of the labelled controls of a template; the choice is made on
    the English controls (the translated template has the same controls in
    the same order) and the names are taken from the translated one."""
    out = []
    for i, (cls, ident, text) in enumerate(english):
        label = name(translated[i][2])
        if not re.search(r"\w", label) or ident == STATUS_GROUP:
            continue
        if cls == "BUTTON":
            if ident in CLOSING_IDS or (ident == 1 and name(text) in ("OK", "Close")):
                continue
        elif cls == "STATIC":
            after = english[i + 1] if i + 1 < len(english) else None
            shows_value = after is not None and after[0] == "STATIC" and after[1] != -1 and not after[2]
            if "&" not in text.replace("&&", "") and not (after and after[0] in FIELDS) and not shows_value:
                continue
        else:
            continue
        out.append(label)
    return out


class Entries(html.parser.HTMLParser):
    """The names of a page's <dt> entries."""

    def __init__(self):
        super().__init__()
        self.names, self.inside = set(), None

    def handle_starttag(self, tag, attrs):
        if tag == "dt":
            self.inside = ""

    def handle_endtag(self, tag):
        if tag == "dt" and self.inside is not None:
            self.names.add(name(self.inside))
            self.inside = None

    def handle_data(self, data):
        if self.inside is not None:
            self.inside += data


def entries(page):
    parser = Entries()
    parser.feed(page)
    return parser.names


def missing(template_controls, translated_controls, page):
    return [n for n in labelled(template_controls, translated_controls) if n not in entries(page)]


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def scripts(folder):
    out = {}
    for f in sorted(os.listdir(os.path.join(ROOT, folder))):
        if f.endswith(".rc"):
            out.update(dialogs(read(os.path.join(ROOT, folder, f))))
    return out


FIXTURE = """
DIALOG Sample 0 0 100 100
  CAPTION "Sample"
  CONTROL STATIC -1 "&Name:" 0x50000000 7 7 50 8
  CONTROL EDIT 1000 "" 0x50810080 7 17 50 12
  CONTROL STATIC -1 "Segments" 0x50000000 7 30 50 8
  CONTROL STATIC -1 "Total" 0x50000000 7 40 50 8
  CONTROL STATIC 1167 "" 0x50000002 60 40 50 8
  CONTROL STATIC -1 "Please choose one." 0x50000000 7 50 50 8
  CONTROL BUTTON -1 "Mode" 0x50000007 7 60 90 30
  CONTROL BUTTON 1072 "&Small" 0x50030009 13 70 40 10
  CONTROL BUTTON 1181 "0 Files Processed" 0x50000007 7 90 90 30
  CONTROL STATIC -1 "Size" 0x50000000 7 100 40 8
  CONTROL msctls_trackbar32 1040 "" 0x50010000 42 100 50 14
  CONTROL BUTTON 1085 "..." 0x50010000 80 17 16 14
  CONTROL BUTTON 2003 "&Style Sheet..." 0x50010000 7 120 50 14
  CONTROL BUTTON 1 "OK" 0x50010001 60 7 30 14
  CONTROL BUTTON 1 "Sa&ve" 0x50010001 60 7 30 14
  CONTROL BUTTON 2 "Cancel" 0x50010000 60 24 30 14
  CONTROL BUTTON 1005 "&Help" 0x50010000 60 41 30 14
END
"""
FIXTURE_NAMES = ["Name", "Total", "Mode", "Small", "Size", "Style Sheet", "Save"]


class Rule(unittest.TestCase):
    def test_which_controls_need_an_entry(self):
        controls = dialogs(FIXTURE)["Sample"]
        self.assertEqual(FIXTURE_NAMES, labelled(controls, controls))

    def test_names_as_pages_write_them(self):
        for label, expected in (("Creation &Date", "Creation Date"), ("&User List....", "User List"),
                                ("%  or higher &Match Value ", "% or higher Match Value"),
                                ("Growth since last Reorg.:", "Growth since last Reorg."),
                                ("<< &Copy", "<< Copy"), ("Drag && Drop", "Drag & Drop")):
            with self.subTest(label=label):
                self.assertEqual(expected, name(label))

    def test_a_page_is_checked_by_its_entries_only(self):
        controls = dialogs(FIXTURE)["Sample"]
        full = "".join(f"<dt>{n}</dt><dd>x</dd>" for n in FIXTURE_NAMES).replace("Style Sheet", "Style Sheet...")
        for page, expected in ((f"<dl>{full}</dl>", []),
                               # A name in the text is no entry.
                               (f"<p>Total</p><dl>{full.replace('<dt>Total</dt>', '')}</dl>", ["Total"]),
                               ("<dl><dt>Name:</dt></dl>", FIXTURE_NAMES[1:])):
            with self.subTest(page=page[:40]):
                self.assertEqual(expected, missing(controls, controls, page))


class Pages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.english = scripts(FOLDERS["en"][1])

    def test_every_help_id_has_its_templates(self):
        # A new dialog with help needs its row above; a template renamed
        # must not leave a page unchecked.
        ids = subprocess.run(["sh", os.path.join(ROOT, "scripts/help-context-ids.sh"), ROOT], check=True,
                             capture_output=True, text=True).stdout.split()
        self.assertEqual(sorted(int(i) for i in ids), sorted(set(TEMPLATES) | FILE_DIALOGS | MENU_COMMANDS))
        for language, (_, folder) in FOLDERS.items():
            known = scripts(folder)
            for templates in TEMPLATES.values():
                for t in templates:
                    self.assertIn(t, known, f"{language}: template {t}")

    def test_every_labelled_control_has_an_entry(self):
        for language, (help_folder, folder) in FOLDERS.items():
            translated = scripts(folder)
            for ident, templates in sorted(TEMPLATES.items()):
                with self.subTest(language=language, page=ident):
                    page = read(os.path.join(ROOT, help_folder, f"{ident}.html"))
                    self.assertEqual([], [n for t in templates
                                          for n in missing(self.english[t], translated[t], page)])

    def test_every_file_dialog_page_names_the_dialogs_fields(self):
        for language, (help_folder, _) in FOLDERS.items():
            table = dict(re.findall(r'^(\d+) "((?:[^"\\]|\\.)*)"', read(os.path.join(ROOT, WIN32_STRINGS[language])),
                                    re.M))
            labels = [name(table[str(i)]) for i in FILE_DIALOG_LABELS]
            for ident in sorted(FILE_DIALOGS):
                with self.subTest(language=language, page=ident):
                    names = entries(read(os.path.join(ROOT, help_folder, f"{ident}.html")))
                    self.assertEqual([], [n for n in labels if n not in names])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
