#!/usr/bin/env python3
"""Benchmark of the planner on this machine.

(a) the typical run (start, REGULAR, the module, full entry, print, save,
    exit) end to end, against the floor (bench/floor.c): the smallest plain C
    program doing the work no implementation can avoid (three starts by exec,
    one screen and one answer line per start, one print job through the same
    lp, one small file made durable). Measured A B A B in one run: the result
    is the median of the pair ratios, with the median wall times of each;
(b) peak memory (max RSS) of each program against a trivial C++ program;
(c) write() calls to the screen per screen on the full automatic
    presentation, from strace (screens counted by the form feeds that start
    them; output is not a terminal here).

Usage: bench/run.py [build-dir]   (default: build-bench, configured RelWithDebInfo)
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-bench"))
PAIRS = 41

# The typical run: Return (REGULAR), 2 (module), 1 (economic assumptions: two
# prompts and the confirmation; entry screens 1 to 5: 4, 2, 4, 4 and 4 prompts,
# each screen with its confirmation), Return at the options menu (print menu),
# Return (print), 5 (save and leave), 5 (exit).
TYPICAL = ["", "2", "1"] + [""] * (3 + 5 + 3 + 5 + 5 + 5) + ["", "", "5", "5"]
# The full automatic presentation: 1 (DEMONSTRATION), Return at the suggested
# instructions, 1 (the presentation), Return at every one of its prompts up to
# and with the closing prompt, then 5 (exit) at the ordinary main menu.
PRESENTATION = ["1", "", "1"] + [""] * 29 + ["5"]


def build():
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                    "-DVOLDRIN_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "--target", "VOLDRIN", "VOLDRINM"], check=True,
                   stdout=subprocess.DEVNULL)
    trivial = os.path.join(BUILD, "bench-trivial")
    subprocess.run(["g++", "-O2", "-std=c++20", os.path.join(ROOT, "bench", "trivial.cpp"), "-o", trivial],
                   check=True)
    floor = os.path.join(BUILD, "bench-floor")
    subprocess.run(["cc", "-O2", "-Wall", "-Wextra", os.path.join(ROOT, "bench", "floor.c"), "-o", floor],
                   check=True)
    return trivial, floor


def fake_lp(directory):
    bin_dir = os.path.join(directory, ".bin")
    os.makedirs(bin_dir, exist_ok=True)
    lp = os.path.join(bin_dir, "lp")
    with open(lp, "w") as f:
        f.write("#!/bin/sh\ncat >/dev/null\n")
    os.chmod(lp, 0o755)
    return bin_dir


def run(argv, answers, directory, env=None, wrap=None):
    cmd = (wrap or []) + argv
    start = time.perf_counter()
    p = subprocess.run(cmd, input="".join(a + "\n" for a in answers).encode(), cwd=directory,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    return time.perf_counter() - start, p


def typical_run(directory, env, wrap=None):
    t, p = run([os.path.join(BUILD, "VOLDRIN")], TYPICAL, directory, env, wrap)
    if p.returncode != 0:
        sys.exit("typical run failed (%d):\n%s" % (p.returncode, p.stdout.decode()[-3000:]))
    if p.stdout.count(b"PRINTING IN PROCESS") != 1:
        sys.exit("typical run did not print once:\n%s" % p.stdout.decode()[-3000:])
    return t


# VOLDRIN, VOLDRINM, VOLDRIN: three starts; the second prints and saves.
FLOOR_STARTS = 3
FLOOR_WORK = 2


def floor_run(floor, directory, env):
    t, p = run([floor, str(FLOOR_STARTS), str(FLOOR_WORK)], ["x"] * FLOOR_STARTS, directory, env)
    if p.returncode != 0 or p.stdout.count(b"\f") != FLOOR_STARTS:
        sys.exit("floor run failed (%d): %s" % (p.returncode, p.stderr.decode()))
    return t


def typical_run_ratio(floor, wrap=None):
    """A B A B: a typical run, then the floor, each in a fresh directory."""
    planner, base, ratios = [], [], []
    for i in range(PAIRS + 1):
        d = tempfile.mkdtemp()
        env = dict(os.environ, PATH=fake_lp(d) + ":" + os.environ["PATH"])
        a = typical_run(d, env, wrap)
        b = floor_run(floor, d, env)
        shutil.rmtree(d)
        if i == 0:
            continue  # warm-up pair: caches, page cache of the programs
        planner.append(a)
        base.append(b)
        ratios.append(a / b)
    return statistics.median(planner), statistics.median(base), statistics.median(ratios)


def max_rss_kb(argv, answers, directory, env=None):
    _, p = run(argv, answers, directory, env, wrap=["/usr/bin/time", "-f", "MAXRSS %M"])
    m = re.findall(r"MAXRSS (\d+)", p.stderr.decode())
    return int(m[-1])


def peak_memory(trivial):
    d = tempfile.mkdtemp()
    shell = max_rss_kb([os.path.join(BUILD, "VOLDRIN")], ["", "5"], d)
    # The module alone: a REGULAR control record, then the script ends at its
    # options menu (end of input ends the program).
    with open(os.path.join(d, "OPNS.CTR"), "wb") as f:
        f.write(bytes.fromhex("020000000100000000002020200000040003002020000020200000"))
    module = max_rss_kb([os.path.join(BUILD, "VOLDRINM")], [], d)
    base = max_rss_kb([trivial, "1"], ["x"], d)
    shutil.rmtree(d)
    return shell, module, base


def writes_per_screen():
    if not shutil.which("strace"):
        return None
    d = tempfile.mkdtemp()
    env = dict(os.environ, PATH=fake_lp(d) + ":" + os.environ["PATH"])
    out = os.path.join(d, "strace.txt")
    _, p = run([os.path.join(BUILD, "VOLDRIN")], PRESENTATION, d, env,
               wrap=["strace", "-f", "-e", "trace=write", "-e", "signal=none", "-o", out])
    if b"This ENDS the AUTOMATIC PRESENTATION" not in p.stdout or b"Thank You." not in p.stdout:
        sys.exit("the presentation run did not end as expected:\n%s" % p.stdout.decode()[-3000:])
    screens = p.stdout.count(b"\f")
    # Writes to the screen only (the files are written with write() too).
    writes = sum(1 for line in open(out) if re.match(r"^\d+\s+write\(1,", line))
    shutil.rmtree(d)
    return writes, screens


def main():
    trivial, floor = build()
    planner, base, ratio = typical_run_ratio(floor)
    shell, module, trivial_rss = peak_memory(trivial)
    wps = writes_per_screen()
    print("(a) typical run: %.1f ms; floor (%d starts, one lp job, one durable file): %.1f ms; "
          "median of %d pair ratios %.2f (target <= 1.2)" % (planner * 1000, FLOOR_STARTS, base * 1000, PAIRS, ratio))
    print("(b) peak memory: VOLDRIN %d kB, VOLDRINM %d kB, trivial %d kB; ratios %.2f and %.2f (target <= 1.2)"
          % (shell, module, trivial_rss, shell / trivial_rss, module / trivial_rss))
    if wps:
        writes, screens = wps
        print("(c) automatic presentation: %d write() calls to the screen for %d screens: %.2f per screen (target 1)"
              % (writes, screens, writes / max(screens, 1)))
    else:
        print("(c) strace not found: skipped")


if __name__ == "__main__":
    main()
