"""The link to a running Quelix: DDE conversations, the atom message and the
link clipboard, for the word-processor macros and for test clients.

Standard library only. The wire format and the clipboard layout are
described in docs/formats/link-transport.md; this module and the program
keep them in step.

Errors are raised as LinkError (folder or endpoint trouble) and DDEError
(with the program's error numbers: 29000 no server or initiate refused,
29001 time-out or server gone, 29002/29003 the server's own refusals, 0 a
plain refusal).
"""

import errno
import fcntl
import os
import select
import socket
import stat
import struct
import time

WIRE_VERSION = 1
MAX_PAYLOAD = 16 * 1024 * 1024
MAX_NAME = 255

INITIATE, ACK, NACK, REQUEST, DATA, EXECUTE, POKE, TERMINATE, ATOM_SEND, ATOM_REPLY = range(1, 11)

CF_TEXT = 1
CF_UNICODETEXT = 13
RTF = "Rich Text Format"

ERROR_NO_SERVER = 29000
ERROR_TIMEOUT = 29001


class LinkError(Exception):
    """The link folder or an endpoint cannot be used."""


class EndpointBusy(LinkError):
    """The endpoint is there but takes no connection (its queue is full)."""


class DDEError(Exception):
    """gone: the server went away (rather than being slow to answer)."""

    def __init__(self, code, message, gone=False):
        super().__init__(message)
        self.code = code
        self.gone = gone


class ProtocolError(Exception):
    """A frame or payload that breaks the wire format."""


# ---- The private folder

def _make_private(path):
    try:
        os.mkdir(path, 0o700)
    except FileExistsError:
        pass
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
    raise LinkError('The link folder "%s" is refused: %s.' % (path, why))


def link_folder():
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    if runtime:
        path = os.path.join(runtime, "quelix")
    else:
        path = os.path.join(os.environ.get("TMPDIR") or "/tmp", "quelix-%d" % os.geteuid())
    return _make_private(path)


def subfolder(name):
    return _make_private(os.path.join(link_folder(), name))


def transfer_file():
    return os.path.join(link_folder(), "$xfer.rtf")


def endpoint_path(kind, name):
    raw = name.encode("utf-8") if isinstance(name, str) else bytes(name)
    if not raw or len(raw) > MAX_NAME or b"/" in raw or b"\0" in raw or raw in (b".", b".."):
        raise LinkError('"%s" is not a valid link name.' % name)
    return os.path.join(subfolder(kind), raw.lower().decode("utf-8", "surrogateescape"))


def endpoints():
    """Every endpoint in the link folder, as (kind, name) pairs."""
    found = []
    for kind in ("dde", "wnd"):
        folder = subfolder(kind)
        for name in sorted(os.listdir(folder)):
            if stat.S_ISSOCK(os.lstat(os.path.join(folder, name)).st_mode):
                found.append((kind, name))
    return found


# ---- Frames and messages

def _text(value):
    if value is None:
        return b""
    return value.encode("latin-1") if isinstance(value, str) else bytes(value)


def _name_ok(raw):
    return len(raw) <= MAX_NAME and b"\0" not in raw


def encode(kind, seq, name=b"", number=0, data=b"", result=0, has_text=False):
    """The whole frame of one message."""
    name = _text(name)
    data = _text(data)
    body = struct.pack("<BBI", WIRE_VERSION, kind, seq)
    if kind == INITIATE:
        body += struct.pack("<I", len(name)) + name
    elif kind == NACK:
        body += struct.pack("<I", number)
    elif kind == REQUEST:
        body += struct.pack("<I", len(name)) + name + struct.pack("<I", number)
    elif kind in (DATA, POKE):
        body += struct.pack("<I", len(name)) + name + struct.pack("<II", number, len(data)) + data
    elif kind == EXECUTE:
        body += struct.pack("<I", len(data)) + data
    elif kind == ATOM_SEND:
        body += struct.pack("<II", number, len(name)) + name
    elif kind == ATOM_REPLY:
        body += struct.pack("<iBI", result, 1 if has_text else 0, len(name)) + name
    return struct.pack("<I", len(body)) + body


