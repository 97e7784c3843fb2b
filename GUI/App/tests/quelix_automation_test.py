"""The automation objects of the program itself, as scripts meet them.

Each Dispatch("Quelix.Application") starts a quelix of its own with
"/Automation" (headless: QT_QPA_PLATFORM=offscreen). The tests check that it
opens no TM of the history, serves a look-up, and ends with its script:
after the script exits, after it is killed, and after Quit; that its Open
of a TM another program holds gives up after its wait (shortened through
QUELIX_LOCK_WAIT_SECONDS) naming the holder, and that mode "M" holds a TM
alone without a password; and they run the demo script on a TM made from
real pairs, as a new user would.

Run by CTest with QUELIX naming the program, QLX_TM_TOOL qlx-tm, QUELIX_DEMO
the demo script, QUELIX_PAIRS a file of English-German pairs (TSV), and the
client's folder and the automation tests' on PYTHONPATH. A started program
must end within QLX_OLE_LIFETIME_SECONDS (2 s; longer for a sanitizer build,
whose exit alone takes seconds on a loaded machine).
"""

import os
import signal
import subprocess
import sys
import time
import unittest
from unittest import mock

import quelix_auto
from auto_test_support import PrivateFoldersTest, check_killed_client_frees_server, wait_ended
from quelix_auto import AutomationError

QUELIX = os.environ["QUELIX"]
TM_TOOL = os.environ["QLX_TM_TOOL"]
DEMO = os.environ["QUELIX_DEMO"]
PAIRS = os.environ["QUELIX_PAIRS"]
LIFETIME = float(os.environ.get("QLX_OLE_LIFETIME_SECONDS", "2"))
CLSID = "{2E8F67D1-72EF-11D1-8F6F-00A0C9101CA1}"

# A script's whole use of the program: the TM the program has open before
# Open (none: error 50251), then a look-up of the first pair's source. It
# prints the program's process id, that error and the score, then waits
# for a line when asked to.
SCRIPT = """import sys, quelix_auto
app = quelix_auto.Dispatch('Quelix.Application')
tm = app.TranslationMemory
try:
    before = tm.HitCount
except quelix_auto.AutomationError as error:
    before = error.code
tm.Open(sys.argv[1], 'tester')
tm.Search(sys.argv[2])
print(quelix_auto._started[-1].pid, before, tm.TranslationUnit.Score, flush=True)
if len(sys.argv) > 3:
    sys.stdin.readline()
"""


def first_pairs(count):
    with open(PAIRS, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f][:count]


