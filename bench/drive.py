#!/usr/bin/env python3
"""Runs the measurements of bench/ and writes results.md and the loader
scaling plot. Called by bench/run, which builds the programs and starts the
X server; see README.md for what is measured and how."""

import argparse
import datetime
import os
import platform
import statistics
import subprocess
import sys

PANELS = ["fan_panel", "lamp_panel", "visitor_panel", "appliance_panel"]
REFERENCE = "fan_reference"
TUNED = "fan_reference_tuned"
UI_LOADER = "fan_reference_ui"


def log(*a):
    print(*a, file=sys.stderr, flush=True)


class Runner:
    def __init__(self, bindir, probedir, env):
        self.bindir = bindir
        self.probedir = probedir
        self.env = env
        self.errors = open(os.path.join(probedir, "programs.log"), "w")

    def tool(self, *args):
        return [os.path.join(self.bindir, "firstframe"), *args]

    def program(self, name):
        return os.path.join(self.bindir, name)

    def calibrate(self, name):
        probes = os.path.join(self.probedir, name + ".probes")
        out = subprocess.run(self.tool("calibrate", probes, "--", self.program(name)), env=self.env,
                             stdout=subprocess.PIPE, stderr=self.errors, text=True, check=True)
        return out.stdout.strip()

    def measure(self, name, hold_ms=300, idle_s=0, env=None):
        probes = os.path.join(self.probedir, name + ".probes")
        args = ["measure", probes, "--hold", str(hold_ms)]
        if idle_s:
            args += ["--idle", str(idle_s)]
        out = subprocess.run(self.tool(*args, "--", self.program(name)), env=env or self.env,
                             stdout=subprocess.PIPE, stderr=self.errors, text=True, check=True)
        return {k: float(v) for k, v in (kv.split("=") for kv in out.stdout.split())}


def med(values):
    return statistics.median(values) if values else float("nan")


def quartiles(values):
    if len(values) < 4:
        return (min(values), max(values))
    q = statistics.quantiles(values, n=4)
    return (q[0], q[2])


def ok(flag):
    return "yes" if flag else "**no**"


def startup(runner, rounds, extra_env=None, programs=None):
    """Alternates the reference with each program, `rounds` times."""
    programs = programs or PANELS + [TUNED, UI_LOADER]
    env = dict(runner.env, **(extra_env or {}))
    runs = {p: [] for p in programs + [REFERENCE]}
    pairs = {p: [] for p in programs}
    for r in range(rounds):
        for p in programs:
            ref = runner.measure(REFERENCE, env=env)
            run = runner.measure(p, env=env)
            runs[REFERENCE].append(ref)
            runs[p].append(run)
            pairs[p].append((run["startup_us"] / ref["startup_us"], run["cpu_us"] / ref["cpu_us"]))
        log(f"  round {r + 1}/{rounds}: reference {runs[REFERENCE][-1]['startup_us'] / 1000:.0f} ms")
    return runs, pairs


def startup_table(runs, pairs, programs):
    ref = runs[REFERENCE]
    ref_wall = med([x["startup_us"] for x in ref])
    ref_cpu = med([x["cpu_us"] for x in ref])
    lines = [
        "| program | first frame, median ms (IQR) | / reference | median of paired ratios | CPU to first frame, median ms | / reference | goal <= 1.05 |",
        "|---|---|---|---|---|---|---|",
    ]
    lo, hi = quartiles([x["startup_us"] / 1000 for x in ref])
    lines.append(f"| {REFERENCE} (naive Qt) | {ref_wall / 1000:.1f} ({lo:.0f}-{hi:.0f}) | 1.00 | - | {ref_cpu / 1000:.1f} | 1.00 | - |")
    for p in programs:
        wall = [x["startup_us"] for x in runs[p]]
        cpu = [x["cpu_us"] for x in runs[p]]
        lo, hi = quartiles([w / 1000 for w in wall])
        rw, rc = med(wall) / ref_wall, med(cpu) / ref_cpu
        pw = med([a for a, _ in pairs[p]])
        goal = ok(rw <= 1.05) if p in PANELS else "-"
        lines.append(f"| {p} | {med(wall) / 1000:.1f} ({lo:.0f}-{hi:.0f}) | {rw:.2f} | {pw:.2f} | {med(cpu) / 1000:.1f} | {rc:.2f} | {goal} |")
    return lines, ref_wall, ref_cpu


