#!/usr/bin/env python3
"""Plays a grid of scripted headless matches with vantorra-sim and summarises them.

  bench/match_grid.py --out build/grid-before            # Adventure: 5 levels x 9 tanks x 5 seeds
  bench/match_grid.py --grid modes --out build/modes      # Classic and Boss Rush
  bench/match_grid.py --summary-only --out build/grid-before

Each match runs in its own process (at most --jobs at a time: the machine is shared); its JSON
report, its exit status and the tail of its log are kept under --out so a crash is visible.
The summary (stdout, and summary.md under --out) gives per tank and level the result of every
seed (B = boss defeated, D = died, T = timeout, X = crashed), the median seconds played and
the median kills, plus the runs that ended with a live enemy under the ground or a boss left
behind.
"""
import argparse
import concurrent.futures as futures
import json
import os
import shutil
import statistics
import subprocess
import sys

TANKS = [f"tank{i}" for i in range(9)]
LEVELS = [1, 2, 3, 4, 5]
SEEDS = [1, 2, 3, 4, 5]


def adventure_grid():
    return [("adventure", level, tank, seed) for level in LEVELS for tank in TANKS for seed in SEEDS]


def modes_grid():
    # Both endless modes, every tank, the first and the last level, two seeds (seed 3 on the
    # Moon is the Boss Rush run that used to crash with tank6).
    return [(mode, level, tank, seed) for mode in ("classic", "bossrush") for level in (1, 5) for tank in TANKS
            for seed in (1, 3)]


def run_name(mode, level, tank, seed):
    return f"{mode}-l{level}-{tank}-s{seed}"


def play(sim, out, seconds, run):
    mode, level, tank, seed = run
    name = run_name(*run)
    report = os.path.join(out, name + ".json")
    log = os.path.join(out, name + ".log")
    cmd = [sim, "--mode", mode, "--level", str(level), "--tank", tank, "--driver", "scripted", "--seconds",
           str(seconds), "--seed", str(seed), "--report", report]
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               VANTORRA_DATA_DIR=os.path.join(out, "data", name))
    with open(log, "w") as f:
        rc = subprocess.call(cmd, stdout=f, stderr=subprocess.STDOUT, env=env)
    # Each run's data folder holds its own sound cache: megabytes a run, hundreds of runs.
    shutil.rmtree(env["VANTORRA_DATA_DIR"], ignore_errors=True)
    with open(os.path.join(out, name + ".rc"), "w") as f:
        f.write(str(rc))
    return name, rc


def load(out, run):
    name = run_name(*run)
    try:
        rc = int(open(os.path.join(out, name + ".rc")).read())
    except (OSError, ValueError):
        return None
    if rc != 0:
        return {"result": "crash", "rc": rc}
    try:
        return json.load(open(os.path.join(out, name + ".json")))["matches"][0]
    except (OSError, ValueError, KeyError, IndexError):
        return {"result": "crash", "rc": rc}


LETTER = {"bossDefeated": "B", "died": "D", "timeout": "T", "crash": "X"}


def summarise(out, runs):
    lines = []
    by_cell = {}
    flagged = []
    totals = {}
    for run in runs:
        m = load(out, run)
        if m is None:
            continue
        mode, level, tank, seed = run
        by_cell.setdefault((mode, level, tank), []).append((seed, m))
        totals[m["result"]] = totals.get(m["result"], 0) + 1
        if m.get("enemiesBelowGround", 0) > 0 or m.get("bossLeftBehind", False) or m["result"] == "crash":
            flagged.append((run_name(*run), m))
    modes = sorted({r[0] for r in runs})
    for mode in modes:
        lines.append(f"## {mode}")
        lines.append("")
        lines.append("| tank | " + " | ".join(f"L{l} results / s / kills" for l in sorted({r[1] for r in runs if r[0] == mode})) + " |")
        levels = sorted({r[1] for r in runs if r[0] == mode})
        lines.append("|---|" + "---|" * len(levels))
        for tank in TANKS:
            cells = []
            for level in levels:
                got = sorted(by_cell.get((mode, level, tank), []), key=lambda x: x[0])
                if not got:
                    cells.append("-")
                    continue
                letters = "".join(LETTER.get(m["result"], "?") for _, m in got)
                played = [m["seconds"] for _, m in got if "seconds" in m]
                kills = [m["kills"] for _, m in got if "kills" in m]
                extra = ""
                if mode != "adventure":
                    extra = f" / bosses {sum(m.get('bossesDefeated', 0) for _, m in got)}"
                med_s = f"{statistics.median(played):.0f}" if played else "-"
                med_k = f"{statistics.median(kills):g}" if kills else "-"
                cells.append(f"{letters} / {med_s} / {med_k}{extra}")
            lines.append(f"| {tank} | " + " | ".join(cells) + " |")
        lines.append("")
    lines.append("Totals: " + ", ".join(f"{k} {v}" for k, v in sorted(totals.items())))
    lines.append("")
    lines.append(f"Runs ending with a live enemy under the ground, a boss left behind, or a crash: {len(flagged)}")
    for name, m in flagged:
        lines.append(f"- {name}: result {m['result']}, enemies below ground {m.get('enemiesBelowGround', 0)}, "
                     f"boss left behind {m.get('bossLeftBehind', False)}" + (f", exit {m['rc']}" if "rc" in m else ""))
    no_kill = [(mode, level, tank) for (mode, level, tank), got in by_cell.items()
               if mode == "adventure" and sum(m.get("kills", 0) for _, m in got) == 0]
    lines.append("")
    lines.append("Adventure tank/level cells without a single kill: " +
                 (", ".join(f"{t} L{l}" for _, l, t in sorted(no_kill)) if no_kill else "none"))
    text = "\n".join(lines) + "\n"
    with open(os.path.join(out, "summary.md"), "w") as f:
        f.write(text)
    return text


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", default="build/apps/vantorra-sim")
    ap.add_argument("--out", required=True)
    ap.add_argument("--grid", choices=["adventure", "modes", "all"], default="adventure")
    ap.add_argument("--seconds", type=float, default=300)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--summary-only", action="store_true")
    args = ap.parse_args()
    runs = []
    if args.grid in ("adventure", "all"):
        runs += adventure_grid()
    if args.grid in ("modes", "all"):
        runs += modes_grid()
    os.makedirs(args.out, exist_ok=True)
    if not args.summary_only:
        sim = os.path.abspath(args.sim)
        with futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            jobs = [pool.submit(play, sim, args.out, args.seconds, r) for r in runs]
            for done, job in enumerate(futures.as_completed(jobs), 1):
                name, rc = job.result()
                print(f"[{done}/{len(runs)}] {name} exit {rc}", file=sys.stderr, flush=True)
    sys.stdout.write(summarise(args.out, runs))


if __name__ == "__main__":
    main()
