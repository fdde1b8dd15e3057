#!/usr/bin/env python3
"""Times the built velmora-info as a whole process against its floors, in one run, and measures
its peak memory as the tree grows.

The floor (velmora_info_floor, built with the benchmarks) is the least any such tool must do
one call after another: a readdir walk, each folder sorted, and open, fstat, the five preads
and close for every image, printing velmora-info's own text report of it. The parallel floor
(velmora_info_parallel_floor) does the same calls on 64 threads, the listing of every folder
as well as the reading of every image, and prints the same report in path order: the least a
tool must do that keeps as many requests in flight as velmora-info may, however the images
are spread over folders. The best floor of a row is the quicker of the two. Both floors'
output is checked against velmora-info's before they are timed. Runs are whole processes,
interleaved so that a change in the machine's load touches all alike; the figures are
medians, of wall time and of CPU time (user and system). Over:

  (a) 500 images of 1 MiB in one folder, all in the page cache (also against `cat` of the same
      files into /dev/null: cat reads every byte, velmora-info about 140 of each);
  (b) 100,000 complete images (sparse, 982,971 bytes) in 1,000 folders of 100;
  (c) images of 1 MiB of distinct bytes on each medium and in each shape of tree, velmora-info
      by default and with --jobs 64:
      warm page cache       2,000 images in 20 folders, all in the page cache;
      cold disk             the same with the page cache dropped before each run (only as
                            root, and it empties the whole machine's cache);
      NAS stand-in          the same through velmora_slow_fs, a FUSE passthrough waiting 1 ms
                            in every request, with 64 server threads;
      2000 folders of 1     the same images one to a folder, on the NAS stand-in;
      200 folders of 10     the same images ten to a folder, on the NAS stand-in;
      WAN stand-in          400 of them in 20 folders, the stand-in waiting 10 ms with 16
                            server threads, as a share over a VPN;
      one at a time         the 2,000 in 20 folders, the stand-in waiting 0.5 ms with one
                            server thread, as a device that takes one command at a time.
      The stand-ins need /dev/fuse. The other trees share the first one's files (hard links).

Then the peak resident memory of velmora-info (text and --json) over 1,000 images in 10 folders
and over (b). The last lines give every ratio and whether it meets its goal: every row of (c)
at most 1.25 the best floor, the NAS and WAN stand-ins at most 1.10; the warm cache at most
1.05 the serial floor in wall and CPU time, with no thread started (counted by strace); the
one-at-a-time device at most 1.0 the serial floor; (a) and (b) at most 1.10; the memory at
100,000 files at most 1.5 times that at 1,000.

Usage: velmora_info_benchmark.py [PROGRAM] [--floor FLOOR] [--rounds N] [--only-media]
                                 [--media NAME,...]
PROGRAM defaults to build/linux/src/velmora-info, FLOOR to build/linux/bench/velmora_info_floor;
velmora_info_parallel_floor, velmora_slow_fs and velmora_peak_memory sit beside FLOOR.
--only-media runs (c) alone; --media its rows of these names alone: warm, cold, nas,
folders-of-1, folders-of-10, wan, one-at-a-time.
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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
from firmware_fields import FIELDS as NAMED_FIELDS, WHOLE_IMAGE_LENGTH  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "cli"))
from fuse_mount import stop  # noqa: E402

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
        stop(server, mount)


def make_media_trees(root):
    """2,000 images of 1 MiB of distinct bytes in 20 folders, and the other trees of (c) made
    of the same files, as hard links: one image to a folder, ten to a folder, and 400 of them
    in 20 folders. Returns them by name."""
    trees = {name: os.path.join(root, name)
             for name in ["20 folders", "2000 folders", "200 folders", "400 images"]}
    paths = []
    for outer in range(20):
        paths += make_dense(os.path.join(trees["20 folders"], f"folder-{outer:02}"), 100)
    for index, path in enumerate(paths):
        for tree, folder in [("2000 folders", f"folder-{index:04}"),
                             ("200 folders", f"folder-{index // 10:03}")]:
            inner = os.path.join(trees[tree], folder)
            os.makedirs(inner, exist_ok=True)
            os.link(path, os.path.join(inner, f"image-{index:04}.bin"))
        if index % 100 < 20:
            inner = os.path.join(trees["400 images"], f"folder-{index // 100:02}")
            os.makedirs(inner, exist_ok=True)
            os.link(path, os.path.join(inner, f"image-{index:04}.bin"))
    return trees


# (c)'s rows: the name --media takes, what the row is called, its tree, the stand-in's delay
# and server threads (none: the local disk), and the most its ratio to the best floor may be.
MEDIA = [
    ("warm", "warm page cache", "20 folders", None, 1.25),
    ("cold", "cold disk", "20 folders", None, 1.25),
    ("nas", "NAS stand-in (1 ms, 64 threads)", "20 folders", (1000, 64), 1.10),
    ("folders-of-1", "2000 folders of 1, NAS stand-in", "2000 folders", (1000, 64), 1.25),
    ("folders-of-10", "200 folders of 10, NAS stand-in", "200 folders", (1000, 64), 1.25),
    ("wan", "WAN stand-in (10 ms, 16 threads), 400 images", "400 images", (10000, 16), 1.10),
    ("one-at-a-time", "one at a time (0.5 ms, 1 thread)", "20 folders", (500, 1), 1.25),
]
DEFAULT, JOBS_64, FLOOR, PARALLEL_FLOOR = ("velmora-info", "velmora-info -j 64", "floor",
                                           "parallel floor")


def check_output(commands):
    """Every command prints exactly what velmora-info prints: the floors do the same work."""
    outputs = {name: subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    check=True).stdout for name, command in commands.items()}
    for name, output in outputs.items():
        if output != outputs[DEFAULT]:
            raise SystemExit(f"{name} printed other bytes than velmora-info")


def threads_started(command):
    """How many threads one run of `command` starts, counted by strace; None without strace."""
    if shutil.which("strace") is None:
        return None
    with tempfile.NamedTemporaryFile(prefix="velmora-threads-") as trace:
        subprocess.run(["strace", "-f", "--seccomp-bpf", "-qq", "-e", "trace=clone,clone3",
                        "-o", trace.name] + command, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        return sum(1 for line in open(trace.name) if line.startswith(("clone(", "clone3("))
                   or " clone(" in line or " clone3(" in line)


def media(program, floor, parallel_floor, slow_fs, root, rounds, only):
    """(c): each row's figures; returns the lines that give its ratios and goals."""
    trees = make_media_trees(os.path.join(root, "media"))
    mount = os.path.join(root, "mount")
    have_fuse = os.path.exists("/dev/fuse") and os.path.exists(slow_fs)

    def commands(where):
        return {DEFAULT: [program, where], JOBS_64: [program, "--jobs", "64", where],
                FLOOR: [floor, where], PARALLEL_FLOOR: [parallel_floor, "64", where]}

    results = {}
    warm_threads = None
    for key, row, tree, stand_in, _ in MEDIA:
        if only and key not in only:
            continue
        where = trees[tree]
        if key == "cold" and os.geteuid() != 0:
            print("(c) cold disk left out: dropping the page cache needs root")
            continue
        if stand_in and not have_fuse:
            print(f"(c) {row} left out: /dev/fuse or velmora_slow_fs is missing")
            continue
        row_rounds = rounds if key == "warm" else max(3, rounds // 4 if key == "cold"
                                                       else rounds // 6)
        with contextlib.ExitStack() as stack:
            if stand_in:
                where = stack.enter_context(slow_mount(slow_fs, where, mount, *stand_in))
            check_output(commands(where))
            if key == "warm":
                warm_threads = threads_started(commands(where)[DEFAULT])
            results[key] = medians_with_cpu(commands(where), row_rounds,
                                            drop_page_cache if key == "cold" else None)
        print(f"  {row}: {row_rounds} rounds", flush=True)

    print("(c) images of 1 MiB on each medium and tree (wall and CPU time)")
    for key, row, _, _, _ in MEDIA:
        if key not in results:
            continue
        print(f"  {row}")
        for name, (wall, cpu) in results[key].items():
            print(f"    {name:<20} {wall * 1000:10.1f} ms   CPU {cpu * 1000:9.1f} ms")
    lines = ["", "| medium or tree | default / best floor | --jobs 64 / best floor | "
             "default / serial floor | default / parallel floor | goal | met |",
             "|---|---|---|---|---|---|---|"]
    for key, row, _, _, goal in MEDIA:
        if key not in results:
            continue
        result = results[key]
        best = min(result[FLOOR][0], result[PARALLEL_FLOOR][0])
        default = result[DEFAULT][0] / best
        ratio_text = f"{default:.3f}"
        goal_text = f"<= {goal:.2f} best floor"
        met = default <= goal
        if key == "warm":
            wall = result[DEFAULT][0] / result[FLOOR][0]
            cpu = result[DEFAULT][1] / result[FLOOR][1]
            threads = "not counted (no strace)" if warm_threads is None else warm_threads
            goal_text = (f"<= 1.05 serial floor in wall ({wall:.3f}) and CPU ({cpu:.3f}), "
                         f"no thread (threads started: {threads})")
            met = wall <= 1.05 and cpu <= 1.05 and warm_threads == 0
        elif key == "one-at-a-time":
            serial = result[DEFAULT][0] / result[FLOOR][0]
            goal_text = f"<= 1.00 serial floor ({serial:.3f})"
            met = serial <= 1.0
        lines.append(f"| {row} | {ratio_text} | {result[JOBS_64][0] / best:.3f} | "
                     f"{result[DEFAULT][0] / result[FLOOR][0]:.3f} | "
                     f"{result[DEFAULT][0] / result[PARALLEL_FLOOR][0]:.3f} | {goal_text} | "
                     f"{'yes' if met else 'NO'} |")
    return lines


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
    parser.add_argument("--media", default="")
    arguments = parser.parse_args()
    only = [name for name in arguments.media.split(",") if name]
    unknown = set(only) - {key for key, *_ in MEDIA}
    if unknown:
        parser.error(f"no such row of (c): {', '.join(sorted(unknown))}")
    program = os.path.abspath(arguments.program)
    floor = os.path.abspath(arguments.floor)
    beside = os.path.dirname(floor)
    launcher = os.path.join(beside, "velmora_peak_memory")
    parallel_floor = os.path.join(beside, "velmora_info_parallel_floor")
    slow_fs = os.path.join(beside, "velmora_slow_fs")

    root = tempfile.mkdtemp(prefix="velmora-info-bench-")
    try:
        print(f"median of {arguments.rounds} interleaved runs each (fewer on slow media)")
        ratios = media(program, floor, parallel_floor, slow_fs, root, arguments.rounds, only)
        if arguments.only_media or only:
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
        print(f"ratio velmora-info / floor, (a) 500 x 1 MiB: {time_a:.3f} (goal <= 1.10: "
              f"{'yes' if time_a <= 1.10 else 'NO'})")
        print(f"ratio velmora-info / floor, (b) 100000 in 1000 folders: {time_b:.3f} (goal <= "
              f"1.10: {'yes' if time_b <= 1.10 else 'NO'})")
        print(f"ratio peak memory 100000 / 1000 files: {memory_ratio:.3f} (goal <= 1.5: "
              f"{'yes' if memory_ratio <= 1.5 else 'NO'})")
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