def ui_loader_table(runs):
    """Each panel against the run-time .ui loader build of the same window."""
    ui_wall = med([x["startup_us"] for x in runs[UI_LOADER]])
    ui_cpu = med([x["cpu_us"] for x in runs[UI_LOADER]])
    lines = [
        "| program | first frame / .ui loader build | CPU to first frame / .ui loader build | goal <= 0.8 |",
        "|---|---|---|---|",
    ]
    for p in PANELS:
        rw = med([x["startup_us"] for x in runs[p]]) / ui_wall
        rc = med([x["cpu_us"] for x in runs[p]]) / ui_cpu
        lines.append(f"| {p} | {rw:.2f} | {rc:.2f} | {ok(rw <= 0.8)} |")
    return lines


def memory_table(runs, programs):
    ref = runs[REFERENCE]
    ref_peak = med([x["peak_rss_kib"] for x in ref])
    lines = [
        "| program | peak RSS, MiB | / reference | goal <= 1.1 | private dirty, MiB | goal <= 4 MiB | PSS, MiB |",
        "|---|---|---|---|---|---|---|",
    ]
    for p in [REFERENCE] + programs:
        peak = med([x["peak_rss_kib"] for x in runs[p]])
        dirty = med([x["private_dirty_kib"] for x in runs[p]])
        pss = med([x["pss_kib"] for x in runs[p]])
        is_panel = p in PANELS
        lines.append(f"| {p} | {peak / 1024:.1f} | {peak / ref_peak:.2f} | {ok(peak / ref_peak <= 1.1) if is_panel else '-'} "
                     f"| {dirty / 1024:.2f} | {ok(dirty <= 4096) if is_panel else '-'} | {pss / 1024:.1f} |")
    return lines


def idle_table(runner, seconds):
    lines = [
        f"| program | threads | context switches in {seconds} s of idle (all threads) | goal 0 |",
        "|---|---|---|---|",
    ]
    for p in [REFERENCE] + PANELS:
        r = runner.measure(p, hold_ms=1000, idle_s=seconds)
        w = int(r["wakeups"])
        lines.append(f"| {p} | {int(r['threads'])} | {w} | {ok(w == 0) if p in PANELS else '-'} |")
        log(f"  idle {p}: {w}")
    return lines


PHASES = ["parse", "read", "scale", "loaded", "build", "window", "paint", "close", "destroy"]
FOCUS_PHASES = ["parse", "build", "sequence", "tab", "arrow", "first_focus"]


def loader(bindir, lamp_form, outdir, largest):
    out = subprocess.run([os.path.join(bindir, "loader_bench"), "--lamp", lamp_form, "--max", str(largest)],
                         stdout=subprocess.PIPE, check=True, text=True).stdout
    lamp = {}
    rows = []
    focus = []
    for line in out.splitlines():
        f = line.split("\t")
        if f[0] == "lamp":
            lamp = dict(x.split("=") for x in f[1:])
        elif f[0] in ("nested", "wide"):
            focus.append({"variant": f[0], "n": int(f[1]), "reps": int(f[2]),
                          **{ph: float(v) for ph, v in zip(FOCUS_PHASES, f[3:])}})
        elif f[0] in ("groups", "flat"):
            rows.append({"variant": f[0], "n": int(f[1]), "reps": int(f[2]),
                         **{ph: float(v) for ph, v in zip(PHASES, f[3:])}})
    with open(os.path.join(outdir, "loader_scaling.tsv"), "w") as t:
        t.write("# ns per component\n# variant n " + " ".join(PHASES) + " load\n")
        for variant in ("groups", "flat"):
            for r in rows:
                if r["variant"] == variant:
                    t.write(f"{r['n']} " + " ".join(f"{r[ph]:.1f}" for ph in PHASES)
                            + f" {r['parse'] + r['build']:.1f}\n")
            t.write("\n\n")
    return rows, lamp, focus


def focus_table(focus):
    lines = [
        "ns per component (the least of the repetitions): `nested` = group boxes each inside the one before with one "
        "button at the bottom, `wide` = buttons under the window, all but the last disabled; `tab` = Tab from the one "
        "button that can take the focus (the whole tab sequence walked), `arrow` = an arrow key from it.",
        "",
        "| variant | components | reps | " + " | ".join(FOCUS_PHASES) + " |",
        "|---|---|---|" + "---|" * len(FOCUS_PHASES),
    ]
    for r in focus:
        lines.append(f"| {r['variant']} | {r['n']:,} | {r['reps']} | "
                     + " | ".join(f"{r[ph]:.0f}" for ph in FOCUS_PHASES) + " |")
    return lines


