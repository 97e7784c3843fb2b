#!/usr/bin/env python3
"""Automation client for Quelix and the programs it serves.

Finds classes through the Quelix registry, starts a class's program (one
process per created object) or connects to a running object, and calls
members by name over the link transport, as docs/automation.md and
docs/formats/automation-wire.md describe.

    import quelix_auto
    app = quelix_auto.Dispatch("Word.Application")
    app.Visible = False                       # property put
    print(app.CheckSpelling("colour"))        # method call
    app.Add(5, quelix_auto.Missing)           # an argument left out
    n = quelix_auto.ByRef(21); app.Twice(n)   # n.value comes back changed

A failing call raises AutomationError(code, description, help_context); for
an error the member raised, code is its own code and hresult is
0x80020009, for any other failure both are the HRESULT. A member the
object lacks ("app.NoSuchMember()", a get or a put) is 0x80020003.

The link folder ($XDG_RUNTIME_DIR/quelix, else $TMPDIR/quelix-UID) and its
auto/ and auto/active/ folders are checked before anything is started or
sent, as the link server checks them: a symbolic link, another user's folder
or one that others may open is refused with 0x80070005 ('The link folder
"..." is refused: it belongs to another user.'), since whoever made it could
listen there and hear every call.

One-line form, for trying members by hand:

    python3 quelix_auto.py [--active] ProgID Member [argument ...]

Arguments that read as whole numbers, decimals, True or False are passed
as such, anything else as text; "-" passes a missing argument. A property
is read when no argument is given, else the member is called.
"""

import base64
import json
import os
import socket
import stat
import struct
import subprocess
import sys
import time

__all__ = ["Dispatch", "GetActiveObject", "AutomationError", "Missing", "ByRef"]

S_OK = 0
DISP_E_EXCEPTION = 0x80020009
DISP_E_PARAMNOTFOUND = 0x80020004
DISP_E_UNKNOWNNAME = 0x80020006
DISP_E_MEMBERNOTFOUND = 0x80020003
REGDB_E_CLASSNOTREG = 0x80040154
MK_E_UNAVAILABLE = 0x800401E3
RPC_E_DISCONNECTED = 0x80010108
CO_E_SERVER_EXEC_FAILURE = 0x80080005
E_ACCESSDENIED = 0x80070005

DISPATCH_METHOD = 1
DISPATCH_PROPERTYGET = 2
DISPATCH_PROPERTYPUT = 4

VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R8, VT_BSTR, VT_DISPATCH, VT_ERROR, VT_BOOL = 0, 1, 2, 3, 5, 8, 9, 10, 11
VT_BYTES = 0x2000 | 17
VT_BYREF = 0x4000

ENDPOINT_VARIABLE = "QUELIX_AUTOMATION_ENDPOINT"
# How long Dispatch waits for a started program to serve (a slow machine or
# a sanitizer build may need more: QUELIX_AUTOMATION_START_SECONDS).
START_WAIT_SECONDS = float(os.environ.get("QUELIX_AUTOMATION_START_SECONDS", "30"))

_MESSAGES = {
    REGDB_E_CLASSNOTREG: "class not registered",
    MK_E_UNAVAILABLE: "no running object of this class",
    RPC_E_DISCONNECTED: "the object is disconnected or its program is gone",
    CO_E_SERVER_EXEC_FAILURE: "the class's program could not be started",
    DISP_E_UNKNOWNNAME: "unknown member name",
    DISP_E_MEMBERNOTFOUND: "member not found",
    0x80020005: "type mismatch",
    0x8002000E: "wrong number of arguments",
    0x8002000F: "a required argument is missing",
    0x800401F3: "invalid class string",
}


class AutomationError(Exception):
    """A failed automation call: code, description and help context."""

    def __init__(self, code, description="", help_context=0, hresult=None):
        self.code = code
        self.description = description
        self.help_context = help_context
        self.hresult = code if hresult is None else hresult
        super().__init__(code, description, help_context)

    def __str__(self):
        # A member's own error by its number (50251), any other by its HRESULT.
        text = "error %d" % self.code if self.hresult == DISP_E_EXCEPTION else "error 0x%08X" % (self.code & 0xFFFFFFFF)
        return "%s: %s" % (text, self.description) if self.description else text


def _fail(hresult, what=""):
    text = _MESSAGES.get(hresult & 0xFFFFFFFF, "")
    raise AutomationError(hresult & 0xFFFFFFFF, "%s: %s" % (what, text) if what and text else (what or text))


class _MissingType:
    def __repr__(self):
        return "Missing"


Missing = _MissingType()