class Message:
    def __init__(self, kind, seq):
        self.kind, self.seq = kind, seq
        self.name, self.data, self.number, self.result, self.has_text = b"", b"", 0, 0, False


def decode(payload):
    """One payload (the bytes after the length) as a Message."""
    if len(payload) < 6 or payload[0] != WIRE_VERSION or not INITIATE <= payload[1] <= ATOM_REPLY:
        raise ProtocolError("bad message header")
    msg = Message(payload[1], struct.unpack_from("<I", payload, 2)[0])
    pos = [6]

    def u32():
        if len(payload) - pos[0] < 4:
            raise ProtocolError("short message")
        value = struct.unpack_from("<I", payload, pos[0])[0]
        pos[0] += 4
        return value

    def text():
        n = u32()
        if n > len(payload) - pos[0]:
            raise ProtocolError("short text")
        value = bytes(payload[pos[0]:pos[0] + n])
        pos[0] += n
        return value

    k = msg.kind
    if k == INITIATE:
        msg.name = text()
    elif k == NACK:
        msg.number = u32()
    elif k == REQUEST:
        msg.name, msg.number = text(), u32()
    elif k in (DATA, POKE):
        msg.name, msg.number, msg.data = text(), u32(), text()
    elif k == EXECUTE:
        msg.data = text()
        if b"\0" in msg.data:
            raise ProtocolError("command holds a NUL")
    elif k == ATOM_SEND:
        msg.number, msg.name = u32(), text()
        if not msg.name:
            raise ProtocolError("empty atom text")
    elif k == ATOM_REPLY:
        msg.result = struct.unpack("<i", struct.pack("<I", u32()))[0]
        if len(payload) - pos[0] < 1 or payload[pos[0]] > 1:
            raise ProtocolError("bad text flag")
        msg.has_text = payload[pos[0]] == 1
        pos[0] += 1
        msg.name = text()
        if msg.has_text == (msg.name == b""):
            raise ProtocolError("text flag and text disagree")
    if pos[0] != len(payload):
        raise ProtocolError("trailing bytes")
    if k in (INITIATE, REQUEST, DATA, POKE, ATOM_SEND, ATOM_REPLY) and not _name_ok(msg.name):
        raise ProtocolError("name too long or holds a NUL")
    return msg


class Connection:
    """One socket carrying frames."""

    def __init__(self, sock):
        self.sock = sock
        self.buf = b""
        self.dead = False

    @classmethod
    def connect(cls, kind, name):
        path = endpoint_path(kind, name)
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        # A server whose queue of waiting connections is full must not hang us.
        sock.settimeout(1.0)
        try:
            sock.connect(path)
        except (FileNotFoundError, ConnectionRefusedError):
            sock.close()
            return None
        except (socket.timeout, BlockingIOError):
            sock.close()
            raise EndpointBusy('"%s" is too busy to take a connection.' % name) from None
        sock.settimeout(None)
        return cls(sock)

    def fileno(self):
        return self.sock.fileno()

    def close(self):
        self.sock.close()

    def send(self, frame):
        try:
            self.sock.sendall(frame)
            return True
        except OSError:
            self.dead = True
            return False

    def read_available(self):
        while not self.dead:
            try:
                chunk = self.sock.recv(65536, socket.MSG_DONTWAIT)
            except (BlockingIOError, InterruptedError):
                return
            except OSError:
                self.dead = True
                return
            if not chunk:
                self.dead = True
                return
            self.buf += chunk

    def next(self):
        """The next whole message read so far, or None."""
        if len(self.buf) < 4:
            return None
        n = struct.unpack_from("<I", self.buf)[0]
        if n == 0 or n > MAX_PAYLOAD:
            self.dead = True
            return None
        if len(self.buf) - 4 < n:
            return None
        try:
            msg = decode(self.buf[4:4 + n])
        except ProtocolError:
            self.dead = True
            return None
        self.buf = self.buf[4 + n:]
        return msg

    def wait_for(self, seq, timeout):
        """The message with this sequence number; None after the time-out;
        raises EOFError when the peer went away. Others are dropped."""
        end = time.monotonic() + timeout
        while True:
            self.read_available()
            while True:
                msg = self.next()
                if msg is None:
                    break
                if msg.seq == seq:
                    return msg
            if self.dead:
                raise EOFError
            left = end - time.monotonic()
            if left <= 0:
                return None
            select.select([self.sock], [], [], left)


