#!/usr/bin/env python3
"""A remote-debugger client written from the debugger protocol's tables, against a fixture game that the test runs
in-process. Only the connection handshake's constants come from the engine. Prints "ok" when every check held, or
"fail: reason"; the exit status is 0 only for "ok".

Modes:
  session PORT FIXTURE_JSON   drives the game through every command (see Session below).
  hostile PORT                bad requests, each on a fresh connection: the link must close, the game go on.
  dialog PORT                 status requests answered by the debugger thread while the main thread is held.
  refused PORT                a client the runner must refuse (run as another user): closed before any answer.
"""
import json
import socket
import struct
import sys
import time

GREETING = b"PLINTHWORK:HELLO!\0"
ANSWER = struct.pack("<IIII", 0x504C4E31, 0x544E4C43, 16, 0)
ACK = struct.pack("<III", 0x504C4E32, 0x52565253, 12)
MAGIC = 0xBE11C0DE


class Fail(Exception):
    pass


def check(cond, why):
    if not cond:
        raise Fail(why)


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        piece = conn.recv(n - len(data))
        if not piece:
            raise Fail("stream ended after %d of %d bytes" % (len(data), n))
        data += piece
    return data


def connect(port, handshake=True):
    conn = socket.create_connection(("127.0.0.1", port), timeout=10)
    if handshake:
        check(read_exact(conn, len(GREETING)) == GREETING, "greeting")
        conn.sendall(ANSWER)
        check(read_exact(conn, 12) == ACK, "acknowledgement")
    return conn


def closed_within(conn, seconds=5.0):
    """True when the runner closes the stream (anything it still sends is read and dropped)."""
    conn.settimeout(seconds)
    try:
        while True:
            piece = conn.recv(4096)
            if not piece:
                return True
    except socket.timeout:
        return False
    except ConnectionResetError:
        return True


def packet(command, payload=b""):
    return struct.pack("<IIII", MAGIC, 44, 16 + len(payload), command) + payload


def text(s):
    b = s.encode() + b"\0"
    return struct.pack("<I", len(b)) + b


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        check(self.at + size <= len(self.data), "reply too short for %s at %d" % (fmt, self.at))
        v = struct.unpack_from(fmt, self.data, self.at)
        self.at += size
        return v if len(v) > 1 else v[0]

    def u16(self):
        return self.take("<H")

    def u32(self):
        return self.take("<I")

    def s32(self):
        return self.take("<i")

    def u64(self):
        return self.take("<Q")

    def f32(self):
        return self.take("<f")

    def f64(self):
        return self.take("<d")

    def text(self):
        n = self.u32()
        check(n >= 1 and self.at + n <= len(self.data), "text length")
        s = self.data[self.at:self.at + n - 1]
        check(self.data[self.at + n - 1] == 0, "text not terminated")
        self.at += n
        return s.decode("utf-8", "replace")

    def value(self):
        kind = self.u32() & 0xFFFFFF
        if kind in (0, 13):
            return self.f64()
        if kind == 1:
            return self.text()
        if kind in (2, 3, 10, 15):
            return ("ref", self.u64())
        if kind == 6:
            return ("struct", self.u64(), self.s32())
        if kind == 7:
            return self.s32()
        return ("kind", kind)

    def done(self):
        check(self.at == len(self.data), "%d bytes left in the reply" % (len(self.data) - self.at))