class ByRef:
    """An argument passed by reference: value holds what the member left."""

    def __init__(self, value):
        self.value = value


# ---- Folders and the registry


def _private(path):
    """The folder, made for this user alone when it is missing. One that is a
    symbolic link, no folder, another user's or open to others is refused as
    the link server refuses it: whoever made it could listen there and hear
    every call, the TM's password included."""
    try:
        os.mkdir(path, 0o700)
    except FileExistsError:
        pass
    except OSError as error:
        raise AutomationError(E_ACCESSDENIED, 'The link folder "%s" cannot be made: %s.' % (path, error.strerror))
    st = os.lstat(path)
    if stat.S_ISLNK(st.st_mode):
        why = "it is a symbolic link"
    elif not stat.S_ISDIR(st.st_mode):
        why = "it is not a folder"
    elif st.st_uid != os.geteuid():
        why = "it belongs to another user"
    elif st.st_mode & 0o077:
        why = "other users may open it (its mode must be 0700)"
    else:
        return path
    raise AutomationError(E_ACCESSDENIED, 'The link folder "%s" is refused: %s.' % (path, why))


def link_folder():
    """The folder of the link transport's endpoints, checked as the link
    server checks it."""
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    if runtime:
        return _private(os.path.join(runtime, "quelix"))
    return _private(os.path.join(os.environ.get("TMPDIR") or "/tmp", "quelix-%d" % os.geteuid()))


def _auto_folder(*names):
    """A folder of the automation endpoints under the link folder, each step
    checked."""
    path = link_folder()
    for name in ("auto",) + names:
        path = _private(os.path.join(path, name))
    return path


def _registry_file():
    config = os.environ.get("XDG_CONFIG_HOME")
    if not config or not os.path.isabs(config):
        config = os.path.join(os.path.expanduser("~"), ".config")
    return os.path.join(config, "MORVEX", "Quelix", "registry.txt")


_ESCAPES = {"\\": "\\", '"': '"', "n": "\n", "r": "\r", "t": "\t"}


def _quoted_words(line):
    """The words of a registry line: bare words and quoted texts."""
    words, i = [], 0
    while i < len(line):
        if line[i] == " ":
            i += 1
        elif line[i] == '"':
            i += 1
            out = []
            while i < len(line) and line[i] != '"':
                if line[i] == "\\" and i + 1 < len(line):
                    if line[i + 1] == "u":
                        out.append(chr(int(line[i + 2:i + 6], 16)))
                        i += 6
                        continue
                    out.append(_ESCAPES.get(line[i + 1], line[i + 1]))
                    i += 2
                else:
                    out.append(line[i])
                    i += 1
            words.append("".join(out))
            i += 1
        else:
            end = line.find(" ", i)
            end = len(line) if end < 0 else end
            words.append(line[i:end])
            i = end
    return words


