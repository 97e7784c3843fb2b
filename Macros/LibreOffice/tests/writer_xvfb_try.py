"""A translator's first try, on a real X server: quelix running a TM, Writer
in a window with the Quelix extension installed, a sentence opened with
the Quelix shortcut (Ctrl+Alt+O pressed on the keyboard), then the same
shortcut after the TM was closed.

    writer_xvfb_try.py QUELIX QLX-TM FIXTURE.tmx WORK-FOLDER SHOTS-FOLDER

Between the two, a sentence is opened and its target typed over, closed
with Set, Close, Open Next (Ctrl+Alt+N) and given back with one Ctrl+Z;
another sentence then opens (Ctrl+Alt+O) and takes what is typed into its
own target, and both close with their German (shots in a contact sheet).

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
for tool in ("xdotool", "import", "convert", "montage"):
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


def texts(document):
    return [p.getString() for p in paragraphs(document)]


def type_in(writer, words):
    xdotool("windowfocus", "--sync", writer)
    xdotool("type", "--delay", "40", words)


def shows(document, *parts):
    """Whether the document's text holds every part."""
    joined = "\n".join(texts(document))
    return all(part in joined for part in parts)


def undo_walk(document, writer, shots):
    """A sentence opened (a fuzzy hit) and its target typed over, Set,
    Close, Open Next pressed, then Ctrl+Z: the unit is open again as it
    was; another sentence opened and typed takes the typing into its own
    target, and then both close with their German. The shots of each step
    go into one contact sheet."""
    sheet = []

    def shot(name):
        time.sleep(1.5)
        sheet.append(shoot_to(os.path.join(shots, "undo-%d-%s.png" % (len(sheet) + 1, name))))

    view = document.getCurrentController().getViewCursor()
    disk = [p for p in paragraphs(document) if p.getString() == "The disk is almost full."][0]
    view.gotoRange(disk.getStart(), False)
    press_in(writer, "ctrl+alt+o")
    check("Ctrl+Alt+O opens the sentence", wait_for(lambda: shows(document, "{0>The disk is almost full."), 60),
          texts(document))
    time.sleep(1)
    press_in(writer, "shift+End")
    type_in(writer, "Die Platte ist fast voll.")
    check("the typing replaces its target", wait_for(lambda: "Die Platte ist fast voll." in texts(document), 30),
          texts(document))
    shot("typed")
    before = texts(document)
    press_in(writer, "ctrl+alt+n")
    disk_closed = "{0>The disk is almost full.<}85{>Die Platte ist fast voll.<0}"
    check("Ctrl+Alt+N closes the unit", wait_for(lambda: shows(document, disk_closed), 60), texts(document))
    shot("closed")
    press_in(writer, "ctrl+z")
    check("one Ctrl+Z gives back the unit open as it was", wait_for(lambda: texts(document) == before, 30),
          "%s\n%s" % (before, texts(document)))
    shot("undone")

    # The cursor put on "Bananas" in the first paragraph, as a click does.
    first = paragraphs(document)[0]
    cursor = first.getText().createTextCursorByRange(first.getStart())
    cursor.goRight(first.getString().find("Bananas"), False)
    view.gotoRange(cursor, False)
    press_in(writer, "ctrl+alt+o")
    check("Ctrl+Alt+O opens another sentence after the Undo",
          wait_for(lambda: shows(document, "{0>Bananas grow on tall plants."), 60), texts(document))
    time.sleep(1)
    type_in(writer, "Bananen wachsen an hohen Pflanzen.")
    check("the typing goes into that sentence's target, the unit before stays open as it was",
          wait_for(lambda: "Bananen wachsen an hohen Pflanzen." in texts(document), 30)
          and shows(document, "{0>The disk is almost full.", "\nDie Platte ist fast voll."), texts(document))
    shot("next-typed")
    press_in(writer, "ctrl+alt+n")
    bananas_closed = "{0>Bananas grow on tall plants.<}0{>Bananen wachsen an hohen Pflanzen.<0}"
    check("Ctrl+Alt+N closes it and opens the next sentence",
          wait_for(lambda: shows(document, bananas_closed, "{0>Close the window."), 60), texts(document))
    time.sleep(1)
    press_in(writer, "ctrl+alt+n")
    check("Ctrl+Alt+N closes the exact next sentence at the paragraph's end",
          wait_for(lambda: shows(document, "{0>Close the window.<}100{>"), 60), texts(document))
    # Back into the first unit's target, closed with the same key.
    target = [p for p in paragraphs(document) if p.getString() == "Die Platte ist fast voll."][0]
    view.gotoRange(target.getEnd(), False)
    press_in(writer, "ctrl+alt+n")
    check("both typed units close with their German",
          wait_for(lambda: shows(document, disk_closed, bananas_closed), 60), texts(document))
    shot("all-closed")
    subprocess.run(["montage"] + sheet + ["-tile", "3x", "-geometry", "512x384+4+4",
                                          os.path.join(shots, "undo-contact-sheet.png")], check=True)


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
    lo = document = None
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

        undo_walk(document, writer, shots)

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
        document = None
    finally:
        if document is not None:
            # After a failed check: its changes dropped, so that Writer
            # ends without asking whether to save them.
            try:
                document.setModified(False)
                document.close(True)
            except Exception:
                pass
        if lo is not None:
            lo.close()
        program.quit()
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    main(*sys.argv[1:6])