class Link:
    def __init__(self, port):
        self.conn = connect(port)
        self.profile = None

    def send(self, command, payload=b""):
        self.conn.sendall(packet(command, payload))

    def ask(self, command, payload=b""):
        self.send(command, payload)
        magic, total, got = struct.unpack("<III", read_exact(self.conn, 12))
        check(magic == MAGIC, "reply magic")
        check(got == command, "reply to %d names %d" % (command, got))
        return Reader(read_exact(self.conn, total - 12))

    def status(self, flags=0, echo=0x1234):
        r = self.ask(1, struct.pack("<Ii", echo, flags))
        paused = r.u32()
        check(r.u32() == echo, "status echo")
        samples = r.u32()
        for _ in range(samples):
            r.f32()
        r.s32()  # fps of the last second
        r.u32()  # memory in use
        r.u64()  # pool bytes
        events = [(r.u16(), r.text()) for _ in range(r.u16())]
        output = r.text()
        self.profile = profile(r)
        r.done()
        return paused, events, output

    def wait_paused(self, want, seconds=10.0):
        end = time.time() + seconds
        while time.time() < end:
            if self.status()[0] == want:
                return
        raise Fail("the game never became %s" % ("paused" if want else "running"))

    def breakpoints(self, entries):
        payload = struct.pack("<I", len(entries))
        for address, on, condition in entries:
            payload += struct.pack("<QII", address, on, len(condition)) + condition
        self.send(9, payload)

    def watch(self, watch_id, code, fixups):
        payload = struct.pack("<I", 1) + struct.pack("<I", watch_id) + text("frames")
        payload += struct.pack("<I", len(code)) + code
        payload += struct.pack("<I", len(fixups))
        for name, kind, offset in fixups:
            payload += text(name) + struct.pack("<III", 1, kind, offset)
        payload += struct.pack("<III", 0, 0, 0)  # functions, strings, string pushes
        r = self.ask(10, payload)
        check(r.u32() == 1 and r.u32() == watch_id, "watch reply head")
        v = r.value()
        r.done()
        return v

    def state(self, flags=0):
        r = self.ask(11, struct.pack("<i", flags))
        paused = r.u32()
        if not paused:
            return paused, None
        r.u32()
        r.u64()
        address = r.u64()
        position = r.u32() if address != 0xFFFFFFFFFFFFFFFF else None
        return paused, (address, position)


def profile(r):
    """The profiler's part of a status reply: None without frames, else the frame count, the three totals in ms and
    the call tree's nodes as (folded key, calls, microseconds, first child, next sibling)."""
    frames = r.s32()
    if frames == 0:
        return None
    check(frames > 0, "profiler frame count %d" % frames)
    totals = (r.f32(), r.f32(), r.f32())
    count = r.s32()
    nodes = [(r.u32(), r.u32(), r.u32(), r.s32(), r.s32()) for _ in range(count)] if count > 1 else []
    for _, _, _, child, sibling in nodes:
        check(-1 <= child < count and -1 <= sibling < count, "node links inside the tree")
    recording = r.u32()
    check(recording == 0, "no frame samples for newer game data")
    return frames, totals, nodes


def hello(link):
    r = link.ask(2)
    check(r.u32() == 0x5645525F and r.u32() == 17, "version section")
    r.u32()
    check(r.u32() == 0x434F4445, "code tag")
    codes = {}
    for _ in range(r.u32()):
        index = r.u32()
        codes[r.text()] = index
    check(r.u32() == 0x4F424A5F, "objects tag")
    check(r.u32() == 0, "no objects")
    check(r.u32() == 0x53435254, "scripts tag")
    scripts = {}
    for _ in range(r.u32()):
        index = r.u32()
        start = end = None
        if index != 0xFFFFFFFF:
            start, end = r.u64(), r.u64()
        scripts[r.text()] = (index, start, end)
    check(r.u32() == 0x46554E43, "functions tag")
    functions = [r.text() for _ in range(r.u32())]
    named = {}
    for _ in range(r.s32()):
        sid = r.s32()
        named[r.text()] = sid
    check(r.u32() == 0x43434F44, "rooms tag")
    for _ in range(r.u32()):
        r.text()
        if r.u32() != 0xFFFFFFFF:
            r.u64()
    check(r.u32() == 0, "room instance codes")
    check(r.u32() == 0x544D4C4E and r.u32() == 0, "timelines")
    r.done()
    return codes, scripts, functions, named


