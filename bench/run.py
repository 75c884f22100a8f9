#!/usr/bin/env python3
"""Benchmark of the planner against a trivial C++ program, on this machine.

(a) the typical run (start, REGULAR, the module, full entry, print, save,
    exit) end to end, against a chain of as many program starts of a trivial
    C++ program: a ratio of wall times (median of several runs);
(b) peak memory (max RSS) of each program against the trivial program;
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
REPEAT = 30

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
    return trivial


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


def typical_run_ratio(trivial):
    planner, chain = [], []
    starts = 0
    for _ in range(REPEAT):
        d = tempfile.mkdtemp()
        env = dict(os.environ, PATH=fake_lp(d) + ":" + os.environ["PATH"])
        t, p = run([os.path.join(BUILD, "VOLDRIN")], TYPICAL, d, env)
        if p.returncode != 0:
            sys.exit("typical run failed (%d):\n%s" % (p.returncode, p.stdout.decode()[-3000:]))
        planner.append(t)
        if p.stdout.count(b"PRINTING IN PROCESS") != 1:
            sys.exit("typical run did not print once:\n%s" % p.stdout.decode()[-3000:])
        # VOLDRIN, VOLDRINM, VOLDRIN: three program starts, and one print job
        # through the same fake lp.
        starts = 3
        t, p = run([trivial, str(starts)], ["x"] * starts, d)
        t2, _ = run([os.path.join(d, ".bin", "lp")], ["x"], d)
        chain.append(t + t2)
        shutil.rmtree(d)
    return statistics.median(planner), statistics.median(chain), starts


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
    trivial = build()
    planner, chain, starts = typical_run_ratio(trivial)
    shell, module, base = peak_memory(trivial)
    wps = writes_per_screen()
    print("(a) typical run: %.1f ms; trivial chain of %d starts and one lp job: %.1f ms; ratio %.2f (target <= 1.3)"
          % (planner * 1000, starts, chain * 1000, planner / chain))
    print("(b) peak memory: VOLDRIN %d kB, VOLDRINM %d kB, trivial %d kB; ratios %.2f and %.2f (target <= 1.2)"
          % (shell, module, base, shell / base, module / base))
    if wps:
        writes, screens = wps
        print("(c) automatic presentation: %d write() calls to the screen for %d screens: %.2f per screen (target 1)"
              % (writes, screens, writes / max(screens, 1)))
    else:
        print("(c) strace not found: skipped")


if __name__ == "__main__":
    main()