def loader_tables(rows):
    lines = [
        "ns per component (the least of the repetitions); `read` = creating, naming, assigning, tab orders and scaling; "
        "`scale` = the scaling step alone; `loaded` = the end-of-loading steps; `build` = all of buildForm; "
        "`window` = the main window's widgets made and shown (offscreen); `paint` = one full paint; "
        "`close` = the window destroyed; `destroy` = the components destroyed.",
        "",
        "| variant | components | reps | " + " | ".join(PHASES) + " | parse+build |",
        "|---|---|---|" + "---|" * (len(PHASES) + 1),
    ]
    for r in rows:
        lines.append(f"| {r['variant']} | {r['n']:,} | {r['reps']} | " + " | ".join(f"{r[ph]:.0f}" for ph in PHASES)
                     + f" | {r['parse'] + r['build']:.0f} |")
    lines += ["", "Growth of the cost per component from 1,000 to 100,000 components (goal <= 1.5):", "",
              "| variant | " + " | ".join(PHASES) + " | parse+build |", "|---|" + "---|" * (len(PHASES) + 1)]
    for variant in ("groups", "flat"):
        by_n = {r["n"]: r for r in rows if r["variant"] == variant}
        if 1000 in by_n and 100000 in by_n:
            a, b = by_n[1000], by_n[100000]
            cells = [f"{b[ph] / a[ph]:.2f}" if a[ph] > 0 else "-" for ph in PHASES]
            total = (b["parse"] + b["build"]) / (a["parse"] + a["build"])
            lines.append(f"| {variant} | " + " | ".join(cells) + f" | {total:.2f} |")
    return lines


