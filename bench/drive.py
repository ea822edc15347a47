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
import time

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
    """Wall and CPU time to the first frame against the naive reference, and
    each panel against the tuned one (medians of the same rounds)."""
    ref = runs[REFERENCE]
    ref_wall = med([x["startup_us"] for x in ref])
    ref_cpu = med([x["cpu_us"] for x in ref])
    tuned_wall = med([x["startup_us"] for x in runs[TUNED]]) if TUNED in runs else float("nan")
    lines = [
        "| program | first frame, median ms (IQR) | / reference | median of paired ratios | CPU to first frame, "
        "median ms | / reference | / tuned reference | goal: <= 1.00 reference, <= 1.03 tuned |",
        "|---|---|---|---|---|---|---|---|",
    ]
    lo, hi = quartiles([x["startup_us"] / 1000 for x in ref])
    lines.append(f"| {REFERENCE} (naive Qt) | {ref_wall / 1000:.1f} ({lo:.0f}-{hi:.0f}) | 1.00 | - | {ref_cpu / 1000:.1f} | 1.00 | - | - |")
    for p in programs:
        wall = [x["startup_us"] for x in runs[p]]
        cpu = [x["cpu_us"] for x in runs[p]]
        lo, hi = quartiles([w / 1000 for w in wall])
        rw, rc = med(wall) / ref_wall, med(cpu) / ref_cpu
        rt = med(wall) / tuned_wall
        pw = med([a for a, _ in pairs[p]])
        goal = ok(rw <= 1.00 and rt <= 1.03) if p in PANELS else "-"
        lines.append(f"| {p} | {med(wall) / 1000:.1f} ({lo:.0f}-{hi:.0f}) | {rw:.2f} | {pw:.2f} | {med(cpu) / 1000:.1f} "
                     f"| {rc:.2f} | {rt:.2f} | {goal} |")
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



# --- a desktop session: window manager, session bus, accessibility -------

