#!/usr/bin/env python3
"""Times the built velmora-info as a whole process against its floor, in one run, and measures
its peak memory as the tree grows.

The floor (velmora_info_floor, built with the benchmarks) is the least any such tool must do: a
readdir walk, and open, fstat, the five preads and close for every image; it prints nothing.
Runs are whole processes, interleaved so that a change in the machine's load touches all alike;
the figures are medians. Over:

  (a) 500 images of 1 MiB in one folder, all in the page cache (also against `cat` of the same
      files into /dev/null: cat reads every byte, velmora-info about 140 of each);
  (b) 100,000 complete images (sparse, 982,971 bytes) in 1,000 folders of 100.

Then the peak resident memory of velmora-info (text and --json) over 1,000 images in 10 folders
and over (b). The last lines give the ratios; goals: both time ratios at most 1.10, the memory
at 100,000 files at most 1.5 times that at 1,000.

Usage: velmora_info_benchmark.py [PROGRAM] [--floor FLOOR] [--rounds N]
PROGRAM defaults to build/linux/src/velmora-info, FLOOR to build/linux/bench/velmora_info_floor;
velmora_peak_memory, beside FLOOR, measures the memory.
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
from firmware_fields import FIELDS as NAMED_FIELDS, WHOLE_IMAGE_LENGTH  # noqa: E402

IMAGE_BYTES = 1 << 20
COMPLETE_BYTES = WHOLE_IMAGE_LENGTH
FIELDS = [(first, last) for _, first, last in NAMED_FIELDS]


def window_texts(index):
    return [(first, f"IMAGE {index:06} ROW {row}".encode().ljust(last - first + 1, b"\0"))
            for row, (first, last) in enumerate(FIELDS)]


def make_dense(folder, count):
    """`count` images of 1 MiB of distinct bytes, so no two files share pages in the cache."""
    os.makedirs(folder)
    paths = []
    for index in range(count):
        image = bytearray(os.urandom(IMAGE_BYTES))
        for first, text in window_texts(index):
            image[first:first + len(text)] = text
        path = os.path.join(folder, f"image-{index:03}.bin")
        with open(path, "wb") as file:
            file.write(image)
        paths.append(path)
    return paths


def make_sparse(folder, folders, per_folder):
    """Complete images that cost only the pages of their five windows."""
    for outer in range(folders):
        inner = os.path.join(folder, f"folder-{outer:04}")
        os.makedirs(inner)
        for index in range(per_folder):
            fd = os.open(os.path.join(inner, f"image-{index:03}.bin"),
                         os.O_WRONLY | os.O_CREAT, 0o644)
            os.ftruncate(fd, COMPLETE_BYTES)
            for first, text in window_texts(outer * per_folder + index):
                os.pwrite(fd, text, first)
            os.close(fd)


def run(command):
    """Wall time in seconds of one whole process."""
    started = time.perf_counter()
    completed = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - started
    if completed.returncode != 0:
        raise SystemExit(f"{command[0]} failed with status {completed.returncode}")
    return elapsed


def peak_memory(launcher, command):
    """The peak resident memory in KiB of one run of `command`."""
    completed = subprocess.run([launcher] + command, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, check=True)
    return int(completed.stderr.decode().split()[-1])


def medians(commands, rounds):
    """The median time of each command, run in turn `rounds` times after one warming run."""
    for command in commands.values():
        run(command)
    times = {name: [] for name in commands}
    for _ in range(rounds):
        for name, command in commands.items():
            times[name].append(run(command))
    return {name: statistics.median(values) for name, values in times.items()}


def report(title, result, floor="floor"):
    print(title)
    for name, seconds in result.items():
        ratio = "" if name == floor else f"  {seconds / result[floor]:.3f}x {floor}"
        print(f"  {name:<18} {seconds * 1000:9.2f} ms{ratio}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default="build/linux/src/velmora-info")
    parser.add_argument("--floor", default="build/linux/bench/velmora_info_floor")
    parser.add_argument("--rounds", type=int, default=21)
    arguments = parser.parse_args()
    program = os.path.abspath(arguments.program)
    floor = os.path.abspath(arguments.floor)
    launcher = os.path.join(os.path.dirname(floor), "velmora_peak_memory")

    root = tempfile.mkdtemp(prefix="velmora-info-bench-")
    try:
        dense = os.path.join(root, "dense")
        dense_paths = make_dense(dense, 500)
        small, large = os.path.join(root, "small"), os.path.join(root, "large")
        make_sparse(small, 10, 100)
        make_sparse(large, 1000, 100)

        print(f"median of {arguments.rounds} interleaved runs each")
        a = medians({"floor": [floor, dense], "velmora-info": [program, dense],
                     "velmora-info --json": [program, "--json", dense],
                     "cat": ["cat"] + dense_paths}, arguments.rounds)
        report(f"(a) 500 images of {IMAGE_BYTES} bytes in the page cache", a)
        print(f"  velmora-info / cat: {a['velmora-info'] / a['cat']:.3f}")
        b = medians({"floor": [floor, large], "velmora-info": [program, large],
                     "velmora-info --json": [program, "--json", large]},
                    max(5, arguments.rounds // 2))
        report("(b) 100000 complete images in 1000 folders", b)

        memory = {}
        for mode in [[], ["--json"]]:
            for name, folder in [("1000", small), ("100000", large)]:
                memory[(tuple(mode), name)] = max(
                    peak_memory(launcher, [program] + mode + [folder]) for _ in range(3))
        print("peak memory of velmora-info (KiB)")
        for mode in [(), ("--json",)]:
            label = "text  " if not mode else "--json"
            print(f"  {label}  1000 files {memory[(mode, '1000')]:7}   100000 files "
                  f"{memory[(mode, '100000')]:7}")

        memory_ratio = max(memory[(mode, "100000")] / memory[(mode, "1000")]
                           for mode in [(), ("--json",)])
        time_a = max(a["velmora-info"], a["velmora-info --json"]) / a["floor"]
        time_b = max(b["velmora-info"], b["velmora-info --json"]) / b["floor"]
        print(f"ratio velmora-info / floor, (a) 500 x 1 MiB: {time_a:.3f}")
        print(f"ratio velmora-info / floor, (b) 100000 in 1000 folders: {time_b:.3f}")
        print(f"ratio peak memory 100000 / 1000 files: {memory_ratio:.3f}")
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