# ---- DDE client

class Conversation:
    def __init__(self, conn, service):
        self.conn, self.service, self.seq = conn, service, 1

    def _transact(self, frame_kind, timeout, **fields):
        seq = self.seq
        self.seq += 1
        if not self.conn.send(encode(frame_kind, seq, **fields)):
            raise DDEError(ERROR_TIMEOUT, 'The DDE server "%s" went away.' % self.service, gone=True)
        try:
            msg = self.conn.wait_for(seq, timeout)
        except EOFError:
            raise DDEError(ERROR_TIMEOUT, 'The DDE server "%s" went away.' % self.service, gone=True) from None
        if msg is None:
            raise DDEError(ERROR_TIMEOUT, 'The DDE server "%s" did not answer in time.' % self.service)
        if msg.kind == NACK:
            raise DDEError(msg.number, 'The DDE server "%s" refused (reason %d).' % (self.service, msg.number))
        return msg

    def request(self, item, timeout=5.0, fmt=CF_TEXT):
        """The server's data for an item, without a trailing terminator."""
        msg = self._transact(REQUEST, timeout, name=item, number=fmt)
        if msg.kind != DATA:
            raise DDEError(0, "unexpected answer")
        data = msg.data
        return data[:-1] if data.endswith(b"\0") else data

    def execute(self, command, timeout=5.0):
        self._transact(EXECUTE, timeout, data=command)

    def poke(self, item, data, timeout=5.0, fmt=CF_TEXT):
        self._transact(POKE, timeout, name=item, number=fmt, data=data)

    def terminate(self):
        if self.conn is not None:
            self.conn.send(encode(TERMINATE, self.seq))
            self.conn.close()
            self.conn = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.terminate()


def initiate(service, topic, timeout=5.0):
    conn = Connection.connect("dde", service)
    if conn is None:
        raise DDEError(ERROR_NO_SERVER, 'No DDE server answers for "%s".' % service)
    conv = Conversation(conn, service)
    try:
        conv._transact(INITIATE, timeout, name=topic)
    except DDEError as error:
        conn.close()
        if error.code == ERROR_TIMEOUT:
            raise
        code = error.code or ERROR_NO_SERVER
        raise DDEError(code, 'The DDE server "%s" refused the topic "%s".' % (service, topic)) from None
    return conv


# ---- One request as a macro asks it

class Answer:
    """What one request came to: the reply (an integer, or None when the
    server sent no data or no integer), and, when the request did not go
    through, the text that says why (else None)."""

    def __init__(self, reply=None, message=None):
        self.reply, self.message = reply, message