def _registry_default(path):
    """The default text value of a key, given as a list of names, or None."""
    want = [p.lower() for p in path]
    try:
        with open(_registry_file(), encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError:
        return None
    current = None
    for line in lines:
        line = line.rstrip("\r")
        if line.startswith("key "):
            current = [w.lower() for w in _quoted_words(line[4:])]
        elif line.startswith("value ") and current == want:
            words = _quoted_words(line[6:])
            if len(words) == 3 and words[0] == "" and words[1] in ("sz", "expand-sz"):
                return words[2]
    return None


def _class_of(progid):
    clsid = _registry_default(["HKEY_CLASSES_ROOT", progid, "CLSID"])
    if not clsid:
        _fail(REGDB_E_CLASSNOTREG, progid)
    return clsid


def _split_command(command):
    words, word, quoted, has = [], [], False, False
    for c in command:
        if c == '"':
            quoted, has = not quoted, True
        elif c == " " and not quoted:
            if has:
                words.append("".join(word))
            word, has = [], False
        else:
            word.append(c)
            has = True
    if has:
        words.append("".join(word))
    return words


# ---- The link

MAX_FRAME = 16 * 1024 * 1024


def send_frame(sock, sequence, fields):
    """Sends one AUTO message: a JSON object numbered sequence."""
    text = json.dumps(fields, separators=(",", ":")).encode("utf-8")
    payload = struct.pack("<BBII", 1, 11, sequence, len(text)) + text
    sock.sendall(struct.pack("<I", len(payload)) + payload)


def _read_exactly(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise OSError("connection closed")
        data += chunk
    return data


def read_frame(sock):
    """The next AUTO message as (sequence, JSON object).

    OSError when the connection closes; ValueError for a frame that is no
    AUTO message of version 1 or holds no JSON object."""
    length = struct.unpack("<I", _read_exactly(sock, 4))[0]
    if length < 10 or length > MAX_FRAME:
        raise ValueError("bad frame length")
    payload = _read_exactly(sock, length)
    version, kind, sequence, size = struct.unpack("<BBII", payload[:10])
    if version != 1 or kind != 11 or size != len(payload) - 10:
        raise ValueError("not an automation message")
    fields = json.loads(payload[10:].decode("utf-8"))
    if not isinstance(fields, dict):
        raise ValueError("not a JSON object")
    return sequence, fields


class _Link:
    """One connection to a serving program; its objects share it."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            self.sock.connect(path)
        except OSError:
            self.sock.close()
            raise
        self.sequence = 0

    def request(self, fields):
        self.sequence += 1
        try:
            send_frame(self.sock, self.sequence, fields)
            while True:
                sequence, answer = read_frame(self.sock)
                if sequence == self.sequence:
                    break
        except (OSError, ValueError, struct.error):
            _fail(RPC_E_DISCONNECTED)
        hresult = answer.get("hr", RPC_E_DISCONNECTED) & 0xFFFFFFFF
        if hresult == DISP_E_EXCEPTION:
            exc = answer.get("exception", {})
            raise AutomationError(exc.get("code", 0), exc.get("description", ""), exc.get("help_context", 0),
                                  hresult=DISP_E_EXCEPTION)
        if hresult >= 0x80000000:
            _fail(hresult)
        return answer

    def release(self, number):
        # The answer is not awaited; a later request skips it by its number.
        self.sequence += 1
        try:
            send_frame(self.sock, self.sequence, {"op": "release", "object": number})
        except OSError:
            pass

    def __del__(self):
        # Closing gives back every reference still held on this connection.
        self.sock.close()


def _to_variant(value, link):
    if isinstance(value, ByRef):
        inner = _to_variant(value.value, link)
        inner["t"] |= VT_BYREF
        return inner
    if value is Missing:
        return {"t": VT_ERROR, "v": DISP_E_PARAMNOTFOUND}
    if value is None:
        return {"t": VT_EMPTY}
    if isinstance(value, bool):
        return {"t": VT_BOOL, "v": value}
    if isinstance(value, int):
        if -2**31 <= value < 2**31:
            return {"t": VT_I4, "v": value}
        return {"t": VT_R8, "v": float(value)}
    if isinstance(value, float):
        if value != value:
            return {"t": VT_R8, "v": "NaN"}
        if value in (float("inf"), float("-inf")):
            return {"t": VT_R8, "v": "Infinity" if value > 0 else "-Infinity"}
        return {"t": VT_R8, "v": value}
    if isinstance(value, str):
        return {"t": VT_BSTR, "v": value}
    if isinstance(value, (bytes, bytearray)):
        return {"t": VT_BYTES, "v": base64.b64encode(bytes(value)).decode("ascii")}
    if isinstance(value, _Object):
        if value._link is not link:
            raise TypeError("an object of another program cannot be passed")
        return {"t": VT_DISPATCH, "v": value._number}
    raise TypeError("no automation type for %r" % (value,))


def _from_variant(variant, link):
    t = variant.get("t", VT_EMPTY) & ~VT_BYREF
    v = variant.get("v")
    if t == VT_R8 and isinstance(v, str):
        return float(v.replace("Infinity", "inf").replace("NaN", "nan"))
    if t == VT_BYTES:
        return base64.b64decode(v)
    if t == VT_DISPATCH:
        return _Object(link, v) if v else None
    if t in (VT_EMPTY, VT_NULL):
        return None
    return v


class _Object:
    """An automation object of another program."""

    def __init__(self, link, number):
        object.__setattr__(self, "_link", link)
        object.__setattr__(self, "_number", number)
        object.__setattr__(self, "_members", {})
        object.__setattr__(self, "_released", False)

    def _member(self, name):
        found = self._members.get(name.lower())
        if found is None:
            answer = self._link.request({"op": "getids", "object": self._number, "names": [name]})
            found = (answer["ids"][0], answer["kinds"][0])
            self._members[name.lower()] = found
        return found

    def _named(self, name):
        """The dispatch id and kinds of a member a script uses by name.

        A name the object lacks raises 0x80020003 (member not found), as a
        call by name does; _member, the id look-up alone, raises 0x80020006."""
        try:
            return self._member(name)
        except AutomationError as error:
            if error.code == DISP_E_UNKNOWNNAME:
                _fail(DISP_E_MEMBERNOTFOUND, name)
            raise

    def _invoke(self, dispid, kind, args):
        sent = [_to_variant(a, self._link) for a in args]
        answer = self._link.request({"op": "invoke", "object": self._number, "id": dispid, "kind": kind,
                                     "args": sent})
        for index, variant in answer.get("byref", []):
            if isinstance(args[index], ByRef):
                args[index].value = _from_variant(variant, self._link)
        return _from_variant(answer.get("result", {}), self._link)

    def CallSlot(self, interface_id, slot, *args):
        """Calls a custom interface's member by slot number."""
        sent = [_to_variant(a, self._link) for a in args]
        answer = self._link.request({"op": "call", "object": self._number, "iid": interface_id, "slot": slot,
                                     "args": sent})
        return _from_variant(answer.get("result", {}), self._link)

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        dispid, kinds = self._named(name)
        if kinds & DISPATCH_METHOD:
            return lambda *args: self._invoke(dispid, DISPATCH_METHOD | (kinds & DISPATCH_PROPERTYGET), list(args))
        return self._invoke(dispid, DISPATCH_PROPERTYGET, [])

    def __setattr__(self, name, value):
        if name.startswith("_"):
            object.__setattr__(self, name, value)
            return
        dispid, _ = self._named(name)
        self._invoke(dispid, DISPATCH_PROPERTYPUT, [value])

    def release(self):
        """Gives the reference back now (else when the object is collected)."""
        if not self._released:
            object.__setattr__(self, "_released", True)
            self._link.release(self._number)

    def __del__(self):
        try:
            self.release()
        except Exception:
            pass


_started = []


def _reap():
    _started[:] = [p for p in _started if p.poll() is None]


def Dispatch(progid):
    """Starts the class's program and makes one object in it."""
    clsid = _class_of(progid)
    command = _registry_default(["HKEY_CLASSES_ROOT", "CLSID", clsid, "LocalServer32"])
    words = _split_command(command or "")
    if not words:
        _fail(REGDB_E_CLASSNOTREG, progid)
    _reap()
    name = "py-%d-%d" % (os.getpid(), len(_started) + int(time.monotonic() * 1000))
    # The folder is checked before anything is started or sent.
    path = os.path.join(_auto_folder(), name.lower())
    env = dict(os.environ)
    env[ENDPOINT_VARIABLE] = name
    try:
        process = subprocess.Popen(words, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    except OSError:
        _fail(CO_E_SERVER_EXEC_FAILURE, progid)
    _started.append(process)
    deadline = time.monotonic() + START_WAIT_SECONDS
    while True:
        try:
            link = _Link(path)
            break
        except OSError:
            if process.poll() is not None or time.monotonic() > deadline:
                _fail(CO_E_SERVER_EXEC_FAILURE, progid)
            time.sleep(0.02)
    answer = link.request({"op": "create", "clsid": clsid})
    return _Object(link, answer["object"])


def GetActiveObject(progid):
    """The running object registered for the class."""
    clsid = _class_of(progid)
    path = os.path.join(_auto_folder("active"), clsid.lower())
    try:
        link = _Link(path)
    except (ConnectionRefusedError, FileNotFoundError):
        # A socket nobody listens on was left by a program that died.
        try:
            if os.path.exists(path):
                os.unlink(path)
        except OSError:
            pass
        _fail(MK_E_UNAVAILABLE, progid)
    except OSError:
        _fail(MK_E_UNAVAILABLE, progid)
    answer = link.request({"op": "getactive"})
    return _Object(link, answer["object"])


def _parse_argument(text):
    if text == "-":
        return Missing
    if text in ("True", "False"):
        return text == "True"
    for kind in (int, float):
        try:
            return kind(text)
        except ValueError:
            pass
    return text


def main(argv):
    args = list(argv)
    active = bool(args) and args[0] == "--active"
    if active:
        args = args[1:]
    if len(args) < 2:
        print("usage: quelix_auto.py [--active] ProgID Member [argument ...]", file=sys.stderr)
        return 2
    progid, member, values = args[0], args[1], [_parse_argument(a) for a in args[2:]]
    try:
        obj = GetActiveObject(progid) if active else Dispatch(progid)
        dispid, kinds = obj._named(member)
        if values or not kinds & DISPATCH_PROPERTYGET:
            result = obj._invoke(dispid, DISPATCH_METHOD if kinds & DISPATCH_METHOD else DISPATCH_PROPERTYPUT,
                                 values)
        else:
            result = obj._invoke(dispid, DISPATCH_PROPERTYGET, [])
        obj.release()
    except AutomationError as error:
        print(error, file=sys.stderr)
        return 1
    if result is not None:
        print(result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