class ProgramTest(PrivateFoldersTest):
    PREFIX = "quelix-auto-"

    def setUp(self):
        super().setUp()
        self.tm = os.path.join(self.root, "coreutils")
        self.last = os.path.join(self.root, "last")
        for command in (["create", self.tm, "en-US", "de-DE"], ["import", self.tm, PAIRS],
                        ["create", self.last, "en-US", "de-DE"]):
            subprocess.run([TM_TOOL] + command, check=True, stdout=subprocess.DEVNULL)
        # The class as the program registers it at every start, a user id,
        # and a TM in the history that a client's program must not open.
        folder = os.path.join(self.root, "config", "MORVEX", "Quelix")
        os.makedirs(folder)
        with open(os.path.join(folder, "registry.txt"), "w", encoding="utf-8") as f:
            f.write('Quelix registry 1\n'
                    'key "HKEY_CLASSES_ROOT" "Quelix.Application" "CLSID"\n'
                    'value "" sz "%s"\n'
                    'key "HKEY_CLASSES_ROOT" "CLSID" "%s" "LocalServer32"\n'
                    'value "" sz "%s /Automation"\n'
                    'key "HKEY_CURRENT_USER" "Software" "MORVEX" "Quelix" "Options"\n'
                    'value "Userid" sz "TESTER"\n'
                    'key "HKEY_CURRENT_USER" "Software" "MORVEX" "Quelix" "Last Session"\n'
                    'value "TM1" sz "%s.tmq"\n' % (CLSID, CLSID, QUELIX, self.last))
        self.source, self.target = first_pairs(1)[0]

    def test_a_script_that_exits_leaves_no_program_behind(self):
        done = subprocess.run([sys.executable, "-c", SCRIPT, self.tm + ".tmq", self.source], capture_output=True,
                              text=True, timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr)
        pid, before, score = done.stdout.split()
        self.assertEqual(before, "50251", "a client's program opens no TM of the history")
        self.assertEqual(score, "100")
        self.assertTrue(wait_ended(int(pid), LIFETIME), "quelix outlived its script by %g s" % LIFETIME)

    def test_a_killed_script_leaves_no_program_behind(self):
        check_killed_client_frees_server(self, SCRIPT, (self.tm + ".tmq", self.source, "wait"), LIFETIME)

    def test_quit_ends_the_program_at_once(self):
        # The client still holds the object: Quit gives its references
        # back, so the program closes without asking anyone.
        app = quelix_auto.Dispatch("Quelix.Application")
        pid = quelix_auto._started[-1].pid
        self.assertEqual(app.Build, 78)
        app.Quit()
        self.assertTrue(wait_ended(pid, LIFETIME), "quelix still runs after Quit")
        with self.assertRaises(AutomationError) as raised:
            app.Build
        self.assertEqual(raised.exception.code, 0x80010108)

    def test_an_open_of_a_held_tm_gives_up_and_mode_m_holds_it_alone(self):
        # qlx-tm holds the TM alone (a batch lookup waiting for its queries).
        holder = subprocess.Popen([TM_TOOL, "lookup", self.tm, "--batch", "-", "--out", os.devnull, "--user", "BORIS"],
                                  stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            note = os.path.join(self.root, "coreutils.holder")
            deadline = time.monotonic() + 60
            while not os.path.exists(note) and time.monotonic() < deadline:
                time.sleep(0.2)
            self.assertTrue(os.path.exists(note), "qlx-tm did not take the TM")
            # Longer than the 5 s after which the wait used to stop for a
            # question nobody answers.
            with mock.patch.dict(os.environ, QUELIX_LOCK_WAIT_SECONDS="8"):
                app = quelix_auto.Dispatch("Quelix.Application")
            tm = app.TranslationMemory
            began = time.monotonic()

            def went_on(*_):
                raise TimeoutError("the Open's wait of 8 s went on for 90 s")

            signal.signal(signal.SIGALRM, went_on)
            signal.alarm(90)
            try:
                with self.assertRaises(AutomationError) as raised:
                    tm.Open(self.tm + ".tmq", "carl")
            finally:
                signal.alarm(0)
            self.assertLess(time.monotonic() - began, 40, "the Open's wait of 8 s went on")
            self.assertEqual(raised.exception.code, 31001)
            self.assertIn("held by BORIS at level 4 (exclusive) in qlx-tm", raised.exception.description)
        finally:
            holder.stdin.close()
            holder.wait(timeout=60)

        # Mode "M" holds the TM alone whether the password is left out or
        # empty: another program's import is refused and names the holder.
        pair = os.path.join(self.root, "pair.tsv")
        with open(pair, "w", encoding="utf-8") as f:
            f.write("A held sentence.\tEin gehaltener Satz.\n")
        for password in (quelix_auto.Missing, ""):
            with self.subTest(password=password):
                tm.Open(self.tm + ".tmq", "carl", password, "M")
                done = subprocess.run([TM_TOOL, "import", self.tm, pair, "--user", "DORA"], capture_output=True,
                                      text=True, timeout=300, env=dict(os.environ, QUELIX_LOCK_WAIT_SECONDS="2"))
                self.assertNotEqual(done.returncode, 0, "an import went into the TM opened with mode M")
                self.assertIn("held by CARL at level 4 (exclusive)", done.stderr)
                tm.Close()
        app.Quit()

    def test_the_demo_script_as_a_new_user_tries_it(self):
        def demo(*args, env=None):
            return subprocess.run([sys.executable, DEMO, *args], capture_output=True, text=True, timeout=300,
                                  env=env)

        # The help says what the script changes and what it needs first.
        done = demo("--help")
        self.assertEqual(done.returncode, 0)
        for text in ("--no-save", "upper-cased", "run quelix once", "qlx-tm import"):
            self.assertIn(text, done.stdout)
        pairs = first_pairs(3)
        lines = os.path.join(self.root, "lines.txt")
        with open(lines, "w", encoding="utf-8") as f:
            f.write("".join(source + "\n" for source, _ in pairs) + "A sentence nobody translated.\n")
        # Looked up without a change, then saved, then found.
        done = demo("--no-save", self.tm, lines)
        self.assertEqual(done.returncode, 0, done.stderr)
        for source, target in pairs:
            self.assertIn("100%%  %s" % target, done.stdout)
        self.assertIn("3 of 4 lines matched", done.stdout)
        self.assertNotIn("saved", done.stdout)
        done = demo(self.tm, lines)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("no match: saved 'A SENTENCE NOBODY TRANSLATED.'", done.stdout)
        self.assertIn("3 of 4 lines matched", done.stdout)
        done = demo(self.tm + ".tmq", lines)
        self.assertIn("4 of 4 lines matched", done.stdout)

        # Refusals come as one line that says what to do, never a trace.
        unregistered = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.root, "empty"))
        for args, env, text in (((os.path.join(self.root, "missing"), lines), None, r"^quelix-demo: .*missing\.tmq"),
                                ((self.tm, lines), unregistered, r"^quelix-demo: .*start quelix once"),
                                (("--active", self.tm, lines), None, r"^quelix-demo: no Quelix is running")):
            with self.subTest(args=args):
                done = demo(*args, env=env)
                self.assertEqual(done.returncode, 1)
                self.assertRegex(done.stderr, text)
                self.assertNotIn("Traceback", done.stderr)


if __name__ == "__main__":
    unittest.main()
