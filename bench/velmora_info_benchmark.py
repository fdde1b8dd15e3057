#!/usr/bin/env python3
"""Times the built velmora-info as a whole process over a folder of 500 images of 1 MiB each,
all in the page cache, against `cat` of the same files into /dev/null in the same run, and
prints the ratio (velmora-info / cat) on its last line. velmora-info reads about 140 bytes of
each image; cat reads every byte.

Usage: velmora_info_benchmark.py [PROGRAM] [--rounds N]
PROGRAM defaults to build/linux/src/velmora-info.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from firmware_fields import FIELDS  # noqa: E402

IMAGES = 500
IMAGE_BYTES = 1 << 20


def make_images(folder):
    paths = []
    for index in range(IMAGES):
        # Distinct bytes per file, so no two files share pages in the cache.
        image = bytearray(os.urandom(IMAGE_BYTES))
        for row, (_, first, last) in enumerate(FIELDS):
            text = f"IMAGE {index:03} ROW {row}".encode()
            image[first:last + 1] = text.ljust(last - first + 1, b"\0")
        path = os.path.join(folder, f"image-{index:03}.bin")
        with open(path, "wb") as file:
            file.write(image)
        paths.append(path)
    return paths


def timed(command):
    started = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default="build/linux/src/velmora-info")
    parser.add_argument("--rounds", type=int, default=21)
    arguments = parser.parse_args()
    program = os.path.abspath(arguments.program)

    folder = tempfile.mkdtemp(prefix="velmora-info-bench-")
    try:
        paths = make_images(folder)
        info = [program, folder]
        cat = ["cat"] + paths
        # Once each before timing: every page in the cache, both programs loaded.
        timed(cat)
        timed(info)
        info_times, cat_times = [], []
        # Interleaved, so that a change in the machine's load touches both alike.
        for _ in range(arguments.rounds):
            info_times.append(timed(info))
            cat_times.append(timed(cat))
        info_median = statistics.median(info_times)
        cat_median = statistics.median(cat_times)
        print(f"{IMAGES} images of {IMAGE_BYTES} bytes, median of {arguments.rounds} runs each")
        print(f"velmora-info {info_median * 1000:8.2f} ms  (min {min(info_times) * 1000:.2f})")
        print(f"cat          {cat_median * 1000:8.2f} ms  (min {min(cat_times) * 1000:.2f})")
        print(f"ratio velmora-info / cat: {info_median / cat_median:.3f}")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
