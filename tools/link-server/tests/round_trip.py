"""qlx-link-server tried as a macro would use it.

    round_trip.py SERVER QLX-TM FIXTURE.tmx WORK-FOLDER

A TM is created and filled from the fixture with qlx-tm, the server started
over it in a private link folder, and a paragraph opened (the fixture's
exact match comes back with its target), closed with saving, a paragraph
with a formatting difference opened (the user's penalties apply), and the
atom channel asked. The server must stop cleanly on SIGTERM.
"""

import os
import shutil
import signal
import subprocess
import sys
import time

import quelix_link as q

CURSOR = rb"\_\{\}\_"


def paragraph(body):
    return (rb"{\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}{\stylesheet{\s0 Normal;}"
            rb"{\*\cs10 \additive\v quelixMark;}}" + body + rb"\par}")


def check(what, condition, detail=""):
    if not condition:
        print("FAILED:", what, detail, flush=True)
        sys.exit(1)
    print("ok:", what, flush=True)


def main(server, tm_tool, fixture, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    runtime = os.path.join(work, "run")
    os.makedirs(runtime, 0o700)
    os.environ["XDG_RUNTIME_DIR"] = runtime
    os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    tm = os.path.join(work, "tm")
    subprocess.run([tm_tool, "create", tm, "en-US", "de-DE", "--user", "anna"], check=True)
    subprocess.run([tm_tool, "import", tm, fixture, "--user", "anna"], check=True)

    log = open(os.path.join(work, "server.out"), "w+")
    proc = subprocess.Popen([server, "--user", "anna", tm], stdout=log, stderr=subprocess.STDOUT)
    try:
        end = time.monotonic() + 60
        while time.monotonic() < end and proc.poll() is None:
            log.seek(0)
            if "ready" in log.read():
                break
            time.sleep(0.1)
        log.seek(0)
        check("the server is ready", "ready" in log.read())

        q.clipboard_set({q.RTF: paragraph(rb"The printer is out of " + CURSOR + rb"paper.")})
        with q.initiate("Quelix", "203#Word9#English") as conv:
            reply = int(conv.request("Open#1", 60.0))
            check("Open finds the exact match", reply in (-3, -4), str(reply))
            rtf = q.clipboard_get(q.RTF) or b""
            check("the unit comes back open with the TM's target",
                  b"Im Drucker ist kein Papier." in rtf and b"{0>" in rtf.replace(b"\\{", b"{"), rtf[-400:])
            q.clipboard_set({q.RTF: rtf})
            reply = int(conv.request("Close#1", 60.0))
            check("Close saves and closes", reply == -1, str(reply))
            # A bold word the TM's unit lacks costs the user's formatting
            # penalty, as in the program: no exact hit, the target put in.
            q.clipboard_set({q.RTF: paragraph(rb"The printer is {\b out} of " + CURSOR + rb"paper.")})
            reply = int(conv.request("Open#1", 60.0))
            check("the user's penalties score the lookup", reply == -2, str(reply))
            try:
                conv.request("Frobnicate", 60.0)
                check("an unknown command is refused", False)
            except q.DDEError as error:
                check("an unknown command is refused", error.code == 0, str(error.code))
        result, text = q.send_atom_message("Quelix2Class", 0x402, "IsBusy", 30.0)
        check("IsBusy answers 0", result == 0 and text is None, str(result))
        result, text = q.send_atom_message("Quelix2Class", 0x402, "203#Word9#English#Clear#0", 30.0)
        check("Clear over the atom channel answers -1", result == -1, str(result))
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            status = proc.wait(60)
        except subprocess.TimeoutExpired:
            proc.kill()
            status = None
    log.seek(0)
    output = log.read()
    check("the server stops on SIGTERM", status == 0, output)
    check("the refusal beeped", "beep" in output, output)


if __name__ == "__main__":
    main(*sys.argv[1:5])