def session(port, fixture):
    link = Link(port)
    codes, scripts, functions, named = hello(link)
    check("main" in codes, "code list lacks main: %r" % codes)
    check("probe" in scripts and scripts["probe"][1], "scripts lack probe")
    check("debug_get_callstack" in functions, "built-in names")
    check(named.get("probe") == 100000 + fixture["probeScript"], "script ids")
    probe = scripts["probe"][1]

    paused, _, _ = link.status()
    check(paused == 0, "running at first")
    frames = link.watch(7, bytes.fromhex(fixture["watch"]), [("frames", 1, fixture["watchOffset"])])
    check(isinstance(frames, float), "watch value %r" % (frames,))
    check(link.watch(8, bytes.fromhex(fixture["watch"]), [("nosuchname", 1, fixture["watchOffset"])])
          == "Unable to evaluate", "watch on an unknown variable")

    # An unconditional breakpoint at the start of probe holds the game there.
    link.breakpoints([(probe, 1, b"")])
    link.wait_paused(1)
    paused, where = link.state()
    check(paused == 1 and where == (probe, 0), "held at probe's start: %r" % (where,))
    held = link.watch(7, bytes.fromhex(fixture["watch"]), [("frames", 1, fixture["watchOffset"])])
    # Step into: the game stops again on the next line of probe.
    link.send(6, struct.pack("<I", 0))
    link.wait_paused(1)
    paused, where = link.state()
    check(where[0] == probe and where[1] == fixture["secondLine"], "stepped to the next line: %r" % (where,))
    # Step over from probe's last line: the next stop is back in main, after the call.
    link.send(6, struct.pack("<I", 1))
    link.wait_paused(1)
    paused, where = link.state()
    check(where[0] != probe and where[1] == fixture["mainAfterCall"], "step over past probe's end: %r" % (where,))
    # Resumed, the breakpoint holds the game at probe's start again; step out stops in main.
    link.send(4)
    link.wait_paused(1)
    paused, where = link.state()
    check(where == (probe, 0), "held at probe's start again: %r" % (where,))
    link.send(6, struct.pack("<I", 2))
    link.wait_paused(1)
    paused, where = link.state()
    check(where[0] != probe and where[1] == fixture["mainAfterCall"], "step out of probe: %r" % (where,))
    link.breakpoints([(probe, 0, b"")])
    link.send(4)
    link.wait_paused(0)
    end = time.time() + 10
    while link.watch(7, bytes.fromhex(fixture["watch"]), [("frames", 1, fixture["watchOffset"])]) < held + 3:
        check(time.time() < end, "frames do not advance after resume")

    # Conditions: false never holds; true and broken ones hold.
    link.breakpoints([(probe, 1, bytes.fromhex(fixture["falseCondition"]))])
    start = link.watch(7, bytes.fromhex(fixture["watch"]), [("frames", 1, fixture["watchOffset"])])
    end = time.time() + 10
    while True:
        paused, _, _ = link.status()
        check(paused == 0, "a false condition held the game")
        now = link.watch(7, bytes.fromhex(fixture["watch"]), [("frames", 1, fixture["watchOffset"])])
        if now >= start + 5:
            break
        check(time.time() < end, "frames do not advance under a false condition")
    for name in ("trueCondition", "brokenCondition"):
        link.breakpoints([(probe, 0, b"")])
        link.breakpoints([(probe, 1, bytes.fromhex(fixture[name]))])
        link.wait_paused(1)
        link.breakpoints([(probe, 0, b"")])
        link.send(4)
        link.wait_paused(0)

    # The profiler: switched on by the status flags, its figures come from the next finished frame on; probe's calls
    # are counted under its code index; switched off, no frame is counted any more.
    end = time.time() + 10
    while True:
        link.status(flags=1)
        if link.profile and any(key == 100000 + fixture["probeScript"] and calls > 0
                                for key, calls, _, _, _ in link.profile[2]):
            break
        check(time.time() < end, "no profile of probe: %r" % (link.profile,))
    frames, (frame_ms, step_ms, _), nodes = link.profile
    check(nodes[0][0] == 0 and frame_ms >= 0 and step_ms >= 0, "profile root and totals")
    link.status(flags=0)
    link.status(flags=0)
    check(link.profile is None, "profiling still on after flags 0")

    # Pause between frames: no code is current.
    link.send(3)
    link.wait_paused(1)
    check(link.state() == (1, (0xFFFFFFFFFFFFFFFF, None)), "paused between frames")
    link.send(4)
    link.wait_paused(0)

    # Data structures: pages, missing ones, a write-back.
    def ds(kind, id_, start):
        r = link.ask(13, struct.pack("<IIIi", 1, kind, id_, start))
        check(r.u32() == 1 and r.u32() == kind and r.u32() == id_, "ds head")
        check(r.u32() == (start if start >= 0 else 0), "ds start")
        return r

    r = ds(0, fixture["list"], 100)
    check(r.u32() == 120 and r.u32() == 20, "list page from 100")
    values = [r.value() for _ in range(20)]
    check(values[0] == 100.0 and values[19] == 119.0, "list values %r" % values[:3])
    r.done()
    r = ds(0, fixture["list"], -1)
    check(r.u32() == 120 and r.u32() == 0, "list from -1")
    r.done()
    r = ds(5, fixture["grid"], -1)
    check((r.u32(), r.u32(), r.u32()) == (30, 20, 0), "grid of 600 cells sends no column")
    r.done()
    r = ds(5, fixture["grid"], 3)
    check((r.u32(), r.u32(), r.u32()) == (30, 20, 1), "grid column 3")
    check([r.value() for _ in range(20)] == [float(3 + 100 * y) for y in range(20)], "grid column values")
    r.done()
    r = ds(1, fixture["map"], -1)
    check(r.u32() == 2 and r.u32() == 2, "map")
    pairs = dict((r.value(), r.value()) for _ in range(2))
    check(pairs == {"bait": 3.0, "line": "braided"}, "map pairs %r" % pairs)
    r.done()
    r = ds(2, 999, 0)
    check(r.u32() == 0xFFFFFFFF, "missing structure")
    r.done()
    r = link.ask(17, struct.pack("<IIIII", 0, fixture["list"], 5, 0, 0) + struct.pack("<d", 42.5))
    check(r.u32() == 1, "element written")
    r = link.ask(17, struct.pack("<IIIII", 0, fixture["list"], 500, 0, 1) + text("far"))
    check(r.u32() == 0, "element past the end refused")
    r = ds(0, fixture["list"], 5)
    check(r.u32() == 120 and r.u32() == 50 and r.value() == 42.5, "written element reads back")

    # Buffers: the last page, a missing buffer.
    r = link.ask(16, struct.pack("<iiIiI", 2, fixture["buffer"], 5, 9999, 0))
    check(r.u32() == 2 and r.u32() == fixture["buffer"], "buffer head")
    size, _, _, _, offset, n = (r.u32() for _ in range(6))
    check((size, offset, n) == (2500, 2048, 452), "last page %r" % ((size, offset, n),))
    check(r.take("<%ds" % n) == bytes((2048 + i) & 0xFF for i in range(452)), "page bytes")
    check(r.u32() == 9999 and r.u32() == 0xFFFFFFFF, "missing buffer")
    r.done()

    # Structs and arrays only by a live object of their kind.
    struct_at, array_at = int(fixture["struct"], 16), int(fixture["array"], 16)
    r = link.ask(8, struct.pack("<IQQQ", 3, struct_at, array_at, 0))
    check(r.u32() == 3 and r.u64() == struct_at and r.u32() == 1, "struct found")
    members = dict((r.text(), r.value()) for _ in range(r.u32()))
    check(members.get("hooks") == 4.0, "struct members %r" % members)
    check(r.u64() == array_at and r.u32() == 0, "an array is no struct")
    check(r.u64() == 0 and r.u32() == 0, "null struct")
    r.done()
    r = link.ask(12, struct.pack("<IQiQi", 2, array_at, 0, struct_at, 0))
    check(r.u32() == 2 and r.u64() == array_at, "array head")
    n = r.u32()
    check(n == 3 and r.u32() == 0 and r.u32() == 3, "array counts")
    check([r.value() for _ in range(3)] == [1.0, 2.0, 3.0], "array values")
    check(r.u64() == struct_at and r.u32() == 0 and r.u32() == 0 and r.u32() == 0, "a struct is no array")
    r.done()

    # Instances, pixels, the picked instance, a batch, the debug information.
    r = link.ask(7, struct.pack("<IIII", 3, 0xFFFFFFFF, 123456, 100777))
    check(r.u32() == 3 and r.u32() == 0xFFFFFFFF and r.u32() == 0 and r.u32() == 123456 and r.u32() == 0,
          "no such instances")
    live = (r.u32(), r.u32(), r.u32(), r.s32(), r.f32(), r.f32())
    check(live == (100777, 1, 100777, fixture["fishObject"], 48.0, 96.0), "the live instance: found, id, object, x, y: %r" % (live,))
    # Pixels: a whole texture, a surface's texture, a missing texture and a missing surface.
    r = link.ask(18, struct.pack("<iIIIIIIII", 4, fixture["texture"], 1, fixture["surface"], 0, 9999, 1, 9999, 0))
    check(r.u32() == 4, "pixels count")
    check((r.s32(), r.s32(), r.u32(), r.u32(), r.u32()) == (fixture["texture"], -1, 8, 4, 128), "texture pixels head")
    r.take("<128s")
    check((r.s32(), r.s32(), r.u32(), r.u32(), r.u32()) == (fixture["surfaceTexture"], fixture["surface"], 16, 8, 512),
          "surface pixels head")
    r.take("<512s")
    check(r.s32() == -1 and r.s32() == -1, "pixels of a missing texture and surface")
    r.done()
    r = link.ask(15)
    check(r.s32() == -1, "nothing picked")
    r.done()
    r = link.ask(19, struct.pack("<iiIiI", 2, 1, 77, 0, 15))
    check(r.u32() == 2 and r.u32() == 1 and r.u32() == 0 and r.u32() == 77, "batch status head")
    r.at = len(r.data) - 8
    check(r.u32() == 15 and r.s32() == -1, "batch picked entry")
    r = link.ask(21)
    check(r.u32() == 0 and r.take("<%ds" % (len(r.data) - 4)) == bytes.fromhex(fixture["qodebug"]), "debug info")

    # Restart and quit: no replies; then the debugger leaves.
    link.send(14)
    link.send(20)
    paused, _, _ = link.status()
    check(paused == 0, "running after restart")
    link.conn.close()


