#!/usr/bin/python3
"""A loopback OpenSSH server for the SFTP publishing tests.

  sshd_server.py WORKDIR HOST_KEY AUTHORIZED_KEYS [START [FORCE_COMMAND]]

Runs /usr/sbin/sshd (Debian openssh-server) in the foreground on 127.0.0.1 on a free
port with its own configuration in WORKDIR, the host key HOST_KEY and the public keys
of AUTHORIZED_KEYS, and prints the port on the first line of standard output once the
server takes connections. SIGTERM stops it. sshd is started by its absolute path (it
refuses to re-execute itself otherwise); as root it needs its privilege separation
folder, which is created when it is missing. With START, SFTP sessions begin in that
folder (internal-sftp -d) instead of the user's home, as a host's log-on folder.
With FORCE_COMMAND, every session runs that program instead (sshd's ForceCommand, the
asked-for command in SSH_ORIGINAL_COMMAND): a shell session that should not begin in
the home (rsync's) or whose PATH lacks a program.
"""
import os
import signal
import socket
import subprocess
import sys
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    work, host_key, authorized = sys.argv[1:4]
    start = sys.argv[4] if len(sys.argv) > 4 and sys.argv[4] else None
    force = sys.argv[5] if len(sys.argv) > 5 else None
    if os.geteuid() == 0:
        os.makedirs("/run/sshd", mode=0o755, exist_ok=True)
    sftp = "internal-sftp" + (f" -d {start}" if start else "")
    for attempt in range(5):
        port = free_port()
        config = os.path.join(work, "sshd_config")
        with open(config, "w") as f:
            f.write(f"""ListenAddress 127.0.0.1:{port}
HostKey {host_key}
AuthorizedKeysFile {authorized}
PidFile none
StrictModes no
UsePAM no
PermitRootLogin yes
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication yes
MaxAuthTries 10
Subsystem sftp {sftp}
LogLevel ERROR
""" + (f"ForceCommand {force}\n" if force else ""))
        proc = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", config],
                                stdout=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        ready = False
        while time.monotonic() < deadline and proc.poll() is None:
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=1) as c:
                    c.settimeout(5)
                    ready = c.recv(4).startswith(b"SSH-")
                    if ready:
                        break
            except OSError:
                time.sleep(0.05)
        if ready:
            break
        if proc.poll() is None:
            proc.kill()
        proc.wait()
    else:
        sys.exit("sshd did not start")

    def stop(*_):
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    print(port, flush=True)
    proc.wait()


if __name__ == "__main__":
    main()
