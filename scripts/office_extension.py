#!/usr/bin/env python3
"""Adds a LibreOffice extension to a user profile through the office's own
extension manager (what Tools, Extension Manager does), in a headless
soffice started for it. Unlike unopkg it also works as root, for a
throwaway profile or root's own.

    office_extension.py OXT [PROFILE-URL]

PROFILE-URL is a user installation ("file:///tmp/profile"); without it
the user's own LibreOffice profile. Close LibreOffice first when it uses
that profile. Needs a Python with the UNO bridge (python3-uno). Exit
status 0 added, 1 refused (with the reason).
"""

import os
import signal
import socket
import subprocess
import sys
import threading
import time


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _office_environment():
    """The environment for soffice: without the folders of another Python
    (a version manager's) before the system's on PATH, where LibreOffice's
    Python, which the UNO bridge belongs to, fails to register the macros."""
    env = dict(os.environ)
    folders = env.get("PATH", "").split(os.pathsep)
    env["PATH"] = os.pathsep.join(
        f for f in folders
        if not os.path.exists(os.path.join(f, "python3"))
        or os.path.realpath(os.path.join(f, "python3")) == os.path.realpath("/usr/bin/python3"))
    return env


def _approving_environment():
    """A command environment that approves what the extension manager asks
    ("Extension Quelix is about to be installed"; a replaced version)."""
    import uno
    import unohelper
    from com.sun.star.task import XInteractionHandler
    from com.sun.star.ucb import XCommandEnvironment, XProgressHandler

    class Environment(unohelper.Base, XCommandEnvironment, XInteractionHandler, XProgressHandler):
        def getInteractionHandler(self):
            return self

        def getProgressHandler(self):
            return self

        def handle(self, request):
            approve = uno.getTypeByName("com.sun.star.task.XInteractionApprove")
            for choice in request.getContinuations():
                if choice.queryInterface(approve) is not None:
                    choice.select()
                    return

        def push(self, status):
            pass

        def update(self, status):
            pass

        def pop(self):
            pass

    return Environment()


class Office:
    """A soffice over a socket with the given user installation (None: the
    user's own), headless or with windows on the environment's display."""

    def __init__(self, profile=None, headless=True, log=None):
        import uno
        self.uno = uno
        self.port = _free_port()
        command = ["soffice", "--norestore", "--nologo", "--nodefault",
                   "--accept=socket,host=127.0.0.1,port=%d;urp;" % self.port]
        if profile:
            command.append("-env:UserInstallation=" + profile)
        if headless:
            command[1:1] = ["--headless", "--invisible"]
        self.proc = subprocess.Popen(command, stdout=log or subprocess.DEVNULL, stderr=subprocess.STDOUT,
                                     env=_office_environment(), start_new_session=True)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        end = time.monotonic() + 120
        while True:
            try:
                self.context = resolver.resolve(
                    "uno:socket,host=127.0.0.1,port=%d;urp;StarOffice.ComponentContext" % self.port)
                break
            except Exception:
                if time.monotonic() > end or self.proc.poll() is not None:
                    raise
                time.sleep(0.3)
        self.manager = self.context.ServiceManager

    def make(self, service):
        return self.manager.createInstanceWithContext(service, self.context)

    def install(self, oxt):
        """Adds the extension (replacing an older one); the name it is known
        by."""
        extensions = self.context.getValueByName("/singletons/com.sun.star.deployment.ExtensionManager")
        added = extensions.addExtension(self.uno.systemPathToFileUrl(os.path.abspath(oxt)), (), "user", None,
                                        _approving_environment())
        return added.getName() if added is not None else None

    def close(self):
        """Ends the office: asked to terminate, killed when it has not ended
        within 30 s. The request runs beside the wait, as an office with a
        modified document in a window asks whether to save it and leaves
        the call unanswered; killing the office ends that call too."""

        def terminate():
            try:
                self.make("com.sun.star.frame.Desktop").terminate()
            except Exception:
                pass

        asked = threading.Thread(target=terminate, daemon=True)
        asked.start()
        try:
            self.proc.wait(30)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
        asked.join(10)


def main(argv):
    if len(argv) not in (1, 2):
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    try:
        import uno  # noqa: F401
    except ImportError:
        print("office_extension: no Python with the UNO bridge (install python3-uno)", file=sys.stderr)
        return 1
    office = Office(argv[1] if len(argv) == 2 else None)
    try:
        name = office.install(argv[0])
    except Exception as error:
        print("office_extension: %s was refused: %s" % (argv[0], getattr(error, "Message", error)), file=sys.stderr)
        return 1
    finally:
        office.close()
    print("added %s" % name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
