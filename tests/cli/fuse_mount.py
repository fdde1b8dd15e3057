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
