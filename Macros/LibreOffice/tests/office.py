"""What the Writer tests share: a LibreOffice with a throwaway profile and
the Quelix extension installed in it, the extension's macros run through
their script URLs, menu entries and shortcuts as Writer runs them, and the
real quelix program started over a TM with a fresh configuration.

The extension goes in through the office's own extension manager
(scripts/office_extension.py), so it installs as root as well, where
unopkg refuses to touch a user's profile.
"""

import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import office_extension  # noqa: E402
MACROS = os.path.join(os.path.dirname(HERE), "Scripts", "python")
SCRIPT_URL = ("vnd.sun.star.script:quelix.oxt|Scripts|python|Quelix.py$%s"
              "?language=Python&location=user:uno_packages")
PYTHON_PROVIDER = "/usr/lib/libreoffice/program/pythonscript.py"
SKIPPED = 77


def need_office():
    """Re-runs the test under the system Python when this one lacks the UNO
    bridge; exits 77 (skipped) without soffice, the bridge or LibreOffice's
    Python script provider (Debian: libreoffice-script-provider-python)."""
    try:
        import uno  # noqa: F401
    except ImportError:
        if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3") \
                and "QLX_REEXEC" not in os.environ:
            os.environ["QLX_REEXEC"] = "1"
            os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
        skip("no Python with the UNO bridge (python3-uno)")
    if shutil.which("soffice") is None:
        skip("no soffice (libreoffice-writer-nogui)")
    if not os.path.exists(PYTHON_PROVIDER):
        skip("LibreOffice runs no Python macros (libreoffice-script-provider-python)")
    sys.path[:0] = [MACROS, os.path.join(MACROS, "pythonpath"), os.path.join(ROOT, "tools", "automation")]


def skip(why):
    print("SKIPPED:", why, flush=True)
    sys.exit(SKIPPED)


def check(what, condition, detail=""):
    if not condition:
        print("FAILED:", what, detail, flush=True)
        raise SystemExit(1)
    print("ok:", what, flush=True)


def paragraphs(document):
    """Every paragraph of the body, table cells included, in reading order."""
    out = []
    walk = document.getText().createEnumeration()
    while walk.hasMoreElements():
        part = walk.nextElement()
        if part.supportsService("com.sun.star.text.TextTable"):
            for name in part.getCellNames():
                cells = part.getCellByName(name).getText().createEnumeration()
                while cells.hasMoreElements():
                    out.append(cells.nextElement())
        else:
            out.append(part)
    return out


def pack_extension(out, root=ROOT):
    """Packs the extension of the checkout ROOT into OUT."""
    subprocess.run([os.path.join(root, "scripts", "install-macros.sh"), "--pack-only", out], check=True,
                   stdout=subprocess.DEVNULL)
    return out


def prop(name, value):
    from com.sun.star.beans import PropertyValue
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


