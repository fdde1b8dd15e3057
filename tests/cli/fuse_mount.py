"""Unmounting the FUSE stand-in (bench/slow_fs.c), for its test and for the benchmark."""
import os
import subprocess
import time


def unmount(mount):
    """Unmounts the stand-in, waiting while the kernel still releases files a run closed."""
    for _ in range(100):
        if subprocess.run(["fusermount3", "-u", mount], stderr=subprocess.DEVNULL).returncode == 0:
            return
        time.sleep(0.1)
    subprocess.run(["fusermount3", "-u", "-z", mount], check=False)


def stop(server, mount):
    """Unmounts the stand-in and waits for its process `server` to end; its standard error
    (what it counted), when that was piped. A mount namespace made while it was mounted
    (another program's `unshare -m` on the same machine) keeps a copy of the mount that this
    unmount leaves alone, and the stand-in serves that copy until its connection is ended: as
    root, through the kernel's own switch for it (what `fusermount3 -u` does where no copy is
    left), else by a signal, as its own Ctrl+C would."""
    connection = None
    try:
        connection = f"/sys/fs/fuse/connections/{os.minor(os.stat(mount).st_dev)}/abort"
    except OSError:
        pass
    unmount(mount)
    try:
        return server.communicate(timeout=5)[1]
    except subprocess.TimeoutExpired:
        pass
    try:
        if connection:
            with open(connection, "w") as switch:
                switch.write("1")
            return server.communicate(timeout=10)[1]
    except (OSError, subprocess.TimeoutExpired):
        pass
    server.terminate()
    return server.communicate(timeout=30)[1]