HOSTILE = [
    ("short header", struct.pack("<III", MAGIC, 44, 12)),
    ("length past the packet", struct.pack("<IIII", MAGIC, 44, 15, 1)),
    ("status without flags", packet(1, struct.pack("<I", 5))),
    ("unknown command in a batch", packet(19, struct.pack("<ii", 1, 2))),
    ("negative batch count", packet(19, struct.pack("<i", -1))),
    ("batch count past the packet", packet(19, struct.pack("<i", 1000))),
    ("instance count past the packet", packet(7, struct.pack("<II", 0x40000000, 1))),
    ("struct count negative", packet(8, struct.pack("<i", -5))),
    ("watch text past the packet", packet(10, struct.pack("<III", 1, 7, 0xFFFFFFF0))),
    ("watch fix-up out of range", packet(10, struct.pack("<II", 1, 7) + text("w") + struct.pack("<I", 4) +
                                        b"\0\0\0\0" + struct.pack("<I", 1) + text("x") +
                                        struct.pack("<III", 1, 1, 4000) + struct.pack("<III", 0, 0, 0))),
    ("breakpoint condition past the packet", packet(9, struct.pack("<IQII", 1, 0, 1, 99))),
    ("set element text past the packet", packet(17, struct.pack("<IIIIII", 0, 0, 0, 0, 1, 50))),
    ("step mode out of range", packet(6, struct.pack("<I", 7))),
    ("engine packet on the debug link", struct.pack("<III", 0xDEADC0DE, 12, 4) + b"fish"),
    ("bytes after the request", packet(2, b"extra")),
]