def ask(service, topic, item, seconds, is_refusal=lambda reply: reply is None, message_item=None,
        message_seconds=2.0):
    """Asks for the item in a conversation of its own, within SECONDS for
    the conversation and the request together, and says what happened:
    "<service> is not running" when nobody serves the service or the server
    went away, "<service> is not answering" when it took the conversation or
    the request and gave no answer in time. A reply that IS_REFUSAL judges
    a refusal (None: the server refused, no data) is explained by asking
    MESSAGE_ITEM (at most MESSAGE_SECONDS more): the server's text, else
    "<service> refused the request". Never raises for the link's failures."""
    end = time.monotonic() + seconds
    not_running = Answer(message="%s is not running" % service)
    not_answering = Answer(message="%s is not answering" % service)
    try:
        conv = initiate(service, topic, seconds)
    except DDEError as error:
        if error.code == ERROR_NO_SERVER or error.gone:
            return not_running
        return not_answering if error.code == ERROR_TIMEOUT else \
            Answer(message="%s refused the request" % service)
    except EndpointBusy:
        return not_answering
    except LinkError as error:
        return Answer(message=str(error))
    with conv:
        try:
            data = conv.request(item, max(end - time.monotonic(), 0.0))
        except DDEError as error:
            if error.code == ERROR_TIMEOUT:
                return not_running if error.gone else not_answering
            data = None
        except (ProtocolError, LinkError, OSError):
            # A garbled frame or a dropped socket: the server is gone.
            return not_running
        try:
            reply = int(data) if data is not None else None
        except ValueError:
            reply = None
        answer = Answer(reply)
        if not is_refusal(reply):
            return answer
        answer.message = "%s refused the request" % service
        if message_item is not None:
            try:
                text = conv.request(message_item, message_seconds)
                if text:
                    answer.message = text.decode("utf-8", "replace")
            except (DDEError, ProtocolError, LinkError, OSError):
                pass
        return answer


# ---- The atom message

def send_atom_message(window_class, message, text, timeout=5.0):
    """(result, reply text or None)."""
    conn = Connection.connect("wnd", window_class)
    if conn is None:
        raise LinkError('No window of class "%s" is served.' % window_class)
    try:
        conn.send(encode(ATOM_SEND, 1, name=text, number=message))
        try:
            msg = conn.wait_for(1, timeout)
        except EOFError:
            msg = None
        if msg is None or msg.kind != ATOM_REPLY:
            raise LinkError('The window "%s" gave no result in time.' % window_class)
        return msg.result, (msg.name.decode("latin-1") if msg.has_text else None)
    finally:
        conn.close()


# ---- DDE server (for test servers and stand-ins)

class Refuse(Exception):
    """Raised by a handler to refuse, optionally with a reason code."""

    def __init__(self, reason=0):
        super().__init__(reason)
        self.reason = reason


class DDEServer:
    """Override on_initiate, on_request, on_execute, on_poke and
    on_terminate; each refuses by raising Refuse or returning False
    (on_request returns the data as bytes or str)."""

    def __init__(self, service):
        path = endpoint_path("dde", service)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            self.listener.bind(path)
        except OSError as error:
            if error.errno != errno.EADDRINUSE:
                raise
            probe = Connection.connect("dde", service)
            if probe is not None:
                probe.close()
                raise LinkError('"%s" is already served by another process.' % service) from None
            os.unlink(path)
            self.listener.bind(path)
        self.path = path
        self.listener.listen(16)
        self.conns = {}
        self.initiated = set()
        self.next_id = 1

    def close(self):
        self.listener.close()
        try:
            os.unlink(self.path)
        except FileNotFoundError:
            pass

    def on_initiate(self, conv, topic):
        return True

    def on_request(self, conv, item, fmt):
        raise Refuse()

    def on_execute(self, conv, command):
        return False

    def on_poke(self, conv, item, fmt, data):
        return False

    def on_terminate(self, conv):
        pass

    def _answer(self, cid, msg):
        conn = self.conns[cid]
        try:
            if msg.kind == INITIATE:
                if cid in self.initiated or self.on_initiate(cid, msg.name.decode("latin-1")) is False:
                    raise Refuse()
                self.initiated.add(cid)
                conn.send(encode(ACK, msg.seq))
            elif msg.kind == TERMINATE:
                conn.send(encode(ACK, msg.seq))
                self._drop(cid)
            elif cid not in self.initiated:
                raise Refuse()
            elif msg.kind == REQUEST:
                data = self.on_request(cid, msg.name.decode("latin-1"), msg.number)
                if data is None or data is False:
                    raise Refuse()
                conn.send(encode(DATA, msg.seq, name=msg.name, number=msg.number, data=_text(data)))
            elif msg.kind == EXECUTE:
                if self.on_execute(cid, msg.data.decode("latin-1")) is False:
                    raise Refuse()
                conn.send(encode(ACK, msg.seq))
            elif msg.kind == POKE:
                if self.on_poke(cid, msg.name.decode("latin-1"), msg.number, msg.data) is False:
                    raise Refuse()
                conn.send(encode(ACK, msg.seq))
            else:
                self._drop(cid)
        except Refuse as refusal:
            conn.send(encode(NACK, msg.seq, number=refusal.reason))

    def _drop(self, cid):
        conn = self.conns.pop(cid, None)
        if conn is not None:
            conn.close()
            if cid in self.initiated:
                self.initiated.discard(cid)
                self.on_terminate(cid)

    def serve_once(self, timeout):
        ready, _, _ = select.select([self.listener] + list(self.conns.values()), [], [], timeout)
        for item in ready:
            if item is self.listener:
                sock, _ = self.listener.accept()
                self.conns[self.next_id] = Connection(sock)
                self.next_id += 1
                continue
            cid = next((k for k, v in self.conns.items() if v is item), None)
            if cid is None:
                continue
            item.read_available()
            while cid in self.conns:
                msg = item.next()
                if msg is None:
                    break
                self._answer(cid, msg)
            if cid in self.conns and item.dead:
                self._drop(cid)

    def serve_forever(self):
        while True:
            self.serve_once(None)