def plot(outdir, png):
    script = f"""
set terminal pngcairo size 900,560 font "Liberation Sans,11"
set output "{png}"
set title "Loader scaling: cost per component"
set logscale x
set xrange [70:140000]
set xlabel "components"
set ylabel "microseconds per component"
set xtics ("100" 100, "1,000" 1000, "10,000" 10000, "100,000" 100000)
set key top left
set grid
data = "{os.path.join(outdir, 'loader_scaling.tsv')}"
plot data index 0 using 1:($11/1000) with linespoints lw 2 pt 7 title "groups: parse + build", \\
     data index 1 using 1:($11/1000) with linespoints lw 2 pt 5 title "flat (one parent, tab orders): parse + build", \\
     data index 0 using 1:(($7+$8+$9)/1000) with linespoints lw 2 dt 2 pt 7 title "groups: window + paint + close", \\
     data index 1 using 1:(($7+$8+$9)/1000) with linespoints lw 2 dt 2 pt 5 title "flat: window + paint + close", \\
     data index 0 using 1:($10/1000) with linespoints lw 1 dt 3 pt 7 title "groups: destroy", \\
     data index 1 using 1:($10/1000) with linespoints lw 1 dt 3 pt 5 title "flat: destroy"
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--display", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--lamp-form", required=True)
    ap.add_argument("--rounds", type=int, default=30)
    ap.add_argument("--idle", type=int, default=10)
    ap.add_argument("--bus-rounds", type=int, default=30)
    ap.add_argument("--loader-max", type=int, default=100000)
    a = ap.parse_args()

    runtime = os.path.join(a.work, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    # What a program started from a plain X session without a D-Bus session
    # bus sees; no variable of Qt's own is set.
    env = {"DISPLAY": a.display, "HOME": os.environ.get("HOME", "/root"), "PATH": "/usr/bin:/bin",
           "LANG": "C.UTF-8", "XDG_RUNTIME_DIR": runtime}
    runner = Runner(a.bin, a.work, env)
    load_start = os.getloadavg()

    log("calibrating")
    for p in [REFERENCE, TUNED, UI_LOADER] + PANELS:
        log(f"  {p}: {runner.calibrate(p)}")
    log("warming up")
    for p in [REFERENCE, TUNED, UI_LOADER] + PANELS:
        for _ in range(2):
            runner.measure(p)

    log(f"start-up, {a.rounds} rounds")
    runs, pairs = startup(runner, a.rounds)
    log("idle")
    idle = idle_table(runner, a.idle)

    bus_lines = []
    if a.bus_rounds:
        log(f"start-up with a session bus, {a.bus_rounds} rounds")
        bus_dir = os.path.join(a.work, "bus")
        os.makedirs(bus_dir, exist_ok=True)
        address = f"unix:path={bus_dir}/socket"
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--address=" + address],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            for _ in range(50):
                if os.path.exists(f"{bus_dir}/socket"):
                    break
                import time
                time.sleep(0.1)
            bruns, bpairs = startup(runner, a.bus_rounds, {"DBUS_SESSION_BUS_ADDRESS": address},
                                    ["fan_panel", TUNED])
            bus_lines, _, _ = startup_table(bruns, bpairs, ["fan_panel", TUNED])
        finally:
            daemon.terminate()
            daemon.wait()

    log("loader scaling")
    rows, lamp, focus = loader(a.bin, a.lamp_form, a.work, a.loader_max)
    plot(a.work, os.path.join(a.out, "loader_scaling.png"))
    load_end = os.getloadavg()

    st_lines, ref_wall, ref_cpu = startup_table(runs, pairs, PANELS + [TUNED, UI_LOADER])
    tuned_wall = med([x["startup_us"] for x in runs[TUNED]]) / ref_wall
    tuned_cpu = med([x["cpu_us"] for x in runs[TUNED]]) / ref_cpu
    qt = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libqt6core6"], stdout=subprocess.PIPE,
                        text=True).stdout.strip()

    md = [
        "# Benchmark results",
        "",
        f"Written by `bench/run` on {datetime.datetime.now().strftime('%Y-%m-%d %H:%M')}; {os.cpu_count()} CPUs, "
        f"kernel {platform.release()}, Qt {qt}, Release build in build-bench. "
        f"Load average at the start {load_start[0]:.1f}, at the end {load_end[0]:.1f} "
        "(the machine is shared: compare ratios, which come from runs alternated in the same minutes, not absolute times).",
        "",
        "## Start-up to first frame",
        "",
        f"From the start of the process to the first frame on screen, observed through the X server (Xvfb -noreset, "
        f"no window manager, no D-Bus session bus); {a.rounds} rounds, each program alternated with the naive "
        "reference; the reference's figures are over all its runs. CPU = time on a CPU of all the process's "
        "threads up to the first frame (less disturbed by the machine's load than the wall clock).",
        "",
        *st_lines,
        "",
        f"The runtime's start-up cuts alone, on the reference window: wall {tuned_wall:.2f} x, CPU {tuned_cpu:.2f} x "
        "the naive reference (`fan_reference_tuned`).",
        "",
        "Against the same window read at run time from a Qt Designer form by QUiLoader (`fan_reference_ui`, "
        "medians of the same rounds):",
        "",
        *ui_loader_table(runs),
        "",
    ]
    if bus_lines:
        md += [
            "With a D-Bus session bus present (where a screen reader could be listening, so the bus cut does not "
            f"apply), {a.bus_rounds} rounds:",
            "",
            *bus_lines,
            "",
        ]
    md += [
        "## Memory after the first frame",
        "",
        "Read from /proc/PID/status (VmHWM) and /proc/PID/smaps_rollup 300 ms after the first frame; medians over the runs above.",
        "",
        *memory_table(runs, PANELS + [TUNED, UI_LOADER]),
        "",
        "## Idle wake-ups",
        "",
        "voluntary + nonvoluntary context switches of all threads, from 1 s after the first frame over the idle period.",
        "",
        *idle,
        "",
        "## Loader scaling",
        "",
        "In-process (`loader_bench`, offscreen platform, real Qt text metrics); plot: `loader_scaling.png`.",
        "",
        *loader_tables(rows),
        "",
        "Focus searches over deep and wide windows (the model alone: windows nested this deep are not made):",
        "",
        *focus_table(focus),
        "",
        "## The lamp panel's pictures",
        "",
        "JPEG decodings counted in-process (`loader_bench --lamp`, CPU time): the header is read at load, the pixels "
        "once per picture when the window first paints.",
        "",
        "| pictures | decoded after loading | after the first frame | after a second paint | load, µs | show to first frame, µs | second paint, µs |",
        "|---|---|---|---|---|---|---|",
        f"| {lamp.get('pictures')} | {lamp.get('decoded_after_load')} | {lamp.get('decoded_after_first_frame')} "
        f"| {lamp.get('decoded_after_second_paint')} | {lamp.get('load_us')} | {lamp.get('first_frame_us')} "
        f"| {lamp.get('second_paint_us')} |",
        "",
    ]
    with open(os.path.join(a.out, "results.md"), "w") as f:
        f.write("\n".join(md))
    log("written", os.path.join(a.out, "results.md"))


if __name__ == "__main__":
    main()
