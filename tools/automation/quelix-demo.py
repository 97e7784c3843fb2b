#!/usr/bin/env python3
"""Looks the lines of a text file up in a Quelix translation memory.

    python3 quelix-demo.py TM TEXTFILE [--user NAME] [--password TEXT] [--active]

Starts Quelix for this script (or, with --active, drives the Quelix that is
already running), opens the TM as the user, and looks each line of the text
file up as one segment. For a line with a match it prints the match value,
the source and target of the best hit and its dates; for a line without one
it saves the line in upper case as its translation, so that a second run
finds it. A TM that does not open, or any other refusal, ends the script
with the program's message and status 1.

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


def look_up(tm, line, out):
    """Looks one line up; prints the hit, or saves a placeholder translation."""
    tm.Search(line)
    unit = tm.TranslationUnit
    if tm.HitCount == 0:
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
            hits += look_up(tm, line, out)
        print("%d of %d lines matched" % (hits, len(lines)), file=out)
        tm.Close()
    except AutomationError as error:
        text = error.description or "error 0x%08X" % (error.code & 0xFFFFFFFF)
        print("quelix-demo: %s (code %d)" % (text, error.code), file=sys.stderr)
        return 1
    return 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("tm", help="the TM (its .tmq file, or the name without extension)")
    parser.add_argument("textfile", help="a UTF-8 text file, one segment a line")
    parser.add_argument("--user", default=os.environ.get("USER", "demo"), help="the user to open the TM as")
    parser.add_argument("--password", help="the TM's password, when it has one")
    parser.add_argument("--active", action="store_true", help="drive the Quelix that is running")
    return run(parser.parse_args(argv))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
