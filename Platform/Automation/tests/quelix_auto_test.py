"""The Python automation client against qlx-auto-probe.

Run by CTest with QLX_AUTO_PROBE naming the server program and the client's
folder and this one on PYTHONPATH; every test has a link folder and
registry of its own.
"""

import os
import shutil
import socket
import subprocess
import sys
import unittest

import quelix_auto
from auto_test_support import PrivateFoldersTest, check_killed_client_frees_server, ended, wait_ended
from quelix_auto import AutomationError, ByRef, Missing

PROBE = os.environ["QLX_AUTO_PROBE"]
CLIENT = os.path.join(os.path.dirname(quelix_auto.__file__), "quelix_auto.py")
ACTIVE_SOCKET = "auto/active/{5a1c0b7e-3d21-4c8f-9e11-6b7a2041c358}"


class ClientTest(PrivateFoldersTest):
    def setUp(self):
        super().setUp()
        subprocess.run([PROBE, "/Register"], check=True)

    def test_two_creates_start_two_processes_each_ending_on_its_final_release(self):
        a = quelix_auto.Dispatch("Quelix.AutoProbe")
        b = quelix_auto.Dispatch("quelix.autoprobe")
        pid_a, pid_b = a.Pid, b.Pid
        self.assertNotEqual(pid_a, pid_b)
        del a
        self.assertTrue(wait_ended(pid_a))
        self.assertEqual(b.Add(2, 3), 5)
        self.assertFalse(ended(pid_b))
        b.release()
        self.assertTrue(wait_ended(pid_b))

    def test_members_values_and_errors(self):
        probe = quelix_auto.Dispatch("Quelix.AutoProbe")
        self.assertEqual(probe.Name, "probe")
        probe.Name = "Zoë 😀"
        self.assertEqual(probe.name, "Zoë 😀")
        self.assertEqual(probe.Add(5), 105)
        self.assertEqual(probe.Add(5, Missing), 105)
        self.assertEqual(probe.Add("7", 1), 8)
        number = ByRef(21)
        probe.Twice(number)
        self.assertEqual(number.value, 42)
        child = probe.Child
        self.assertEqual(probe.NameOf(child), "child")
        self.assertEqual(probe.CallSlot("ITermServer", 3, bytes(range(256)) * 256), bytes(range(256)) * 256)

        with self.assertRaises(AutomationError) as raised:
            probe.Fail("it broke")
        self.assertEqual((raised.exception.code, raised.exception.description, raised.exception.help_context),
                         (1234, "it broke", 42))
        self.assertEqual(raised.exception.hresult, 0x80020009)
        # A member the object lacks: by name, as a script uses it, "member
        # not found"; the id look-up alone, "unknown name".
        def put():
            probe.NoSuch = 1

        for call, hresult in ((lambda: probe.Add("x"), 0x80020005), (lambda: probe.Add(), 0x8002000E),
                              (lambda: probe.NoSuch(), 0x80020003), (lambda: probe.NoSuch, 0x80020003),
                              (put, 0x80020003), (lambda: probe._member("NoSuch"), 0x80020006)):
            with self.assertRaises(AutomationError) as raised:
                call()
            self.assertEqual(raised.exception.code, hresult)

    def test_disconnected_object_answers_disconnected(self):
        probe = quelix_auto.Dispatch("Quelix.AutoProbe")
        pid = probe.Pid
        probe.Disconnect()
        with self.assertRaises(AutomationError) as raised:
            probe.Add(1)
        self.assertEqual(raised.exception.code, 0x80010108)
        # The disconnect gave the client's references back: the program
        # ends while the script still holds its object.
        self.assertTrue(wait_ended(pid))
        probe.release()

    def test_killed_client_releases_its_references_and_the_server_ends(self):
        check_killed_client_frees_server(
            self, "import sys, quelix_auto\n"
                  "o = quelix_auto.Dispatch('Quelix.AutoProbe')\n"
                  "print(o.Pid, flush=True)\n"
                  "sys.stdin.readline()\n")

    def test_active_object_is_found_and_its_stale_endpoint_removed_after_a_kill(self):
        with self.assertRaises(AutomationError) as raised:
            quelix_auto.GetActiveObject("Quelix.AutoProbe")
        self.assertEqual(raised.exception.code, 0x800401E3)
        server = subprocess.Popen([PROBE, "/Active"], stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(server.stdout.readline().strip(), "ready")
            active = quelix_auto.GetActiveObject("Quelix.AutoProbe")
            self.assertEqual(active.Name, "active")
            active.release()
        finally:
            server.kill()
            server.wait()
            server.stdout.close()
        socket_path = os.path.join(self.root, "run", "quelix", ACTIVE_SOCKET)
        self.assertTrue(os.path.exists(socket_path))
        with self.assertRaises(AutomationError) as raised:
            quelix_auto.GetActiveObject("Quelix.AutoProbe")
        self.assertEqual(raised.exception.code, 0x800401E3)
        self.assertFalse(os.path.exists(socket_path))

    def test_one_line_form(self):
        def run(*args):
            return subprocess.run([sys.executable, CLIENT, *args], capture_output=True, text=True)

        done = run("Quelix.AutoProbe", "Add", "2", "3")
        self.assertEqual((done.returncode, done.stdout), (0, "5\n"))
        done = run("Quelix.AutoProbe", "Name")
        self.assertEqual(done.stdout, "probe\n")
        done = run("Quelix.AutoProbe", "Add", "5", "-")
        self.assertEqual(done.stdout, "105\n")
        done = run("Quelix.AutoProbe", "Fail", "no luck")
        self.assertEqual(done.returncode, 1)
        self.assertIn("error 1234: no luck", done.stderr)
        done = run("Quelix.AutoProbe", "NoSuch")
        self.assertEqual(done.returncode, 1)
        self.assertIn("error 0x80020003: NoSuch: member not found", done.stderr)
        done = run("Word.Nowhere", "CheckSpelling", "colour")
        self.assertEqual(done.returncode, 1)
        self.assertIn("class not registered", done.stderr)


class PlantedLinkFolderTest(PrivateFoldersTest):
    """Without XDG_RUNTIME_DIR the link folder is $TMPDIR/quelix-UID, which
    another local user can make first and listen in. The client, run as a
    program, must refuse such a folder as the link server does and send
    nothing to whoever listens there."""

    OTHER_UID = 65534  # nobody

    def setUp(self):
        super().setUp()
        subprocess.run([PROBE, "/Register"], check=True)
        os.environ.pop("XDG_RUNTIME_DIR")
        self.tmp = os.path.join(self.root, "tmp")
        os.mkdir(self.tmp)
        self.top = os.path.join(self.tmp, "quelix-%d" % os.geteuid())

    def plant(self, mode=0o700, owner=None, link=False, owned=("",)):
        """The planter's folders quelix-UID/auto/active with a listener at the
        probe's active-object socket; owner (a uid) for the parts named in
        owned ("" the top, "auto", "auto/active")."""
        where = os.path.join(self.root, "planted") if link else self.top
        active = os.path.join(where, "auto", "active")
        os.makedirs(active)
        for part in ("auto", "auto/active"):
            os.chmod(os.path.join(where, part), 0o700)
        os.chmod(where, mode)
        if link:
            os.symlink(where, self.top)
        if owner is not None:
            for part in owned:
                os.chown(os.path.join(where, part), owner, owner)
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(os.path.join(self.top, ACTIVE_SOCKET))
        listener.listen(4)
        listener.settimeout(0.2)
        return listener

    def run_client(self):
        env = dict(os.environ, TMPDIR=self.tmp)
        return subprocess.run([sys.executable, CLIENT, "--active", "Quelix.AutoProbe", "Name"], env=env,
                              capture_output=True, text=True, timeout=10)

    def test_planted_folders_are_refused_and_hear_nothing(self):
        root = os.geteuid() == 0
        cases = [
            ("open to others", dict(mode=0o777), "other users may open it (its mode must be 0700)"),
            ("a symbolic link", dict(link=True), "it is a symbolic link"),
            ("another user's", dict(owner=self.OTHER_UID), "it belongs to another user"),
            ("another user's auto/active", dict(owner=self.OTHER_UID, owned=("auto/active",)),
             "it belongs to another user"),
        ]
        for name, plant, why in cases:
            with self.subTest(name):
                if "owner" in plant and not root:
                    # Only root can give a folder to another user.
                    print("skipped %s: not root, no folder can be given to another uid" % name, file=sys.stderr)
                    continue
                listener = self.plant(**plant)
                try:
                    done = self.run_client()
                    self.assertEqual(done.returncode, 1, done.stderr)
                    self.assertIn("error 0x80070005: The link folder", done.stderr)
                    self.assertIn("is refused: %s." % why, done.stderr)
                    with self.assertRaises(socket.timeout, msg="the client called the planted listener"):
                        listener.accept()[0].close()
                finally:
                    listener.close()
                    for path in (self.top, os.path.join(self.root, "planted")):
                        if os.path.islink(path):
                            os.unlink(path)
                        else:
                            shutil.rmtree(path, ignore_errors=True)

    def test_a_folder_of_the_users_own_is_used(self):
        done = self.run_client()
        self.assertEqual(done.returncode, 1)
        self.assertIn("no running object of this class", done.stderr)
        self.assertEqual(os.stat(self.top).st_mode & 0o777, 0o700)


if __name__ == "__main__":
    unittest.main()