class Office(office_extension.Office):
    """soffice with a profile of its own under WORK, over a socket: headless,
    or with windows on the X display of the environment."""

    def __init__(self, work, headless=True, log=None):
        super().__init__("file://" + os.path.join(work, "profile"), headless, log)
        self.desktop = self.make("com.sun.star.frame.Desktop")

    def load(self, path, hidden=False):
        return self.desktop.loadComponentFromURL(self.uno.systemPathToFileUrl(path), "_blank", 0,
                                                 (prop("Hidden", True),) if hidden else ())

    # ---- the macros as Writer runs them

    def macro(self, name):
        """Runs the extension's macro through its script URL, on the document
        Writer shows; its return value."""
        provider = self.make("com.sun.star.script.provider.MasterScriptProviderFactory").createScriptProvider("")
        return provider.getScript(SCRIPT_URL % name).invoke((), (), ())[0]

    def menu(self):
        """The extension's menu entries of Writer: (title, URL) pairs."""
        access = self._configuration("/org.openoffice.Office.Addons/AddonUI/OfficeMenuBar")
        found = []
        for menu_name in access.getElementNames():
            entry = access.getByName(menu_name)
            if entry.getByName("Context") != "com.sun.star.text.TextDocument":
                continue
            items = entry.getByName("Submenu")
            for name in sorted(items.getElementNames()):
                item = items.getByName(name)
                found.append((item.getByName("Title"), item.getByName("URL")))
        return found

    def shortcut(self, key, modifiers):
        """The command Writer binds to a key ("O") with modifiers ("MOD1",
        "MOD2"), or None."""
        from com.sun.star.awt import KeyEvent
        event = KeyEvent()
        event.KeyCode = self.uno.getConstantByName("com.sun.star.awt.Key." + key)
        for name in modifiers:
            event.Modifiers |= self.uno.getConstantByName("com.sun.star.awt.KeyModifier." + name)
        supplier = self.make("com.sun.star.ui.ModuleUIConfigurationManagerSupplier")
        shortcuts = supplier.getUIConfigurationManager("com.sun.star.text.TextDocument").getShortCutManager()
        try:
            return shortcuts.getCommandByKeyEvent(event)
        except Exception:
            return None

    def dispatch(self, document, url, args=()):
        """Dispatches a URL to the document's frame, as a menu entry or a
        shortcut does."""
        helper = self.make("com.sun.star.frame.DispatchHelper")
        return helper.executeDispatch(document.getCurrentController().getFrame(), url, "", 0, args)

    def _configuration(self, path):
        provider = self.make("com.sun.star.configuration.ConfigurationProvider")
        return provider.createInstanceWithArguments("com.sun.star.configuration.ConfigurationAccess",
                                                    (prop("nodepath", path),))


def office_with_extension(work, headless=True, log=None, root=ROOT):
    """A fresh profile with the extension (of the checkout ROOT) installed
    by a headless office, the office restarted over it as a person would
    after installing."""
    oxt = pack_extension(os.path.join(work, "quelix.oxt"), root)
    office = Office(work, True, log)
    try:
        name = office.install(oxt)
    finally:
        office.close()
    check("the extension installs into a fresh profile", name == "quelix.oxt", name)
    return Office(work, headless, log)


class Program:
    """The real quelix over a TM named on its command line, with a fresh
    configuration under WORK that knows the user (so the TM opens without a
    question). The test process takes the same configuration (the
    automation client finds the program's classes there); the link folder
    is the caller's XDG_RUNTIME_DIR, which the office and the macros share."""

    def __init__(self, quelix, tm, work, user="ANNA", platform="offscreen"):
        self.work = work
        config = os.path.join(work, "config", "MORVEX", "Quelix")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "registry.txt"), "w") as f:
            f.write('Quelix registry 1\nkey "HKEY_CURRENT_USER" "Software" "MORVEX" "Quelix" "Options"\n'
                    'value "Userid" sz "%s"\n' % user)
        os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
        env = dict(os.environ)
        env.update(HOME=work, QT_QPA_PLATFORM=platform)
        # The X keyboard library's bounded strndup trips the strict string
        # check of a sanitizer build.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "").replace("strict_string_checks=1", "strict_string_checks=0")
        self.log = os.path.join(work, "quelix.log")
        self.proc = subprocess.Popen([quelix, tm], env=env, stdout=open(self.log, "w"), stderr=subprocess.STDOUT)

    def wait_for_tm(self, seconds=240):
        """Waits until the program serves the link and has its TM open; the
        TM's path, or None when the program died or the time ran out."""
        import quelix_auto
        end = time.monotonic() + seconds
        while time.monotonic() < end and self.proc.poll() is None:
            try:
                name = quelix_auto.GetActiveObject("Quelix.Application").TranslationMemory.Filename
                if name:
                    import quelix_link
                    if ("dde", "quelix") in quelix_link.endpoints():
                        return name
            except Exception:
                pass
            time.sleep(0.5)
        return None

    def application(self):
        import quelix_auto
        return quelix_auto.GetActiveObject("Quelix.Application")

    def quit(self, seconds=120):
        """Ends the program as File, Exit does (the TM closed properly); its
        exit status."""
        if self.proc.poll() is None:
            try:
                self.application().Quit()
            except Exception:
                pass
        try:
            return self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None
