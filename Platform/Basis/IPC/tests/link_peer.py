"""The other process of the link's two-process tests (LinkTwoProcessTest.cpp).

    link_peer.py client-script SERVICE   run the scripted conversation, print results
    link_peer.py request SERVICE TOPIC ITEM [TIMEOUT]
    link_peer.py server SERVICE          a DDE server that answers by the item's text
    link_peer.py server-once SERVICE     the same, ending with its first conversation
                                         (or after a minute without one)
    link_peer.py die-in-conversation SERVICE
    link_peer.py clipboard-set HEX-RTF HEX-UNICODE
    link_peer.py clipboard-get FORMAT    (a number or a name) prints the bytes in hex
    link_peer.py atom CLASS TEXT

Each result is one line on standard output, flushed at once.
"""

import os
import signal
import sys
import time

import quelix_link as q


def say(*words):
    print(*words, flush=True)


def attempt(what, fn):
    try:
        result = fn()
        say(what, "ok", "" if result is None else (result.decode("latin-1") if isinstance(result, bytes) else result))
    except q.DDEError as error:
        say(what, "error", error.code)


def client_script(service):
    attempt("initiate-refused", lambda: q.initiate(service, "refuse") and None)
    attempt("initiate-nodb", lambda: q.initiate(service, "nodb") and None)
    conv = q.initiate(service, "203#Word9#English")
    attempt("request", lambda: conv.request("Clear"))
    attempt("request-nack", lambda: conv.request("nack"))
    attempt("request-nofuzzy", lambda: conv.request("nofuzzy"))
    attempt("execute", lambda: conv.execute("[ok convert]"))
    attempt("execute-refused", lambda: conv.execute("[other]"))
    attempt("poke", lambda: conv.poke("Item", b"value"))
    conv.terminate()
    say("done")


class Server(q.DDEServer):
    def on_initiate(self, conv, topic):
        if topic == "nodb":
            raise q.Refuse(29002)
        return topic != "refuse"

    def on_request(self, conv, item, fmt):
        if item == "nack":
            raise q.Refuse()
        if item == "slow":
            time.sleep(1.0)
            return "late"
        if item == "die":
            os.kill(os.getpid(), signal.SIGKILL)
        return "py:%s:%d" % (item, fmt)

    def on_execute(self, conv, command):
        return command.startswith("[ok")

    def on_poke(self, conv, item, fmt, data):
        self.poked = data
        return True

    def on_terminate(self, conv):
        self.ended = True


def main(argv):
    role = argv[1]
    if role == "client-script":
        client_script(argv[2])
    elif role == "request":
        timeout = float(argv[5]) if len(argv) > 5 else 5.0
        try:
            with q.initiate(argv[2], argv[3]) as conv:
                say("data", conv.request(argv[4], timeout).decode("latin-1"))
        except q.DDEError as error:
            say("error", error.code)
    elif role == "server":
        server = Server(argv[2])
        say("ready")
        server.serve_forever()
    elif role == "server-once":
        server = Server(argv[2])
        server.ended = False
        end = time.monotonic() + 60
        while not server.ended and time.monotonic() < end:
            server.serve_once(1.0)
        server.close()
    elif role == "die-in-conversation":
        conv = q.initiate(argv[2], "203#Word9#English")
        conv.request("Clear")
        os.kill(os.getpid(), signal.SIGKILL)
    elif role == "clipboard-set":
        q.clipboard_set({q.RTF: bytes.fromhex(argv[2]), q.CF_UNICODETEXT: bytes.fromhex(argv[3])})
        say("set")
    elif role == "clipboard-get":
        fmt = int(argv[2]) if argv[2].isdigit() else argv[2]
        data = q.clipboard_get(fmt)
        say("missing" if data is None else "bytes " + data.hex())
    elif role == "atom":
        result, text = q.send_atom_message(argv[2], 0x402, argv[3])
        say("result", result, "text" if text is not None else "none", text or "")


if __name__ == "__main__":
    main(sys.argv)