class Desktop:
    """What a desktop session gives every program started in it: a window
    manager (openbox), a session bus (dbus-daemon --session) and on it the
    accessibility bus launcher with the registry on the accessibility bus,
    which is what a screen reader would talk to. Nothing listens for
    accessibility (no screen reader), as on most desktops."""

    def __init__(self, work, display, env):
        self.dir = os.path.join(work, "desktop")
        os.makedirs(self.dir, exist_ok=True)
        self.address = f"unix:path={self.dir}/bus"
        self.env = dict(env, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.display = display
        self.procs = []

    def _start(self, args, env):
        p = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(p)
        return p

    def __enter__(self):
        self._start(["dbus-daemon", "--session", "--nofork", "--address=" + self.address], self.env)
        for _ in range(100):
            if os.path.exists(os.path.join(self.dir, "bus")):
                break
            time.sleep(0.05)
        self._start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], self.env)
        # The registry is started on the accessibility bus when first asked
        # for; asking once here makes it run before any program is measured.
        address = ""
        for _ in range(100):
            out = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                                  "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=self.env,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            address = out.stdout.strip()
            if out.returncode == 0 and address:
                break
            time.sleep(0.05)
        subprocess.run(["dbus-send", "--bus=" + address, "--print-reply", "--dest=org.a11y.atspi.Registry",
                        "/org/a11y/atspi/registry", "org.freedesktop.DBus.Peer.Ping"], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._start(["openbox", "--sm-disable"], self.env)
        time.sleep(1.0)
        return self

    def __exit__(self, *exc):
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


# --- the loader against its peers -----------------------------------------

PEERS = [("peer_runtime", "form", "this runtime"), ("peer_qt", "ui", "Qt QUiLoader (.ui)"),
         ("peer_gtk", "gtk.ui", "GTK 4 GtkBuilder"), ("peer_wx", "xrc", "wxWidgets XRC")]
PEER_SIZES = [0, 100, 1000, 10000]
PEER_PHASES = ["build", "window", "paint"]


# --- Instruction counts ---------------------------------------------------------
# Counted by callgrind, which counts what the processor runs, not how long it
# takes: the same figure on a quiet machine and a busy one.
def callgrind_totals(path):
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("totals:"):
                return int(line.split()[1])
    return None


def instructions(cmd, env, work, name, to_first_frame):
    """Instructions from exec to the end of the first frame the program
    hands to the display (its first QBackingStore::flush: the whole window,
    as the first exposure paints it), or, for a loader peer, to the end of
    its first frame as it reports it (the dump its peer_report asks for),
    its teardown left out."""
    out = os.path.join(work, f"callgrind.{name}")
    for f in os.listdir(work):
        if f.startswith(f"callgrind.{name}"):
            os.remove(os.path.join(work, f))
    args = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", "--dump-instr=no"]
    if to_first_frame:
        args.append("--dump-after=QBackingStore::flush*")
    p = subprocess.Popen(args + cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    count = None
    if to_first_frame:
        deadline = time.monotonic() + 300
        while count is None and time.monotonic() < deadline and p.poll() is None:
            time.sleep(0.1)
            if os.path.exists(out + ".1"):
                count = callgrind_totals(out + ".1")
        p.terminate()
    try:
        # Under callgrind a window of 10,000 controls takes minutes.
        p.wait(timeout=60 if to_first_frame else 1800)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
    if not to_first_frame and p.returncode == 0 and os.path.exists(out + ".1"):
        count = callgrind_totals(out + ".1")
    return count


def startup_instructions(bindir, env, work, programs, runs=3):
    """The median of a few counts per program: callgrind's own figure
    varies by a few thousandths from run to run (the heap's addresses)."""
    counts = {}
    for prog in programs:
        got = [instructions([os.path.join(bindir, prog)], env, work, prog, True) for _ in range(runs)]
        got = [c for c in got if c]
        counts[prog] = med(got) if got else None
        log(f"  {prog}: {counts[prog]}")
    return counts


def control_instructions(bindir, peerdir, env, work, sizes=(1000, 10000)):
    """Each control's own cost: the difference between the counts for two
    sizes, to the first frame, divided by the difference in controls."""
    per = {}
    for prog, ext, _ in PEERS:
        if not os.path.exists(os.path.join(bindir, prog)):
            continue
        c = [instructions([os.path.join(bindir, prog), os.path.join(peerdir, f"peers-{n}.{ext}")], env, work,
                          f"{prog}-{n}", False) for n in sizes]
        per[prog] = (c[1] - c[0]) / (sizes[1] - sizes[0]) if all(c) else None
        log(f"  {prog}: {per[prog]}")
    return per


def instruction_tables(desktop, bare, per_control):
    lines = [
        "Instructions counted by callgrind (`valgrind --tool=callgrind`), which hold on a busy machine where times "
        "do not. Start-up: from exec to the end of the first frame handed to the display (the first "
        "`QBackingStore::flush`), the median of three counts; against the naive reference (`fan_reference`) and "
        "the tuned one (`fan_reference_tuned`).",
        "",
        "| program | desktop, M | x naive | x tuned | bare X server, M | x naive | x tuned |",
        "|---|---|---|---|---|---|---|",
    ]
    def cells(counts, prog):
        c, n, t = counts.get(prog), counts.get(REFERENCE), counts.get(TUNED)
        if not c:
            return "— | — | —"
        return f"{c / 1e6:.2f} | {c / n:.3f} | {c / t:.3f}" if n and t else f"{c / 1e6:.2f} | — | —"
    for prog in PANELS + [REFERENCE, TUNED]:
        lines.append(f"| {prog} | {cells(desktop, prog)} | {cells(bare, prog)} |")
    lines += [
        "",
        "Each control's own cost: (count at 10,000 controls − count at 1,000) / 9,000, each program reading the "
        "peers' window from its file, showing it to its first paint and ending (`peers/`), on the bare X server.",
        "",
        "| loader | instructions per control | x this runtime |",
        "|---|---|---|",
    ]
    own = per_control.get("peer_runtime")
    for prog, _, label in PEERS:
        if prog not in per_control:
            lines.append(f"| {label} | not built | |")
            continue
        v = per_control[prog]
        lines.append(f"| {label} | {v / 1e3:.1f} K | {v / own:.2f} |" if v and own else f"| {label} | — | |")
    return lines


def peers(bindir, peerdir, env, rounds):
    """Each peer and size once per round, interleaved; the least of the
    rounds per phase. Size 0 (an empty window) is each peer's own fixed
    cost, taken off before dividing by the number of controls."""
    present = [p for p in PEERS if os.path.exists(os.path.join(bindir, p[0]))]
    missing = [p for p in PEERS if p not in present]
    runs = {(p[0], n): [] for p in present for n in PEER_SIZES}
    for r in range(rounds):
        for n in PEER_SIZES:
            for prog, ext, _ in present:
                out = subprocess.run([os.path.join(bindir, prog), os.path.join(peerdir, f"peers-{n}.{ext}")],
                                     env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                     timeout=300)
                if out.returncode != 0:
                    continue
                runs[(prog, n)].append({k: float(v) for k, v in (kv.split("=") for kv in out.stdout.split())})
        log(f"  peers round {r + 1}/{rounds}")
    return present, missing, runs


def peer_figures(present, runs):
    """Per control: (least at N - least at 0) / N, for each phase (CPU and
    wall), for reading to first paint, and memory (medians)."""
    fig = {}
    for prog, _, _ in present:
        base = runs[(prog, 0)]
        if not base:
            continue
        for n in PEER_SIZES[1:]:
            rs = runs[(prog, n)]
            if not rs:
                continue
            f = {}
            for key in [f"{ph}_cpu_us" for ph in PEER_PHASES] + [f"{ph}_us" for ph in PEER_PHASES]:
                f[key] = (min(x[key] for x in rs) - min(x[key] for x in base)) / n
            f["total_cpu_us"] = (min(sum(x[f"{ph}_cpu_us"] for ph in PEER_PHASES) for x in rs)
                                 - min(sum(x[f"{ph}_cpu_us"] for ph in PEER_PHASES) for x in base)) / n
            f["total_us"] = (min(sum(x[f"{ph}_us"] for ph in PEER_PHASES) for x in rs)
                             - min(sum(x[f"{ph}_us"] for ph in PEER_PHASES) for x in base)) / n
            for m in ("peak_rss_kib", "private_dirty_kib"):
                f[m] = (med([x[m] for x in rs]) - med([x[m] for x in base])) * 1024 / n  # bytes per control
            fig[(prog, n)] = f
    return fig


def peer_tables(present, missing, fig, rounds):
    names = {p[0]: p[2] for p in PEERS}
    lines = [
        f"Per control, {rounds} interleaved rounds; each figure is (least at N − least for an empty window) / N, "
        "so each loader's fixed cost is left out. CPU = all the process's threads. Phases: `read+build` = the file "
        "read and the window's objects made; `native` = the top-level native window created; `first paint` = shown "
        "up to the end of the first frame drawn. Memory: peak RSS and private dirty after the first paint, "
        "medians, less the empty window's, per control.",
        "",
        "| loader | controls | read+build, µs CPU | native, µs CPU | first paint, µs CPU | reading to first paint, µs CPU | "
        "same, µs wall | / this runtime (CPU) | peak RSS, bytes | private dirty, bytes | / this runtime (dirty) |",
        "|---|---|---|---|---|---|---|---|---|---|---|",
    ]
    for n in PEER_SIZES[1:]:
        own = fig.get(("peer_runtime", n))
        for prog, _, _ in present:
            f = fig.get((prog, n))
            if not f:
                lines.append(f"| {names[prog]} | {n:,} | failed | | | | | | | | |")
                continue
            ratio = f"{f['total_cpu_us'] / own['total_cpu_us']:.1f}" if own and own["total_cpu_us"] > 0 else "-"
            dirty = f"{f['private_dirty_kib'] / own['private_dirty_kib']:.1f}" if own and own["private_dirty_kib"] > 0 else "-"
            lines.append(f"| {names[prog]} | {n:,} | {f['build_cpu_us']:.2f} | {f['window_cpu_us']:.2f} | "
                         f"{f['paint_cpu_us']:.2f} | {f['total_cpu_us']:.2f} | {f['total_us']:.2f} | {ratio} | "
                         f"{f['peak_rss_kib']:.0f} | {f['private_dirty_kib']:.0f} | {dirty} |")
    goal = ["", "Goal: at least 5 x faster per control than the fastest peer at every size (reading to first paint, "
            "CPU), and less memory per control:", "",
            "| controls | fastest peer | its CPU / this runtime's | 5 x met | private dirty, least of the peers / ours | less memory |",
            "|---|---|---|---|---|---|"]
    for n in PEER_SIZES[1:]:
        own = fig.get(("peer_runtime", n))
        others = [(fig[(p, n)]["total_cpu_us"], p) for p, _, _ in present if p != "peer_runtime" and (p, n) in fig]
        if not own or not others:
            continue
        best, who = min(others)
        dirt = min(fig[(p, n)]["private_dirty_kib"] for _, p in others)
        r = best / own["total_cpu_us"] if own["total_cpu_us"] > 0 else float("inf")
        rd = dirt / own["private_dirty_kib"] if own["private_dirty_kib"] > 0 else float("inf")
        goal.append(f"| {n:,} | {names[who]} | {r:.1f} | {ok(r >= 5)} | {rd:.1f} | {ok(rd > 1)} |")
    lines += goal
    for prog, _, name in missing:
        lines += ["", f"Not measured: {name} (`{prog}`): its package could not be installed or its program did "
                  "not build on this machine."]
    return lines


def peer_plot(fig, present, workdir, png):
    data = os.path.join(workdir, "peers.tsv")
    with open(data, "w") as t:
        for prog, _, _ in present:
            for n in PEER_SIZES[1:]:
                if (prog, n) in fig:
                    t.write(f"{n} {fig[(prog, n)]['total_cpu_us']:.3f}\n")
            t.write("\n\n")
    names = {p[0]: p[2] for p in PEERS}
    plots = ", ".join(f'data index {i} using 1:2 with linespoints lw 2 pt 7 title "{names[p]}"'
                      for i, (p, _, _) in enumerate(present))
    gnuplot(png, "Loaders side by side: reading to first paint, CPU per control", logscale="xy", xrange="70:14000",
            xlabel="controls", ylabel="microseconds per control (CPU)", key="bottom left",
            xtics='"100" 100, "1,000" 1000, "10,000" 10000', data=data, plots=plots)


PHASES = ["parse", "read", "scale", "loaded", "build", "window", "paint", "close", "destroy"]
FOCUS_PHASES = ["parse", "build", "sequence", "tab", "arrow", "first_focus"]


def loader(bindir, lamp_form, outdir, largest, env):
    # The programs' own environment (its private runtime folder among it), so
    # that Qt makes no runtime folder of its own under /tmp.
    out = subprocess.run([os.path.join(bindir, "loader_bench"), "--lamp", lamp_form, "--max", str(largest)],
                         env=dict(env, DBUS_SESSION_BUS_ADDRESS="disabled:"), stdout=subprocess.PIPE, check=True,
                         text=True).stdout
    lamp = {}
    rows = []
    focus = []
    heap = []
    for line in out.splitlines():
        f = line.split("\t")
        if f[0] == "heap" and f[1] != "kind":
            heap.append({"kind": f[1], "n": int(f[2]), "tree": float(f[3]), "model": float(f[4]),
                         "widgets": float(f[5])})
        elif f[0] == "lamp":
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
    return rows, lamp, focus, heap


def heap_table(heap):
    lines = [
        "Bytes of heap per component (the allocator's count, `loader_bench`), 10,000 of one kind under the window "
        "with the panels' stored values: `tree` = the description as read; `model` = the components built from it, "
        "the tree gone; `with widgets` = the model and the main window's widgets, made and shown. A kind without a "
        "window of its own has no widget; a drawn control (label, shape) is painted by its parent.",
        "",
        "| kind | components | tree | model | with widgets |",
        "|---|---|---|---|---|",
    ]
    for r in heap:
        lines.append(f"| {r['kind']} | {r['n']:,} | {r['tree']:.0f} | {r['model']:.0f} | {r['widgets']:.0f} |")
    return lines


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
    plots = """data index 0 using 1:($11/1000) with linespoints lw 2 pt 7 title "groups: parse + build", \\
     data index 1 using 1:($11/1000) with linespoints lw 2 pt 5 title "flat (one parent, tab orders): parse + build", \\
     data index 0 using 1:(($7+$8+$9)/1000) with linespoints lw 2 dt 2 pt 7 title "groups: window + paint + close", \\
     data index 1 using 1:(($7+$8+$9)/1000) with linespoints lw 2 dt 2 pt 5 title "flat: window + paint + close", \\
     data index 0 using 1:($10/1000) with linespoints lw 1 dt 3 pt 7 title "groups: destroy", \\
     data index 1 using 1:($10/1000) with linespoints lw 1 dt 3 pt 5 title "flat: destroy"
"""
    gnuplot(png, "Loader scaling: cost per component", logscale="x", xrange="70:140000", xlabel="components",
            ylabel="microseconds per component", key="top left",
            xtics='"100" 100, "1,000" 1000, "10,000" 10000, "100,000" 100000',
            data=os.path.join(outdir, "loader_scaling.tsv"), plots=plots)


def gnuplot(png, title, logscale, xrange, xlabel, ylabel, key, xtics, data, plots):
    """One plot of the bench's figures, every plot in the same frame and font."""
    script = f"""
set terminal pngcairo size 900,560 font "Liberation Sans,11"
set output "{png}"
set title "{title}"
set logscale {logscale}
set xrange [{xrange}]
set xlabel "{xlabel}"
set ylabel "{ylabel}"
set xtics ({xtics})
set key {key}
set grid
data = "{data}"
plot {plots}
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--display", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--lamp-form", required=True)
    ap.add_argument("--peers", required=True, help="folder of the peers' generated windows")
    ap.add_argument("--rounds", type=int, default=30, help="start-up rounds on the desktop (the main series)")
    ap.add_argument("--bare-rounds", type=int, default=30, help="start-up rounds on a bare X server")
    ap.add_argument("--peer-rounds", type=int, default=10)
    ap.add_argument("--idle", type=int, default=10)
    ap.add_argument("--loader-max", type=int, default=100000)
    a = ap.parse_args()

    runtime = os.path.join(a.work, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    # What a program started from a plain X session without a D-Bus session
    # bus sees; no variable of Qt's own is set.
    env = {"DISPLAY": a.display, "HOME": os.environ.get("HOME", "/root"), "PATH": "/usr/bin:/bin",
           "LANG": "C.UTF-8", "XDG_RUNTIME_DIR": runtime}
    everything = [REFERENCE, TUNED, UI_LOADER] + PANELS
    load_start = os.getloadavg()
    counted = PANELS + [REFERENCE, TUNED]

    # The main series: a desktop session (window manager, session bus,
    # accessibility bus and registry).
    log("desktop: window manager, session bus, accessibility registry")
    with Desktop(a.work, a.display, env) as desktop:
        probes = os.path.join(a.work, "desktop-probes")
        os.makedirs(probes, exist_ok=True)
        runner = Runner(a.bin, probes, desktop.env)
        log("calibrating")
        for p in everything:
            log(f"  {p}: {runner.calibrate(p)}")
        log("warming up")
        for p in everything:
            for _ in range(2):
                runner.measure(p)
        log(f"start-up on the desktop, {a.rounds} rounds")
        runs, pairs = startup(runner, a.rounds)
        log("instructions to the first frame on the desktop")
        desktop_counts = startup_instructions(a.bin, desktop.env, probes, counted)

    # The second series: a bare X server, no window manager, no bus.
    bare_lines = []
    bare = Runner(a.bin, a.work, env)
    for p in everything:
        log(f"  {p}: {bare.calibrate(p)}")
    if a.bare_rounds:
        log(f"start-up on a bare X server, {a.bare_rounds} rounds")
        bruns, bpairs = startup(bare, a.bare_rounds)
        bare_lines, _, _ = startup_table(bruns, bpairs, PANELS + [TUNED, UI_LOADER])
    log("instructions to the first frame on a bare X server")
    bare_counts = startup_instructions(a.bin, env, a.work, counted)
    log("instructions per control")
    per_control = control_instructions(a.bin, a.peers,
                                       dict(env, DBUS_SESSION_BUS_ADDRESS="disabled:", GSK_RENDERER="cairo"), a.work)
    log("idle")
    idle = idle_table(bare, a.idle)

    # The loader against its peers, on the same X server, no bus (so that no
    # toolkit's accessibility starts: the loaders are measured, not a bus).
    # GTK 4 draws with its software renderer (cairo), as Qt and wxWidgets
    # do here: its GL renderer on Xvfb's software GL took 0.25 s of CPU for
    # an empty window and 18 ms per control at the first frame.
    peer_lines = []
    if a.peer_rounds:
        log(f"the loader's peers, {a.peer_rounds} rounds")
        present, missing, pruns = peers(a.bin, a.peers,
                                        dict(env, DBUS_SESSION_BUS_ADDRESS="disabled:", GSK_RENDERER="cairo"),
                                        a.peer_rounds)
        fig = peer_figures(present, pruns)
        peer_lines = peer_tables(present, missing, fig, a.peer_rounds)
        peer_plot(fig, present, a.work, os.path.join(a.out, "loader_peers.png"))

    log("loader scaling")
    rows, lamp, focus, heap = loader(a.bin, a.lamp_form, a.work, a.loader_max, env)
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
        "## Instructions",
        "",
        *instruction_tables(desktop_counts, bare_counts, per_control),
        "",
        "## Start-up to first frame, on a desktop",
        "",
        f"From the start of the process to the first frame on screen, observed through the X server (Xvfb -noreset) "
        "with a desktop session's parts running: a window manager (openbox), a D-Bus session bus, and the "
        f"accessibility bus launcher with the registry on its bus (no screen reader); {a.rounds} rounds, each "
        "program alternated with the naive reference; the reference's figures are over all its runs. CPU = time "
        "on a CPU of all the process's threads up to the first frame (less disturbed by the machine's load than "
        "the wall clock).",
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
    if bare_lines:
        md += [
            f"On a bare X server (no window manager, no D-Bus session bus), {a.bare_rounds} rounds:",
            "",
            *bare_lines,
            "",
        ]
    if peer_lines:
        md += [
            "## The loader against its peers",
            "",
            "The same windows (group boxes of ten controls: the box, four labels, five buttons), generated by "
            "`peers/generate.py` in each loader's own format and read at run time: this runtime's description, "
            "Qt's `.ui` through QUiLoader, GTK 4's GtkBuilder XML (cairo renderer), wxWidgets' XRC (GTK 3). All on "
            "the same Xvfb, no window manager, no session bus. Plot: `loader_peers.png`.",
            "",
            *peer_lines,
            "",
        ]
    md += [
        "## Memory after the first frame",
        "",
        "Read from /proc/PID/status (VmHWM) and /proc/PID/smaps_rollup 300 ms after the first frame; medians over "
        "the desktop runs above.",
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
        "## Memory per component",
        "",
        *heap_table(heap),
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
