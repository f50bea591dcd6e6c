#!/usr/bin/python3
"""A delaying TCP proxy on loopback, for the publishing benchmark.

  delay_proxy.py DELAY_MS LISTEN_HOST TARGET_HOST PORT [PORT ...]

For every PORT (or FIRST-LAST range) it listens on LISTEN_HOST:PORT and joins each
connection to TARGET_HOST:PORT, holding every byte back DELAY_MS milliseconds in each
direction (a round trip of twice that). Prints "ready" once every port listens; SIGTERM
stops it.

Why it is shaped so: each direction is a delay line (a chunk leaves DELAY_MS after it
arrived, the next one does not wait for it), not a pause per chunk, so that the proxy adds
latency as a long link does without cutting its bandwidth; a client that streams (rsync)
pays the delay once, one that waits for a reply per file pays it per file, which is what
the benchmark compares. The same port numbers on another loopback address let passive
FTP's data connections go through it too: the FTP server listens on 127.0.0.1 and names
127.0.0.2 in its PASV replies (vsftpd's pasv_address), so the client connects to the
proxy for the data as for the control connection, on every port of the passive range.
"""
import asyncio
import signal
import sys


async def delay_line(reader, writer, delay):
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def take():
        try:
            while True:
                data = await reader.read(1 << 16)
                queue.put_nowait((loop.time() + delay, data))
                if not data:
                    return
        except (ConnectionError, OSError):
            queue.put_nowait((loop.time() + delay, b""))

    async def give():
        try:
            while True:
                due, data = await queue.get()
                wait = due - loop.time()
                if wait > 0:
                    await asyncio.sleep(wait)
                if not data:
                    if writer.can_write_eof():
                        writer.write_eof()
                    return
                writer.write(data)
                await writer.drain()
        except (ConnectionError, OSError):
            pass

    await asyncio.gather(take(), give())


async def join(client_reader, client_writer, target_host, port, delay):
    try:
        server_reader, server_writer = await asyncio.open_connection(target_host, port)
    except OSError:
        client_writer.close()
        return
    await asyncio.gather(delay_line(client_reader, server_writer, delay),
                         delay_line(server_reader, client_writer, delay))
    for w in (client_writer, server_writer):
        try:
            w.close()
        except OSError:
            pass


def ports(words):
    for word in words:
        first, _, last = word.partition("-")
        yield from range(int(first), int(last or first) + 1)


async def main():
    delay = float(sys.argv[1]) / 1000.0
    listen_host, target_host = sys.argv[2], sys.argv[3]
    servers = []
    for port in ports(sys.argv[4:]):
        servers.append(await asyncio.start_server(
            lambda r, w, p=port: join(r, w, target_host, p, delay), listen_host, port,
            reuse_address=True))
    print("ready", flush=True)
    stop = asyncio.Event()
    asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, stop.set)
    await stop.wait()
    for s in servers:
        s.close()


if __name__ == "__main__":
    asyncio.run(main())
