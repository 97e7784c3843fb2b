"""The link server beside clients that misbehave, under an address-space cap.

    link_holders.py --server QLX-LINK-SERVER --tm-tool QLX-TM
                    [--cap 2G] [--holders 34] [--flooders 10] [--opens 5]
                    [--work FOLDER]

qlx-link-server runs over a small TM (the committed pairs) under
`prlimit --as=CAP`. Beside it:
  holders   connections that each send a frame announcing the largest
            payload (16 MiB) and all of it but the last byte, then hold it;
  flooders  connections that each send an INITIATE and 20,000 REQUESTs and
            read no answer.
Once they are under way, a client that behaves asks "Open#1" of a short
paragraph as the macros ask it, OPENS times; each answer's seconds are
printed. Then: whether the server is still up, its peak resident memory
(VmHWM), and how many holders and flooders it closed. Exit status 1 when
the server died or an Open took more than a second or failed.
Sanitizer builds reserve far more address space than any cap allows: run
this on a Release build.
"""

import argparse
import os
import socket
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
# The round-trip script is imported from the source tree: no compiled copy left there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "bench", "link"))
import open_round_trip as link  # noqa: E402

q = link.q
OPEN_BOUND = 1.0


def cap_bytes(text):
    units = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}
    return int(text[:-1]) * units[text[-1]] if text[-1] in units else int(text)


def held_frame():
    """A frame announcing the largest payload, less its last byte."""
    return struct.pack("<I", q.MAX_PAYLOAD) + b"x" * (q.MAX_PAYLOAD - 1)


def flood(n_requests):
    frames = [q.encode(q.INITIATE, 1, name=b"203#Word9#English")]
    frames += [q.encode(q.REQUEST, n + 2, name=b"Clear", number=q.CF_TEXT) for n in range(n_requests)]
    return b"".join(frames)


class Pusher(threading.Thread):
    """Sends its bytes on a connection of its own and reads nothing."""

    def __init__(self, payload):
        super().__init__(daemon=True)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(q.endpoint_path("dde", "Quelix"))
        self.payload = payload
        self.sent = 0
        self.done = False

    def run(self):
        view = memoryview(self.payload)
        try:
            while self.sent < len(view):
                self.sent += self.sock.send(view[self.sent:self.sent + (1 << 20)])
        except OSError:
            pass
        self.done = True

    def closed_by_server(self):
        while True:
            try:
                chunk = self.sock.recv(1 << 16, socket.MSG_DONTWAIT)
            except (BlockingIOError, InterruptedError):
                return False
            except OSError:
                return True
            if not chunk:
                return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--server", required=True)
    parser.add_argument("--tm-tool", required=True)
    parser.add_argument("--cap", default="2G")
    parser.add_argument("--holders", type=int, default=34)
    parser.add_argument("--flooders", type=int, default=10)
    parser.add_argument("--opens", type=int, default=5)
    parser.add_argument("--work", default=os.path.join(os.environ.get("TMPDIR", "/tmp"), "quelix-link-holders"))
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    built, queries = link.pairs_tm(args.tm_tool, work)
    tm = link.copy_tm(built, os.path.join(work, "run-tm", "tm"))
    link.fresh_link_folder(os.path.join(work, "link"))

    print("load: %s" % open("/proc/loadavg").read().strip())
    log_path = os.path.join(work, "server.out")
    # In bytes: this prlimit takes "2G" for a limit the program cannot even start under.
    cap = args.cap if args.cap == "unlimited" else str(cap_bytes(args.cap))
    server = subprocess.Popen(["prlimit", "--as=%s" % cap, "--", args.server, "--user", "bench", tm],
                              stdout=open(log_path, "w"), stderr=subprocess.STDOUT)
    failed = False
    try:
        if not link.wait_ready(log_path, server, 120):
            sys.exit("link_holders: the link server did not start (see %s)" % log_path)
        frame, requests = held_frame(), flood(20000)
        holders = [Pusher(frame) for _ in range(args.holders)]
        flooders = [Pusher(requests) for _ in range(args.flooders)]
        for pusher in holders + flooders:
            pusher.start()
        # The flooders well under way: the server has their requests to answer.
        end = time.monotonic() + 60
        while time.monotonic() < end and any(p.sent < len(requests) // 2 and not p.done for p in flooders):
            time.sleep(0.05)

        print("%-6s %9s  %s" % ("open", "seconds", "reply (bound %.0f s)" % OPEN_BOUND))
        for n in range(args.opens):
            started = time.perf_counter()
            try:
                reply, written = link.ask("Open#1", link.paragraph(queries, n))
            except q.DDEError as error:
                reply, written = error.code, None
            seconds = time.perf_counter() - started
            ok = written is not None and seconds <= OPEN_BOUND
            failed |= not ok
            print("%-6d %9.3f  %d%s" % (n + 1, seconds, reply, "" if ok else "  MISSED"), flush=True)

        end = time.monotonic() + 120
        while time.monotonic() < end and not all(p.done for p in holders):
            time.sleep(0.1)
        time.sleep(1)
        up = server.poll() is None
        failed |= not up
        print("server up: %s; peak %.0f MB under --as=%s" % ("yes" if up else "NO (status %s)" % server.returncode,
                                                              link.peak_mb(server.pid) if up else 0, args.cap))
        print("holders closed by the server: %d of %d; flooders closed: %d of %d" %
              (sum(p.closed_by_server() for p in holders), len(holders),
               sum(p.closed_by_server() for p in flooders), len(flooders)))
    finally:
        if server.poll() is None:
            link.stop(server)
    print("load: %s" % open("/proc/loadavg").read().strip())
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
