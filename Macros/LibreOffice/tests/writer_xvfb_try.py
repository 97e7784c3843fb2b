"""A translator's first try, on a real X server: quelix running a TM, Writer
in a window with the Quelix extension installed, a sentence opened with
the Quelix shortcut (Ctrl+Alt+O pressed on the keyboard), then the same
shortcut after the TM was closed.

    writer_xvfb_try.py QUELIX QLX-TM FIXTURE.tmx WORK-FOLDER SHOTS-FOLDER

Run on an X display (writer_xvfb_try.sh starts one of its own). With
the TM open, the source paragraph stands above the target with the match
value between them, and an exact hit answers -4 while Writer has the
keyboard, -3 once Quelix's window has it; without a TM, Writer's document
is unchanged and Quelix's status line shows the refusal as an error
(message 6007, "No translation memory has been opened."). Screenshots of both go to
SHOTS-FOLDER.

Exit status 77 (skipped) without soffice, the UNO bridge, LibreOffice's
Python script provider, a LibreOffice that can open a window, xdotool or
ImageMagick.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import office
from office import check

office.need_office()
for tool in ("xdotool", "import", "convert"):
    if shutil.which(tool) is None:
        office.skip("no %s (packages xdotool and imagemagick)" % tool)
if not any(name.startswith("libvclplug_") and "svp" not in name
           for name in os.listdir("/usr/lib/libreoffice/program")):
    office.skip("this LibreOffice has no window (the -nogui variant; install libreoffice-writer)")


ERROR_RED = "srgb(127,0,0)"


def xdotool(*args):
    return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True).stdout.split()


def window(name, seconds=120):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = xdotool("search", "--onlyvisible", "--name", name)
        if found:
            return found[-1]
        time.sleep(0.5)
    return None


def shoot_to(path):
    subprocess.run(["import", "-window", "root", path], check=True)
    return path


def pixel(path, x, y):
    out = subprocess.run(["convert", path, "-format", "%%[pixel:p{%d,%d}]" % (x, y), "info:"],
                         capture_output=True, text=True)
    return out.stdout.strip()


def paragraphs(document):
    found = []
    walk = document.getText().createEnumeration()
    while walk.hasMoreElements():
        part = walk.nextElement()
        if part.supportsService("com.sun.star.text.Paragraph"):
            found.append(part)
    return found


def press_in(writer, keys):
    """Gives Writer's window the keyboard and presses the keys, as a person
    would (XTEST)."""
    xdotool("windowraise", writer)
    xdotool("windowfocus", "--sync", writer)
    time.sleep(0.5)
    xdotool("key", "--clearmodifiers", keys)


def exact_reply():
    """Open on a sentence the TM holds, asked over the link as the macros
    ask (the paragraph on the link clipboard): the reply."""
    import quelix_link as q
    q.clipboard_set({q.RTF: rb"{\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}{\stylesheet{\s0 Normal;}"
                            rb"{\*\cs10 \additive\v quelixMark;}}The printer is out of \_\{\}\_paper.\par}"})
    with q.initiate("Quelix", "203#Word9#English") as conv:
        return int(conv.request("Open#1", 60.0))


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.3)
    return condition()


def main(quelix, tm_tool, fixture, work, shots):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    os.makedirs(shots, exist_ok=True)
    runtime = tempfile.mkdtemp(prefix="qlx-try-")
    os.environ["XDG_RUNTIME_DIR"] = runtime
    tm = os.path.join(work, "tm")
    subprocess.run([tm_tool, "create", tm, "en-US", "de-DE", "--user", "anna"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([tm_tool, "import", tm, fixture, "--user", "anna"], check=True, stdout=subprocess.DEVNULL)
    document_path = os.path.join(work, "three-paragraphs.fodt")
    shutil.copy(os.path.join(office.HERE, "three-paragraphs.fodt"), document_path)

    program = office.Program(quelix, tm + ".tmq", work, platform="xcb")
    lo = None
    try:
        check("quelix runs with the TM open", program.wait_for_tm() is not None, open(program.log).read())
        main_window = window("^ MORVEX Lumivar")
        check("quelix shows its window", main_window is not None)
        time.sleep(4)  # the splash's 3 s
        # Quelix on the left, Writer on the right half, as a translator
        # would put them.
        xdotool("windowmove", main_window, "0", "0")
        xdotool("windowsize", main_window, "420", "740")

        lo = office.office_with_extension(work, headless=False,
                                          log=open(os.path.join(work, "soffice.log"), "w"))
        document = lo.load(document_path)
        writer = window("three-paragraphs")
        check("Writer shows the document in a window", writer is not None)
        xdotool("windowmove", writer, "420", "0")
        xdotool("windowsize", writer, "604", "740")
        time.sleep(3)

        # The cursor in the first sentence, the shortcut pressed.
        view = document.getCurrentController().getViewCursor()
        view.gotoRange(paragraphs(document)[0].getStart(), False)
        view.goRight(4, False)
        press_in(writer, "ctrl+alt+o")
        opened = wait_for(lambda: any(p.getString().startswith("<}") for p in paragraphs(document)), 60)
        time.sleep(2)
        shoot_to(os.path.join(shots, "writer-opened.png"))
        text = [p.getString() for p in paragraphs(document)]
        print("paragraphs:", text, flush=True)
        check("the shortcut opens the sentence as a unit", opened, text)
        check("the source paragraph stands above the target with the match value",
              text[0] == "{0>The printer is out of paper." and text[1] == "<}100{>"
              and text[2].startswith("Im Drucker ist kein Papier."), text)

        # Closed again with its shortcut; then the TM closed in Quelix.
        press_in(writer, "ctrl+alt+c")
        check("the shortcut closes the unit",
              wait_for(lambda: paragraphs(document)[0].getString().startswith("{0>The printer") and
                       "<0}" in paragraphs(document)[0].getString(), 60),
              [p.getString() for p in paragraphs(document)])

        # An exact hit answers by who has the keyboard: Writer (-4), then
        # Quelix once the translator goes to its window (-3).
        check("with Writer in front an exact hit is answered as such (-4)", exact_reply() == -4)
        xdotool("windowraise", main_window)
        xdotool("windowfocus", "--sync", main_window)
        check("with Quelix in front the exact hit says so (-3)",
              wait_for(lambda: exact_reply() == -3, 10))
        program.application().TranslationMemory.Close()
        check("quelix closes its TM",
              wait_for(lambda: program.application().TranslationMemory.SourceLanguage == 0, 60))
        # Quelix's status line, at the bottom of its window, shows a brief
        # message for 5 s: the one of the closing has gone before the try.
        # An error fills the message field in dark red.
        time.sleep(6)
        field = (100, 728)
        check("Quelix's status line is quiet before",
              pixel(shoot_to(os.path.join(work, "before-no-tm.png")), *field) != ERROR_RED)
        before = [p.getString() for p in paragraphs(document)]
        modified = document.isModified()
        view.gotoRange(paragraphs(document)[2].getStart(), False)
        view.goRight(4, False)
        press_in(writer, "ctrl+alt+o")
        no_tm_shot = os.path.join(shots, "writer-no-tm.png")
        check("Quelix's status line shows the refusal as an error (message 6007)",
              wait_for(lambda: pixel(shoot_to(no_tm_shot), *field) == ERROR_RED, 5))
        time.sleep(2)
        after = [p.getString() for p in paragraphs(document)]
        check("without a TM the shortcut changes nothing in Writer",
              after == before and document.isModified() == modified, "%s\n%s" % (before, after))
        document.close(True)
    finally:
        if lo is not None:
            lo.close()
        program.quit()
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    main(*sys.argv[1:6])
