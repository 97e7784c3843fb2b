"""The macros' request (quelix_link.ask) against servers that misbehave,
without LibreOffice: nobody serving, a program stopped (its endpoint takes
no conversation), one that takes the request and never answers, one that
goes away during it, refusals with and without a message, and a plain
answer. Each call returns within its bound and says what happened.

    link_ask_test.py
"""

import os
import shutil
import socket
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "Scripts", "python", "pythonpath"))
import quelix_link as q  # noqa: E402

SERVICE = "Quelix"
HEADER = "203#Word9#English"
BOUND = 1.5
# What a loaded machine (a CI runner building beside the tests) may add to
# a bound; still far below the transport's own waits.
SLACK = 4.0


class Script(q.DDEServer):
    """Answers items from a table: a text, q.Refuse, "silent" (no answer)
    or "gone" (the conversation dropped)."""

    def __init__(self, answers):
        super().__init__(SERVICE)
        self.answers = answers

    def _answer(self, cid, msg):
        if msg.kind == q.REQUEST:
            what = self.answers.get(msg.name.decode("latin-1"), q.Refuse)
            if what == "silent":
                return
            if what == "gone":
                self._drop(cid)
                return
        super()._answer(cid, msg)

    def on_request(self, conv, item, fmt):
        what = self.answers.get(item, q.Refuse)
        if what is q.Refuse:
            raise q.Refuse()
        return what


class Serving:
    """Serves the script in a thread while the block runs."""

    def __init__(self, server):
        self.server, self.stop = server, False
        self.thread = threading.Thread(target=self.run, daemon=True)

    def run(self):
        while not self.stop:
            self.server.serve_once(0.05)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop = True
        self.thread.join()
        self.server.close()


failures = []
passed = []


def check(what, condition, detail=""):
    (passed if condition else failures).append(what)
    print(("ok: " if condition else "FAILED: ") + what, "" if condition else detail, flush=True)


def timed_ask(item, is_refusal=lambda reply: reply is None or reply >= 0):
    start = time.monotonic()
    answer = q.ask(SERVICE, HEADER, item, BOUND, is_refusal, "GetMessage", message_seconds=0.5)
    return answer, time.monotonic() - start


def main():
    runtime = tempfile.mkdtemp(prefix="qlx-ask-")
    os.environ["XDG_RUNTIME_DIR"] = runtime
    try:
        answer, took = timed_ask("Open#1")
        check("nobody serving: not running, at once",
              answer.reply is None and answer.message == "Quelix is not running" and took < BOUND,
              (answer.message, took))

        # A stopped program: its endpoint is there and the system queues the
        # connection, but nobody takes the conversation.
        stopped = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        stopped.bind(q.endpoint_path("dde", SERVICE))
        stopped.listen(4)
        answer, took = timed_ask("Open#1")
        check("a stopped program: not answering, within the bound",
              answer.reply is None and answer.message == "Quelix is not answering" and BOUND <= took < BOUND + SLACK,
              (answer.message, took))
        stopped.close()
        os.unlink(q.endpoint_path("dde", SERVICE))

        cases = [
            ("takes the request and never answers", {"Open#1": "silent"}, "Open#1", None, "Quelix is not answering",
             True),
            ("goes away during the request", {"Open#1": "gone"}, "Open#1", None, "Quelix is not running", False),
            ("a refusal code with its message",
             {"Close#1": "1", "GetMessage": "Leeres Ziel, Gr\u00fc\u00dfe".encode("utf-8")}, "Close#1", 1,
             "Leeres Ziel, Gr\u00fc\u00dfe", False),
            ("no data, with the message", {"GetMessage": "Previous request not yet finished."}, "Open#1", None,
             "Previous request not yet finished.", False),
            ("no data and no message", {}, "Open#1", None, "Quelix refused the request", False),
            ("a message that never comes", {"Set": "1", "GetMessage": "silent"}, "Set", 1,
             "Quelix refused the request", False),
            ("an answer", {"Open#1": "-3"}, "Open#1", -3, None, False),
        ]
        for name, answers, item, reply, message, waits in cases:
            with Serving(Script(answers)):
                answer, took = timed_ask(item)
            check(name, answer.reply == reply and answer.message == message and
                  (BOUND <= took if waits else True) and took < BOUND + SLACK, (answer.reply, answer.message, took))

        # ScrollMatch's 1 (moved) is an answer, not a refusal.
        with Serving(Script({"ScrollMatch#1": "1"})):
            answer, _ = timed_ask("ScrollMatch#1", lambda reply: reply is None)
        check("a reply the caller counts as an answer", answer.reply == 1 and answer.message is None,
              (answer.reply, answer.message))
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
    print("%d passed, %d failed" % (len(passed), len(failures)), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
