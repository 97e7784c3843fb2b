#!/usr/bin/env python3
"""Looks the lines of a text file up in a Quelix translation memory.

Starts a Quelix of its own for this script (or, with --active, drives the
Quelix that is already running, whose window then shows each hit), opens
the TM as the user, and looks each line of the text file up as one
segment. For a line with a match it prints the match value, the target
and source of the best hit and its dates. A line without one is saved in
the TM with its upper-cased text as the translation, so that a second run
finds it: try the script on a copy of a TM, or with --no-save.

Quelix registers itself for scripts whenever it starts: run quelix once
before the first try. A refusal (a TM that does not open, no Quelix to
drive) ends the script with the program's message and status 1.

Example, with a TM made from tab-separated pairs:

    qlx-tm create demo en-US de-DE
    qlx-tm import demo pairs.tsv
    python3 quelix-demo.py demo lines.txt

The script is the smallest useful automation client; read it as an example
of the objects (docs/automation.md): Dispatch("Quelix.Application") gives
the application, its TranslationMemory the TM object (Open, Search,
HitCount), whose TranslationUnit shows the current hit (Source, Target,
Score, dates) and stores a translation (Save).
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import quelix_auto  # noqa: E402
from quelix_auto import AutomationError, Missing  # noqa: E402


# What a failure of the automation layer itself means to someone trying
# the script; a refusal of Quelix's own comes with its message.
_HINTS = {
    quelix_auto.REGDB_E_CLASSNOTREG: "Quelix is not registered for scripts: start quelix once, "
                                     "it registers itself at every start",
    quelix_auto.MK_E_UNAVAILABLE: "no Quelix is running: start quelix first, or leave out --active",
    quelix_auto.CO_E_SERVER_EXEC_FAILURE: "Quelix could not be started: start quelix once by hand to see why",
    quelix_auto.RPC_E_DISCONNECTED: "Quelix ended or was closed while the script ran",
}


def explain(error):
    """One line for an AutomationError: Quelix's message and its number."""
    if error.hresult == quelix_auto.DISP_E_EXCEPTION:
        return "%s (error %d)" % (error.description or "Quelix refused", error.code)
    code = error.code & 0xFFFFFFFF
    return "%s (0x%08X)" % (_HINTS.get(code) or error.description or "automation failed", code)


def look_up(tm, line, out, save=True):
    """Looks one line up; prints the hit, or saves a placeholder translation."""
    tm.Search(line)
    unit = tm.TranslationUnit
    if tm.HitCount == 0:
        if not save:
            print("      no match", file=out)
            return False
        unit.Save(line.upper())
        print("      no match: saved %r as its translation" % line.upper(), file=out)
        return False
    print("      %3d%%  %s" % (unit.Score, unit.Target), file=out)
    print("            source:  %s" % unit.Source, file=out)
    print("            created: %s  changed: %s  used: %s (%d times)"
          % (unit.CreationDate, unit.ChangeDate or "-", unit.UsedDate or "-", unit.UsageCounter), file=out)
    return True


def run(arguments, out=sys.stdout):
    try:
        with open(arguments.textfile, encoding="utf-8") as f:
            lines = [line.strip() for line in f if line.strip()]
    except OSError as error:
        print("quelix-demo: cannot read %s: %s" % (arguments.textfile, error.strerror), file=sys.stderr)
        return 1
    try:
        app = quelix_auto.GetActiveObject("Quelix.Application") if arguments.active \
            else quelix_auto.Dispatch("Quelix.Application")
        print("Quelix %s" % app.Version, file=out)
        tm = app.TranslationMemory
        tm.Open(os.path.abspath(arguments.tm), arguments.user,
                arguments.password if arguments.password is not None else Missing, Missing)
        print("TM %s" % tm.Filename, file=out)
        hits = 0
        for number, line in enumerate(lines, 1):
            print("[%3d] %s" % (number, line), file=out)
            hits += look_up(tm, line, out, not arguments.no_save)
        # The TM stays open: a Quelix of our own ends with the script, and
        # the person's keeps it to look at.
        print("%d of %d lines matched" % (hits, len(lines)), file=out)
    except AutomationError as error:
        print("quelix-demo: %s" % explain(error), file=sys.stderr)
        return 1
    return 0


def main(argv):
    parser = argparse.ArgumentParser(prog="quelix-demo.py", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tm", help="the TM (its .tmq file, or the name without extension)")
    parser.add_argument("textfile", help="a UTF-8 text file, one segment a line")
    parser.add_argument("--user", default=os.environ.get("USER", "demo"), help="the user to open the TM as")
    parser.add_argument("--password", help="the TM's password, when it has one")
    parser.add_argument("--active", action="store_true", help="drive the Quelix that is running")
    parser.add_argument("--no-save", action="store_true", help="change nothing in the TM")
    return run(parser.parse_args(argv))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