# ---- The link clipboard

def format_key(fmt):
    """The file name of a format: a standard number or a registered name."""
    if isinstance(fmt, int):
        if fmt >= 0xC000:
            raise ValueError("registered formats travel by name")
        return "cf%d" % fmt
    return "name-" + fmt.encode("latin-1").lower().hex()


def _open_private(path, flags):
    fd = os.open(path, flags | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
    st = os.fstat(fd)
    if not stat.S_ISREG(st.st_mode) or st.st_uid != os.geteuid():
        os.close(fd)
        raise LinkError('"%s" is not a file of this user.' % path)
    return fd


def _write_replace(path, data):
    temp = "%s.tmp-%d-%d" % (path, os.getpid(), time.monotonic_ns())
    fd = _open_private(temp, os.O_WRONLY | os.O_CREAT | os.O_EXCL)
    try:
        view = memoryview(data)
        while view:
            view = view[os.write(fd, view):]
    finally:
        os.close(fd)
    os.rename(temp, path)


def _read(path):
    try:
        fd = _open_private(path, os.O_RDONLY)
    except FileNotFoundError:
        return None
    with os.fdopen(fd, "rb") as f:
        return f.read()


def _current(folder):
    raw = _read(os.path.join(folder, "current"))
    if raw is None:
        return 0, -1
    generation, set_time = raw.split(b"\n")[:2]
    return int(generation), int(set_time)


def clipboard_set(items):
    """Replaces the link clipboard by {format: bytes}."""
    folder = subfolder("clipboard")
    lock = _open_private(os.path.join(folder, "lock"), os.O_RDWR | os.O_CREAT)
    try:
        fcntl.flock(lock, fcntl.LOCK_EX)
        generation = _current(folder)[0] + 1
        for fmt, data in items.items():
            _write_replace(os.path.join(folder, "%d.%s" % (generation, format_key(fmt))), _text(data))
        stamp = "%d\n%d\n" % (generation, int(time.time() * 1000))
        _write_replace(os.path.join(folder, "current"), stamp.encode())
        keep = "%d." % generation
        for name in os.listdir(folder):
            if ".tmp-" in name or (name[:1].isdigit() and not name.startswith(keep)):
                os.unlink(os.path.join(folder, name))
    finally:
        os.close(lock)


def clipboard_get(fmt):
    """The bytes of a format on the link clipboard, or None."""
    folder = subfolder("clipboard")
    for _ in range(8):
        generation = _current(folder)[0]
        if generation == 0:
            return None
        data = _read(os.path.join(folder, "%d.%s" % (generation, format_key(fmt))))
        if data is not None:
            return data
        if _current(folder)[0] == generation:
            return None
    raise LinkError("The link clipboard keeps changing.")
