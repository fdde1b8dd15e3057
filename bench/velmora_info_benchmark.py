#!/usr/bin/env python3
"""Times the built velmora-info as a whole process against its floors, in one run, and measures
its peak memory as the tree grows.

The floor (velmora_info_floor, built with the benchmarks) is the least any such tool must do: a
readdir walk, and open, fstat, the five preads and close for every image; it prints nothing.
The parallel floor (velmora_info_parallel_floor) does the same calls on 64 threads while its
walk runs ahead, and prints every image's windows in path order: the least a tool must do
that keeps as many requests in flight as velmora-info may. Runs are whole processes,
interleaved so that a change in the machine's load touches all alike; the figures are medians,
of wall time and of CPU time (user and system). Over:

  (a) 500 images of 1 MiB in one folder, all in the page cache (also against `cat` of the same
      files into /dev/null: cat reads every byte, velmora-info about 140 of each);
  (b) 100,000 complete images (sparse, 982,971 bytes) in 1,000 folders of 100;
  (c) 2,000 images of 1 MiB in 20 folders on each medium: the page cache (warm); the disk
      with the page cache dropped before each run (cold; only as root, and it empties the
      whole machine's cache); the network stand-in (velmora_slow_fs, a FUSE passthrough
      waiting 1 ms in every request, 64 server threads); the one-at-a-time stand-in (the
      same at 0.5 ms and 1 server thread). The stand-ins need /dev/fuse.

Then the peak resident memory of velmora-info (text and --json) over 1,000 images in 10 folders
and over (b). The last lines give the ratios; goals: (a) and (b) at most 1.10; the network
stand-in and the cold disk at most 1.25 the parallel floor; the one-at-a-time stand-in at most
1.05 the serial floor; the warm cache at most 1.0 the serial floor in time and at most 2.5 in
CPU time; the memory at 100,000 files at most 1.5 times that at 1,000.

Usage: velmora_info_benchmark.py [PROGRAM] [--floor FLOOR] [--rounds N] [--only-media]
PROGRAM defaults to build/linux/src/velmora-info, FLOOR to build/linux/bench/velmora_info_floor;
velmora_info_parallel_floor, velmora_slow_fs and velmora_peak_memory sit beside FLOOR.
--only-media runs (c) alone.
"""
import argparse
import contextlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from firmware_fields import FIELDS as NAMED_FIELDS, WHOLE_IMAGE_LENGTH  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "cli"))
from fuse_mount import unmount  # noqa: E402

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


def run_timed(command, before=None):
    """(wall time, CPU time) in seconds of one whole process, after `before()` if given."""
    if before:
        before()
    started = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - started
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise SystemExit(f"{command[0]} failed with status {process.returncode}")
    return elapsed, usage.ru_utime + usage.ru_stime


def run(command):
    """Wall time in seconds of one whole process."""
    return run_timed(command)[0]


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


def medians_with_cpu(commands, rounds, before=None):
    """The median (wall, CPU) time of each command, interleaved, after one warming run."""
    for command in commands.values():
        run_timed(command, before)
    times = {name: [] for name in commands}
    for _ in range(rounds):
        for name, command in commands.items():
            times[name].append(run_timed(command, before))
    return {name: (statistics.median(t for t, _ in values),
                   statistics.median(c for _, c in values)) for name, values in times.items()}


def drop_page_cache():
    subprocess.run(["sync"], check=True)
    with open("/proc/sys/vm/drop_caches", "w") as file:
        file.write("3\n")


@contextlib.contextmanager
def slow_mount(slow_fs, source, mount, delay_us, threads):
    """`source` at `mount` through the stand-in, for as long as the block runs."""
    os.makedirs(mount, exist_ok=True)
    server = subprocess.Popen([slow_fs, "--delay-us", str(delay_us), "--threads", str(threads),
                               source, mount], stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 30
        while not os.path.ismount(mount):
            if server.poll() is not None or time.monotonic() > deadline:
                raise SystemExit("velmora_slow_fs did not mount")
            time.sleep(0.05)
        yield mount
    finally:
        unmount(mount)
        server.wait(timeout=30)


def make_media_tree(folder):
    """2,000 images of 1 MiB of distinct bytes in 20 folders."""
    for outer in range(20):
        make_dense(os.path.join(folder, f"folder-{outer:02}"), 100)


def media(program, floor, parallel_floor, slow_fs, root, rounds):
    """(c): each medium's figures, and the ratios its goals name."""
    tree = os.path.join(root, "media")
    make_media_tree(tree)
    mount = os.path.join(root, "mount")
    have_fuse = os.path.exists("/dev/fuse") and os.path.exists(slow_fs)
    commands = lambda where: {"velmora-info": [program, where], "floor": [floor, where],
                              "parallel floor": [parallel_floor, "64", where]}
    results = {}
    results["warm page cache"] = medians_with_cpu(commands(tree), rounds)
    if os.geteuid() == 0:
        results["cold disk"] = medians_with_cpu(commands(tree), max(3, rounds // 4),
                                                drop_page_cache)
    else:
        print("(c) cold disk left out: dropping the page cache needs root")
    if have_fuse:
        slow_rounds = max(3, rounds // 6)
        with slow_mount(slow_fs, tree, mount, 1000, 64):
            results["network stand-in"] = medians_with_cpu(commands(mount), slow_rounds)
        with slow_mount(slow_fs, tree, mount, 500, 1):
            results["one-at-a-time stand-in"] = medians_with_cpu(commands(mount), slow_rounds)
    else:
        print("(c) the stand-ins left out: /dev/fuse or velmora_slow_fs is missing")
    print("(c) 2000 images of 1 MiB in 20 folders (wall and CPU time)")
    for medium, result in results.items():
        print(f"  {medium}")
        for name, (wall, cpu) in result.items():
            print(f"    {name:<15} {wall * 1000:10.1f} ms   CPU {cpu * 1000:9.1f} ms")
    ratios = []
    for medium, result in results.items():
        wall, cpu = result["velmora-info"]
        ratios.append(f"ratio velmora-info / floor, (c) {medium}: {wall / result['floor'][0]:.3f}"
                      f" (parallel floor {wall / result['parallel floor'][0]:.3f}; CPU "
                      f"{cpu / result['floor'][1]:.3f} of the floor's)")
    return ratios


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
    parser.add_argument("--only-media", action="store_true")
    arguments = parser.parse_args()
    program = os.path.abspath(arguments.program)
    floor = os.path.abspath(arguments.floor)
    beside = os.path.dirname(floor)
    launcher = os.path.join(beside, "velmora_peak_memory")
    parallel_floor = os.path.join(beside, "velmora_info_parallel_floor")
    slow_fs = os.path.join(beside, "velmora_slow_fs")

    root = tempfile.mkdtemp(prefix="velmora-info-bench-")
    try:
        print(f"median of {arguments.rounds} interleaved runs each (fewer on slow media)")
        ratios = media(program, floor, parallel_floor, slow_fs, root, arguments.rounds)
        if arguments.only_media:
            for line in ratios:
                print(line)
            return

        dense = os.path.join(root, "dense")
        dense_paths = make_dense(dense, 500)
        small, large = os.path.join(root, "small"), os.path.join(root, "large")
        make_sparse(small, 10, 100)
        make_sparse(large, 1000, 100)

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
        for line in ratios:
            print(line)
        print(f"ratio velmora-info / floor, (a) 500 x 1 MiB: {time_a:.3f}")
        print(f"ratio velmora-info / floor, (b) 100000 in 1000 folders: {time_b:.3f}")
        print(f"ratio peak memory 100000 / 1000 files: {memory_ratio:.3f}")
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
