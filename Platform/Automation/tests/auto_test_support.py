"""Shared by the Python tests of automation clients and servers.

PrivateFoldersTest gives every test a link folder (XDG_RUNTIME_DIR) and a
configuration folder with the registry (XDG_CONFIG_HOME) of its own under
self.root, so that tests never meet the user's classes and endpoints or
each other's; ended and wait_ended watch a started program;
check_killed_client_frees_server kills a client that holds an object and
checks that the program serving it ends.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest


def ended(pid):
    """True once the process has ended (reaped here when it is ours)."""
    try:
        if os.waitpid(pid, os.WNOHANG)[0] == pid:
            return True
    except ChildProcessError:
        pass
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def wait_ended(pid, seconds=10.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if ended(pid):
            return True
        time.sleep(0.01)
    return False


def check_killed_client_frees_server(test, script, args=(), seconds=10.0):
    """Runs a client script that prints its server's process id (first word
    of its first line) and then waits; kills it with SIGKILL and checks that
    the server ends within seconds. Answers the server's process id."""
    holder = subprocess.Popen([sys.executable, "-c", script, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              text=True)
    try:
        line = holder.stdout.readline()
        test.assertTrue(line, "the client printed no process id")
        pid = int(line.split()[0])
        test.assertFalse(ended(pid), "the server ended while its client held it")
        holder.send_signal(signal.SIGKILL)
        holder.wait()
        test.assertTrue(wait_ended(pid, seconds), "the server outlived its killed client by %g s" % seconds)
        return pid
    finally:
        holder.kill()
        holder.wait()
        holder.stdin.close()
        holder.stdout.close()


class PrivateFoldersTest(unittest.TestCase):
    """A test with folders of its own; started programs inherit them."""

    PREFIX = "auto-py-"

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix=self.PREFIX)
        self.saved = {k: os.environ.get(k) for k in ("XDG_RUNTIME_DIR", "XDG_CONFIG_HOME")}
        os.mkdir(os.path.join(self.root, "run"), 0o700)
        os.environ["XDG_RUNTIME_DIR"] = os.path.join(self.root, "run")
        os.environ["XDG_CONFIG_HOME"] = os.path.join(self.root, "config")

    def tearDown(self):
        for key, value in self.saved.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value
        shutil.rmtree(self.root, ignore_errors=True)
