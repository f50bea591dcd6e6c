#!/usr/bin/python3
"""A real FTP server from Debian on 127.0.0.1, for the publishing tests.

  ftpd_server.py KIND SERVERS WORK USER PASSWORD [CERT KEY]

KIND is vsftpd, proftpd or pure-ftpd; SERVERS the folder into which scripts/test unpacked
their Debian packages; WORK a folder of the test's own. The server keeps close to how
Debian ships it (no chroot where it has none, overwriting allowed, TLS session reuse on
data connections required where it is the default) and logs the user on in
WORK/top/home, which is not the root of the server's file system:

- vsftpd runs as the user who starts it, which allows only anonymous log-ons (USER and
  PASSWORD are not used); its PWD names WORK/top/home as it is.
- proftpd knows USER from a passwd-format file of its own (mod_auth_file); PWD as vsftpd.
- pure-ftpd knows USER from its own user database; it shuts its users in, here in
  WORK/top, so PWD names "/home".

With CERT and KEY (PEM files, RSA: vsftpd's default ciphers take nothing else), explicit TLS is required on the control and the data
connections. The first line of standard output is the port, printed once the server
greets; SIGTERM stops the server and every process it started.
"""
import os
import pwd
import grp
import signal
import socket
import subprocess
import sys
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def sha512_crypt(password):
    return subprocess.run(["/usr/bin/openssl", "passwd", "-6", "-stdin"], input=password,
                          text=True, check=True, capture_output=True).stdout.strip()


def vsftpd(servers, work, port, user, password, tls):
    home = os.path.join(work, "top", "home")
    empty = os.path.join(work, "empty")
    os.makedirs(empty, exist_ok=True)
    config = os.path.join(work, "vsftpd.conf")
    lines = [
        "listen=YES", "listen_ipv6=NO", "listen_address=127.0.0.1", f"listen_port={port}",
        "background=NO", "run_as_launching_user=YES",
        f"ftp_username={pwd.getpwuid(os.geteuid()).pw_name}",
        "anonymous_enable=YES", "local_enable=NO", "no_anon_password=YES",
        "write_enable=YES", "anon_upload_enable=YES", "anon_mkdir_write_enable=YES",
        "anon_other_write_enable=YES", "anon_umask=022", f"anon_root={home}",
        f"secure_chroot_dir={empty}", "xferlog_enable=NO", "use_localtime=YES",
    ]
    if tls:
        lines += ["ssl_enable=YES", "allow_anon_ssl=YES", "force_anon_logins_ssl=YES",
                  "force_anon_data_ssl=YES", f"rsa_cert_file={tls[0]}",
                  f"rsa_private_key_file={tls[1]}"]
    with open(config, "w") as f:
        f.write("\n".join(lines) + "\n")
    return [os.path.join(servers, "usr/sbin/vsftpd"), config]


def proftpd(servers, work, port, user, password, tls):
    home = os.path.join(work, "top", "home")
    uid, gid = os.geteuid(), os.getegid()
    passwd = os.path.join(work, "ftpd.passwd")
    group = os.path.join(work, "ftpd.group")
    with open(passwd, "w") as f:
        f.write(f"{user}:{sha512_crypt(password)}:"
                f"{uid}:{gid}::{home}:/bin/sh\n")
    with open(group, "w") as f:
        f.write(f"{user}:x:{gid}:\n")
    os.chmod(passwd, 0o600)
    os.chmod(group, 0o600)
    config = os.path.join(work, "proftpd.conf")
    lines = [
        'ServerName "lark test"', "ServerType standalone", "DefaultServer on",
        f"Port {port}", "DefaultAddress 127.0.0.1", "SocketBindTight on", "UseIPv6 off",
        f"User {pwd.getpwuid(uid).pw_name}", f"Group {grp.getgrgid(gid).gr_name}",
        f"PidFile {work}/proftpd.pid", f"ScoreboardFile {work}/proftpd.scoreboard",
        f"DelayTable {work}/proftpd.delay", "WtmpLog off", "UseReverseDNS off",
        "AuthOrder mod_auth_file.c", f"AuthUserFile {passwd}", f"AuthGroupFile {group}",
        "RequireValidShell off", f"SystemLog {work}/proftpd.log", "TransferLog none",
        "<Directory />", "  AllowOverwrite on", "</Directory>",
    ]
    if uid == 0:
        lines.append("RootLogin on")
    if tls:
        lines += [f"ModulePath {servers}/usr/lib/proftpd", "LoadModule mod_tls.c",
                  "TLSEngine on", f"TLSRSACertificateFile {tls[0]}",
                  f"TLSRSACertificateKeyFile {tls[1]}", "TLSRequired on",
                  f"TLSLog {work}/tls.log"]
    with open(config, "w") as f:
        f.write("\n".join(lines) + "\n")
    return [os.path.join(servers, "usr/sbin/proftpd"), "-n", "-q", "-c", config]


def pure_ftpd(servers, work, port, user, password, tls):
    top = os.path.join(work, "top")
    # As root, pure-ftpd takes no user of uid 0: the files belong to "nobody" then.
    uid, gid = (os.geteuid(), os.getegid()) if os.geteuid() != 0 else (65534, 65534)
    for folder, _, _ in os.walk(top):
        os.chown(folder, uid, gid)
    text = os.path.join(work, "pureftpd.passwd")
    db = os.path.join(work, "pureftpd.pdb")
    # pure-pw's own hash (argon2id, thousands of rounds) costs seconds at every log-on;
    # pure-ftpd takes a crypt(3) hash as well.
    with open(text, "w") as f:
        f.write(f"{user}:{sha512_crypt(password)}:{uid}:{gid}::{top}/./home/./::::::::::::\n")
    os.chmod(text, 0o600)
    subprocess.run([os.path.join(servers, "usr/bin/pure-pw"), "mkdb", db, "-f", text],
                   check=True, stdout=subprocess.DEVNULL)
    args = [os.path.join(servers, "usr/sbin/pure-ftpd"), "-S", f"127.0.0.1,{port}",
            "-l", f"puredb:{db}", "-E", "-H"]
    if tls:
        combined = os.path.join(work, "pure-ftpd.pem")
        with open(combined, "w") as f:
            f.write(open(tls[0]).read() + open(tls[1]).read())
        os.chmod(combined, 0o600)
        args += ["-Y", "3", "-2", combined]
    return args


KINDS = {"vsftpd": vsftpd, "proftpd": proftpd, "pure-ftpd": pure_ftpd}


def greets(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1) as c:
            c.settimeout(10)
            seen = b""
            while b"\n" not in seen:
                chunk = c.recv(512)
                if not chunk:
                    return False
                seen += chunk
            return seen.startswith(b"220")
    except OSError:
        return False


def main():
    kind, servers, work, user, password = sys.argv[1:6]
    tls = sys.argv[6:8] if len(sys.argv) >= 8 else None
    os.makedirs(os.path.join(work, "top", "home"), exist_ok=True)
    for attempt in range(5):
        port = free_port()
        args = KINDS[kind](servers, work, port, user, password, tls)
        proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + 60
        ready = False
        while time.monotonic() < deadline and proc.poll() is None:
            if greets(port):
                ready = True
                break
            time.sleep(0.05)
        if ready:
            break
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
    else:
        sys.exit(f"{kind} did not start")

    def stop(*_):
        # The servers fork a process per session: the whole group goes.
        try:
            os.killpg(proc.pid, signal.SIGTERM)
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    print(port, flush=True)
    proc.wait()


if __name__ == "__main__":
    main()
