"""Unmounting the FUSE stand-in (bench/slow_fs.c), for its test and for the benchmark."""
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
    unmount leaves alone, and the stand-in serves that copy until it is told to stop: then it
    is, as its own Ctrl+C would."""
    unmount(mount)
    try:
        return server.communicate(timeout=5)[1]
    except subprocess.TimeoutExpired:
        server.terminate()
        return server.communicate(timeout=30)[1]
