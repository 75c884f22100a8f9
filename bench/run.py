#!/usr/bin/env python3
"""Benchmark of the planner on this machine.

(a) the typical run (start, REGULAR, the module, full entry, print, save,
    exit) end to end, against the floor (bench/floor.c): the smallest plain C
    program doing the work no implementation can avoid (three starts by exec,
    one screen and one answer line per start, one print job through the same
    lp, one small file made durable). Measured A B A B in one run: the result
    is the median of the pair ratios, with the median wall times of each.
    Both use a stand-in lp, and CUPS_SERVER names a socket that is not there,
    so that neither asks the machine's print service; a row "with a print
    service" runs both with the real lp against a private scheduler
    (tools/cups.sh start, where it can run: as root), the planner asking it
    for the paper with its paper helper as the shipped programs do;
(b) peak memory (max RSS) of each program against a trivial C++ program;
(c) write() calls to the screen per screen on the full automatic
    presentation, from strace (screens counted by the form feeds that start
    them; output is not a terminal here);
(d) the time a session (entry, a hand-over to the questionnaire print menu
    and back, save, exit) spends waiting for durability (fsync, fdatasync,
    syncfs, timed by perf trace, or strace -T where perf may not trace,
    which adds about 0.1 ms a call: the programs are linked statically, so
    no library can be preloaded into them; a call the tracer reports longer
    than the whole session, as perf trace's unsorted events once gave, makes
    the round run again) while another process writes 2 GB to the
    same file system: the session starts once the writer has written 512 MB
    and its calls are summed over the programs; the same session idle for
    comparison. Each round in a fresh directory, the writer's file removed
    and the file system synced between rounds.

Usage: bench/run.py [--where] [build-dir]   (default: build-bench, configured RelWithDebInfo)

--where adds where the typical run's time goes, from bench/probe.c loaded
into the programs and the floor, and (a) again with the fsyncs off and with
eager binding (LD_BIND_NOW). The probe is a preloaded library, so these runs
use a copy of the programs linked dynamically (VOLDRIN_STATIC off, in
<build-dir>-dynamic), next to the floor; they say where the time goes, not
what the shipped programs take.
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
ARGS = [a for a in sys.argv[1:] if a != "--where"]
WHERE = "--where" in sys.argv[1:]
BUILD = os.path.abspath(ARGS[0] if ARGS else os.path.join(ROOT, "build-bench"))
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
# The session of (d): Return (REGULAR), 2 (module), 1 and the whole entry
# sequence as in TYPICAL, 4 (the questionnaire print menu: a hand-over within
# the module), Return (back to the module), 5 (save and leave), 5 (exit).
SESSION = ["", "2", "1"] + [""] * (3 + 5 + 3 + 5 + 5 + 5) + ["4", "", "5", "5"]
LOAD_BYTES = 2 << 30
LOAD_START = 512 << 20
LOAD_ROUNDS = 7


PAPER_HELPER = "voldrin-paper"


def build_programs(build_dir, *options):
    """The programs as they ship: both, and the paper helper beside them
    (not built where the printing system's client library is missing)."""
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                    "-DVOLDRIN_TESTS=OFF"] + list(options), check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(build_dir, "build.ninja")) as f:
        targets = f.read()
    helper = [PAPER_HELPER] if re.search(r"^build %s:" % re.escape(PAPER_HELPER), targets, re.M) else []
    if not helper:
        print("(the paper helper is not built here: no libcups; the programs lay printouts out on the "
              "locale's paper)")
    subprocess.run(["cmake", "--build", build_dir, "--target", "VOLDRIN", "VOLDRINM"] + helper, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def build():
    build_programs(BUILD)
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


def no_print_service(directory, extra_env=None):
    """The environment of a run without the machine's print service: the
    stand-in lp first on PATH, and CUPS_SERVER naming a socket that is not
    there, so that the programs' paper helper asks nobody (the planner does
    not start it) and nothing reaches a scheduler that happens to run."""
    return dict(os.environ, PATH=fake_lp(directory) + ":" + os.environ["PATH"],
                CUPS_SERVER=os.path.join(directory, "no-print-service.sock"), **(extra_env or {}))


def run(argv, answers, directory, env=None, wrap=None):
    cmd = (wrap or []) + argv
    if env is not None and "PROBE_LOG" in env:
        env = dict(env, PROBE_EXEC_NS=str(time.monotonic_ns()))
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


def typical_run_ratio(floor, extra_env=None, pairs=PAIRS, probe_log=None, print_service=None):
    """A B A B: a typical run, then the floor, each in a fresh directory,
    without a print service (no_print_service), or, with print_service (the
    environment that tools/cups.sh start prints), with the real lp against
    that service.

    With probe_log, each run's wall time is also appended to it, after the
    probe's lines for that run."""
    planner, base, ratios = [], [], []
    for i in range(pairs + 1):
        d = tempfile.mkdtemp()
        if print_service is None:
            env = no_print_service(d, extra_env)
        else:
            env = dict(os.environ, **print_service, **(extra_env or {}))
        a = typical_run(d, env)
        if probe_log:
            with open(probe_log, "a") as f:
                f.write("RUN typical %d\n" % int(a * 1e6))
        b = floor_run(floor, d, env)
        if probe_log:
            with open(probe_log, "a") as f:
                f.write("RUN floor %d\n" % int(b * 1e6))
        shutil.rmtree(d)
        if i == 0:
            continue  # warm-up pair: caches, page cache of the programs
        planner.append(a)
        base.append(b)
        ratios.append(a / b)
    return statistics.median(planner), statistics.median(base), statistics.median(ratios)


def private_print_service():
    """Starts a private scheduler (tools/cups.sh start) in a new directory:
    (directory, environment), or (None, why) where it cannot run."""
    d = tempfile.mkdtemp(prefix="voldrin-bench-cups-")
    p = subprocess.run(["bash", os.path.join(ROOT, "tools", "cups.sh"), "start", d], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE)
    if p.returncode != 0:
        subprocess.run(["bash", os.path.join(ROOT, "tools", "cups.sh"), "stop", d], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        shutil.rmtree(d, ignore_errors=True)
        lines = p.stderr.decode().strip().splitlines()
        return None, (lines[-1] if lines else "tools/cups.sh start failed (%d)" % p.returncode)
    return d, dict(re.findall(r"^export (\w+)='?([^'\n]*)'?$", p.stdout.decode(), re.M))


def with_print_service(floor):
    """(a) with the real lp and a private scheduler for both the typical run
    (which asks it for the paper, with the paper helper) and the floor."""
    d, env = private_print_service()
    if d is None:
        print("    with a print service: skipped, no private scheduler here (%s)" % env)
        return
    try:
        # The queue takes the jobs and keeps them: no filter or backend
        # runs beside the measured runs. lp and the paper helper pay as ever.
        subprocess.run(["cupsdisable", env.get("LPDEST", "PDF")], env=dict(os.environ, **env), check=True)
        planner, base, ratio = typical_run_ratio(floor, print_service=env)
    finally:
        subprocess.run(["bash", os.path.join(ROOT, "tools", "cups.sh"), "stop", d], check=True)
        shutil.rmtree(d, ignore_errors=True)
    print("    with a print service (a private scheduler, the real lp for both): %.1f ms; floor %.1f ms; ratio %.2f"
          % (planner * 1000, base * 1000, ratio))


PROBE_PARTS = ["starts", "fsync", "rename", "files", "console", "lp", "programs", "harness"]


def probe_runs(probe_log):
    """Per run, the wall time split by the probe's lines: the starts after the
    first (exec to main), the calls it times, the rest of the programs' own
    time, and the rest (the harness starting the first program and reaping
    the last, the first exec and load)."""
    runs = {"typical": [], "floor": []}
    lines = []
    for line in open(probe_log):
        f = line.split()
        if f[0] == "RUN":
            parts = dict.fromkeys(PROBE_PARTS, 0)
            for g in lines:
                if g[1] not in ("VOLDRIN", "VOLDRINM", "bench-floor"):
                    continue  # the spooler's own programs: part of the lp job
                exec_to_main, life = int(g[2]), int(g[3])
                fsync, rename, files, console, lp = map(int, g[4:9])
                parts["starts"] += exec_to_main
                parts["fsync"] += fsync
                parts["rename"] += rename
                parts["files"] += files
                parts["console"] += console
                parts["lp"] += lp
                parts["programs"] += life - fsync - rename - files - console - lp
            parts["harness"] = int(f[2]) - sum(parts.values())
            parts["total"] = int(f[2])
            runs[f[1]].append(parts)
            lines = []
        else:
            lines.append(f)
    return runs


def where(floor):
    """Where the typical run's time goes, next to the floor's, and the ratio
    with the fsyncs off and with eager binding, for the programs linked
    dynamically (the probe is preloaded)."""
    global BUILD
    shipped = BUILD
    BUILD = shipped + "-dynamic"
    build_programs(BUILD, "-DVOLDRIN_STATIC=OFF")
    try:
        where_dynamic(floor)
    finally:
        BUILD = shipped


def where_dynamic(floor):
    probe = probe_library()
    log = os.path.join(BUILD, "bench-probe.log")
    if os.path.exists(log):
        os.remove(log)
    typical_run_ratio(floor, {"LD_PRELOAD": probe, "PROBE_LOG": log}, probe_log=log)
    runs = probe_runs(log)
    print("where the time goes, median us over %d runs of each (the programs linked dynamically, "
          "with the probe loaded):" % PAIRS)
    print("%-10s %9s %9s %9s" % ("part", "typical", "floor", "excess"))
    for part in PROBE_PARTS + ["total"]:
        a = statistics.median(r[part] for r in runs["typical"][1:])
        b = statistics.median(r[part] for r in runs["floor"][1:])
        print("%-10s %9d %9d %9d" % (part, a, b, a - b))
    counts = {}
    for line in open(log):
        f = line.split()
        if f[0] != "RUN" and f[1] in ("VOLDRIN", "VOLDRINM"):
            counts.setdefault(f[1], f[9])
    print("calls per program (fsync/rename/files/console/lp):",
          ", ".join("%s %s" % kv for kv in counts.items()))
    for label, extra in (("fsyncs off", {"LD_PRELOAD": probe, "PROBE_NO_FSYNC": "1"}),
                         ("probe only", {"LD_PRELOAD": probe}),
                         ("LD_BIND_NOW", {"LD_BIND_NOW": "1"})):
        planner, base, ratio = typical_run_ratio(floor, extra)
        print("(a) %-12s typical %.1f ms, floor %.1f ms, ratio %.2f" % (label, planner * 1000, base * 1000, ratio))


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
    env = no_print_service(d)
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


def probe_library():
    probe = os.path.join(BUILD, "bench-probe.so")
    subprocess.run(["cc", "-O2", "-Wall", "-Wextra", "-shared", "-fPIC", os.path.join(ROOT, "bench", "probe.c"),
                    "-o", probe, "-ldl"], check=True)
    return probe


SYNCS = "fsync,fdatasync,syncfs"
# A sync call in the output of strace -f -ttt -T (seconds), and of perf trace
# (milliseconds): its start and its length. perf trace shows a call that
# another event interrupted as its start ("fsync(fd: 3) ...", no length) and,
# at its end, as " ... [continued]: fsync())" with the start and length.
STRACE_SYNC = re.compile(r"^\d+ +(\d+\.\d+) (?:fsync|fdatasync|syncfs)\(.*<(\d+\.\d+)>$")
PERF_SYNC = re.compile(
    r"^(\d+\.\d+) \( *(\d+\.\d+) ms\): \S+ +(?:\.\.\. \[continued\]: )?(?:fsync|fdatasync|syncfs)\(")


class TraceFault(Exception):
    """The tracer reported a call that cannot be: longer than the traced run."""


def sync_tracer():
    """The command that runs a program and writes its sync calls to a file:
    perf trace where it may trace, else strace."""
    if shutil.which("perf"):
        p = subprocess.run(["perf", "trace", "-e", SYNCS, "-o", os.devnull, "true"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if p.returncode == 0:
            # Sorted: unsorted, an exit read from one CPU's buffer before
            # its entry from another's gets the previous call's entry time,
            # and a length that is negative (shown wrapped, 2^64 ns) or too
            # long.
            return lambda out: ["perf", "trace", "--sort-events", "-e", SYNCS, "-o", out], PERF_SYNC, 1e-3
    if shutil.which("strace"):
        return (lambda out: ["strace", "-f", "-qq", "--seccomp-bpf", "-ttt", "-T", "-e", "trace=" + SYNCS,
                             "-e", "signal=none", "-o", out]), STRACE_SYNC, 1.0
    sys.exit("(d) needs perf trace or strace")


def sync_wait(trace, pattern, unit, wall):
    """From the tracer's output: the microseconds with at least one fsync,
    fdatasync or syncfs under way (calls side by side count once, as the time
    the session waits), and the number of calls. TraceFault where a call is
    negative or longer than the traced run's wall time (seconds)."""
    spans = []
    for line in open(trace):
        m = pattern.match(line.strip())
        if m:
            start, length = float(m.group(1)) * unit, float(m.group(2)) * unit
            if not 0 <= length <= wall:
                raise TraceFault("%s: a call of %.1f ms in a run of %.1f ms" % (line.strip(), length * 1e3,
                                                                              wall * 1e3))
            spans.append((start, start + length))
    spans.sort()
    wait, end = 0.0, None
    for a, b in spans:
        if end is None or a > end:
            wait += b - a
            end = b
        elif b > end:
            wait += b - end
            end = b
    return int(wait * 1e6), len(spans)


def session_sync_wait(tracer, under_load):
    """One session in a fresh directory; the microseconds its programs spent
    in fsync, fdatasync and syncfs, and the number of those calls. With
    under_load, another process writes LOAD_BYTES to a file beside the
    directory meanwhile (a session that waits for all of the file system's
    dirty data may outlast the writer)."""
    d = tempfile.mkdtemp()
    trace = d + ".strace"
    env = no_print_service(d)
    writer = None
    load = d + ".load"
    if under_load:
        writer = subprocess.Popen(["dd", "if=/dev/zero", "of=" + load, "bs=1M",
                                   "count=%d" % (LOAD_BYTES >> 20), "status=none"])
        while not os.path.exists(load) or os.path.getsize(load) < LOAD_START:
            if writer.poll() is not None:
                sys.exit("the writer ended before the session could start")
            time.sleep(0.01)
    command, pattern, unit = tracer
    wall, p = run([os.path.join(BUILD, "VOLDRIN")], SESSION, d, env, wrap=command(trace))
    if writer is not None:
        writer.wait()
        os.remove(load)
    out = p.stdout
    if p.returncode != 0 or b"QUESTIONNAIRE PRINT MENU:" not in out or b"Thank You." not in out:
        sys.exit("the session of (d) failed (%d):\n%s" % (p.returncode, out.decode()[-3000:]))
    try:
        wait, calls = sync_wait(trace, pattern, unit, wall)
    finally:
        os.remove(trace)
        shutil.rmtree(d)
        os.sync()
    return wait, calls


def traced_session(tracer, under_load, tries=3):
    """session_sync_wait, run again where the tracer reported a call that
    cannot be (saying so), at most tries times."""
    for attempt in range(tries):
        try:
            return session_sync_wait(tracer, under_load)
        except TraceFault as fault:
            print("    (d) round run again, the tracer's figure cannot be: %s" % fault)
    sys.exit("(d) the tracer gave impossible figures %d times running" % tries)


def durability_wait():
    """(d): per round, the session's wait idle and under load, in us."""
    idle, loaded, calls = [], [], set()
    tracer = sync_tracer()
    traced_session(tracer, False)  # warm-up: the programs in the page cache
    for _ in range(LOAD_ROUNDS):
        wait, n = traced_session(tracer, False)
        idle.append(wait)
        calls.add(n)
        wait, n = traced_session(tracer, True)
        loaded.append(wait)
        calls.add(n)
    return idle, loaded, calls


def main():
    trivial, floor = build()
    planner, base, ratio = typical_run_ratio(floor)
    shell, module, trivial_rss = peak_memory(trivial)
    wps = writes_per_screen()
    print("(a) typical run: %.1f ms; floor (%d starts, one lp job, one durable file): %.1f ms; "
          "median of %d pair ratios %.2f (target <= 1.3)" % (planner * 1000, FLOOR_STARTS, base * 1000, PAIRS, ratio))
    # The typical run's printout is a PDF laid out on the destination's paper
    # (asked of the print service when one runs: not here, see
    # with_print_service); the floor's job is text.
    text, text_base, text_ratio = typical_run_ratio(floor, {"VOLDRIN_PRINT_FORMAT": "text"})
    print("    the same with a plain text job: %.1f ms; floor %.1f ms; ratio %.2f"
          % (text * 1000, text_base * 1000, text_ratio))
    with_print_service(floor)
    print("(b) peak memory: VOLDRIN %d kB, VOLDRINM %d kB, trivial %d kB; ratios %.2f and %.2f (target <= 1.2)"
          % (shell, module, trivial_rss, shell / trivial_rss, module / trivial_rss))
    if wps:
        writes, screens = wps
        print("(c) automatic presentation: %d write() calls to the screen for %d screens: %.2f per screen (target 1)"
              % (writes, screens, writes / max(screens, 1)))
    else:
        print("(c) strace not found: skipped")
    idle, loaded, calls = durability_wait()
    ms = lambda us: "%.1f" % (us / 1000)
    print("(d) a session's wait for durability, %d rounds: idle %s to %s ms (median %s), while another process "
          "writes %d GB to the same file system %s to %s ms (median %s); %s sync calls (target <= 20 ms)"
          % (LOAD_ROUNDS, ms(min(idle)), ms(max(idle)), ms(statistics.median(idle)), LOAD_BYTES >> 30,
             ms(min(loaded)), ms(max(loaded)), ms(statistics.median(loaded)),
             "/".join(str(n) for n in sorted(calls))))
    if WHERE:
        where(floor)


if __name__ == "__main__":
    main()