def hostile(port):
    # Nothing is read before the handshake: a request in its place closes the connection.
    conn = connect(port, handshake=False)
    read_exact(conn, len(GREETING))
    conn.sendall(packet(2) + b"\0" * 4)
    check(closed_within(conn), "a request before the handshake was not refused")
    conn.close()
    for name, data in HOSTILE:
        conn = connect(port)
        conn.sendall(data)
        check(closed_within(conn), "link stayed open after: " + name)
        conn.close()
    # The game still answers.
    link = Link(port)
    r = link.ask(15)
    check(r.s32() == -1, "picked after the hostile requests")
    link.conn.close()


def dialog(port):
    """While a modal dialog holds the game's main thread, the debugger thread answers: the event log and the game's
    console lines reach the status replies."""
    link = Link(port)
    events, output = [], ""
    end = time.time() + 20
    while True:
        _, got, text_ = link.status()
        events += got
        output += text_
        if (1, "fishing dialog") in events and "line from the game" in output:
            break
        check(time.time() < end, "events %r and output %r" % (events, output))
    link.conn.close()


def refused(port):
    """Closed before any answer: the greeting's answer, if sent at all, is never acknowledged."""
    received = b""
    try:
        conn = connect(port, handshake=False)
        try:
            conn.sendall(ANSWER)
        except OSError:
            pass
        conn.settimeout(5.0)
        while True:
            piece = conn.recv(4096)
            if not piece:
                break
            received += piece
    except socket.timeout:
        raise Fail("another user's debugger was kept")
    except (ConnectionResetError, BrokenPipeError) as e:
        print("closed: %s" % e, flush=True)
    check(ACK not in received, "another user's debugger was answered")


def main():
    mode, port = sys.argv[1], int(sys.argv[2])
    try:
        if mode == "session":
            session(port, json.loads(sys.argv[3]))
        elif mode == "hostile":
            hostile(port)
        elif mode == "dialog":
            dialog(port)
        elif mode == "refused":
            refused(port)
        else:
            raise Fail("unknown mode " + mode)
    except (Fail, OSError) as e:
        print("fail: %s" % e, flush=True)
        return 1
    print("ok", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
