#!/usr/bin/env python3
"""Independent peers of the network tests, on 127.0.0.1. Each mode prints "port N" once it listens (when it does),
then "ok" when everything it checked held, or "fail: reason"; the exit status is 0 only for "ok".

Modes:
  handshake-server   an engine-style server written from the wire layout: greeting, answer check, acknowledgement,
                     then one framed packet in, its reverse and two more packets out in one segment.
  ws-client PORT     a WebSocket client (python3-websockets) of the engine's WebSocket server: the handshake over
                     binary messages, framed packets, a text message, a fragmented message, ping, a 200-byte and a
                     70,000-byte message, then a close with code 4001.
  ws-server [CERT KEY]  a WebSocket echo server (TLS with the certificate when given): each message comes back with
                     its own type; the text "frag" is answered in three fragments; "close" closes with code 4002. With
                     PW_EXPECT_PROTOCOL set, the first client must have asked for that subprotocol.
"""
import asyncio
import os
import socket
import ssl
import struct
import sys

GREETING = b"PLINTHWORK:HELLO!\0"
ANSWER = struct.pack("<III", 0x504C4E31, 0x544E4C43, 16)
ACK = struct.pack("<III", 0x504C4E32, 0x52565253, 12)
MAGIC = 0xDEADC0DE


def framed(payload):
    return struct.pack("<III", MAGIC, 12, len(payload)) + payload


def say(text):
    print(text, flush=True)


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        piece = conn.recv(n - len(data))
        if not piece:
            raise RuntimeError("stream ended after %d of %d bytes" % (len(data), n))
        data += piece
    return data


def handshake_server():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(20)
    say("port %d" % listener.getsockname()[1])
    conn, _ = listener.accept()
    conn.settimeout(20)
    conn.sendall(GREETING)
    answer = read_exact(conn, 16)
    if answer[:12] != ANSWER[:12]:
        return "answer %r" % answer
    conn.sendall(ACK)
    head = read_exact(conn, 12)
    magic, size, length = struct.unpack("<III", head)
    if magic != MAGIC or size != 12:
        return "header %r" % head
    payload = read_exact(conn, length)
    conn.sendall(framed(payload[::-1]) + framed(b"second") + framed(b""))
    # The engine closes its side when the test is done.
    if conn.recv(1) != b"":
        return "data after the packet"
    return "ok"


async def ws_client(port):
    import websockets

    async with websockets.connect("ws://127.0.0.1:%d/game" % port, max_size=None, ping_interval=None) as ws:
        greeting = await ws.recv()
        if greeting != GREETING:
            return "greeting %r" % greeting
        await ws.send(ANSWER + b"\0\0\0\0")
        ack = await ws.recv()
        if ack != ACK:
            return "ack %r" % ack
        await ws.send(framed(b"one") + framed(b"two"))  # two packets in one message
        await ws.send("plain text")
        await ws.send([b"frag", b"men", b"ted"])  # one message in three frames
        pong = await ws.ping(b"are you there")
        await asyncio.wait_for(pong, 10)
        await ws.send(b"m" * 200)
        await ws.send(b"L" * 70000)
        # The engine echoes every message back as a packet of its own; the test tells it when to.
        reply = await ws.recv()
        if reply != framed(b"echo"):
            return "reply %r" % reply
        text = await ws.recv()
        if text != "as text":
            return "text reply %r" % text
        big = await ws.recv()
        if big != framed(b"B" * 70000):
            return "big reply of %d bytes" % len(big)
        await ws.close(code=4001, reason="done")
    return "ok"


async def ws_server(cert, key):
    import websockets

    context = None
    if cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
    done = asyncio.get_running_loop().create_future()

    async def serve(ws, path=None):
        try:
            async for message in ws:
                if message == "frag":
                    await ws.send(["fr", "ag", "ment"])
                elif message == "close":
                    await ws.close(code=4002, reason="bye")
                    break
                else:
                    await ws.send(message)
        finally:
            if not done.done():
                done.set_result(ws.request_headers.get("Sec-WebSocket-Protocol", ""))

    async with websockets.serve(serve, "127.0.0.1", 0, ssl=context, max_size=None, ping_interval=None) as server:
        say("port %d" % server.sockets[0].getsockname()[1])
        protocol = await asyncio.wait_for(done, 30)
    expected = os.environ.get("PW_EXPECT_PROTOCOL")
    if expected is not None and protocol != expected:
        return "subprotocol %r" % protocol
    return "ok"


def main():
    mode = sys.argv[1]
    try:
        if mode == "handshake-server":
            result = handshake_server()
        elif mode == "ws-client":
            result = asyncio.run(ws_client(int(sys.argv[2])))
        elif mode == "ws-server":
            cert = sys.argv[2] if len(sys.argv) > 3 else None
            key = sys.argv[3] if len(sys.argv) > 3 else None
            result = asyncio.run(ws_server(cert, key))
        else:
            result = "unknown mode"
    except Exception as e:  # reported to the test
        result = "%s: %s" % (type(e).__name__, e)
    say(result if result == "ok" else "fail: " + result)
    sys.exit(0 if result == "ok" else 1)


if __name__ == "__main__":
    main()
