#!/usr/bin/env python3
"""AI quality over seeded AI-against-AI arena matches (not part of make test).

Every match is one vantorra-sim run with the player's tank driven by the AI, both sides on the
same tank at the same level and only the ratings (the AI's difficulty) differing. Reports stuck
matches, the higher-rated side's win share per rating-gap band, the median match length, the
boosters the AI used (in all and by type) and how often the player's side won.

  scripts/arena_quality.py [--sim build/apps/vantorra-sim] [--matches 200] [--jobs 4]
"""
import argparse
import concurrent.futures
import json
import random
import statistics
import subprocess
import sys

BANDS = [(0, 200), (200, 500), (500, 999)]


def run(sim, mode, seed, rating, opponent, tank):
    out = subprocess.run([sim, "--mode", mode, "--driver", "ai", "--seconds", "150", "--seed", str(seed),
                          "--rating", str(rating), "--opponent-rating", str(opponent), "--rating-spread", "0",
                          "--same-tank", "--tank", tank, "--tank-level", "5", "--report", "-"],
                         capture_output=True, text=True, timeout=600)
    if out.returncode != 0:
        raise RuntimeError(f"{mode} seed {seed}: exit {out.returncode}: {out.stderr[-400:]}")
    text = out.stdout[out.stdout.index("{"):]
    return json.loads(text)["matches"][0]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sim", default="build/apps/vantorra-sim")
    ap.add_argument("--matches", type=int, default=200)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--modes", default="arena,arena2v2")
    args = ap.parse_args()
    tanks = [f"tank{i}" for i in range(9)]
    failed = False
    for mode in args.modes.split(","):
        rng = random.Random(mode)
        plan = []
        for i in range(args.matches):
            lo, hi = BANDS[i % len(BANDS)]
            gap = rng.randint(lo, hi - 1) if hi > lo else lo
            low = rng.randint(0, 999 - gap)
            player_higher = rng.random() < 0.5
            rating, opponent = (low + gap, low) if player_higher else (low, low + gap)
            plan.append((1000 + i, rating, opponent, gap, player_higher, tanks[i % len(tanks)]))
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(lambda p: run(args.sim, mode, p[0], p[1], p[2], p[5]), plan))
        stuck = sum(1 for r in results if r["stuck"] > 0 or r["result"] == "timeout")
        lengths = [r["seconds"] for r in results]
        boosters = sum(r["boostersUsed"] for r in results)
        print(f"{mode}: {len(results)} matches, stuck {stuck}, median length {statistics.median(lengths):.1f} s, "
              f"boosters used {boosters}, results "
              f"{ {k: sum(1 for r in results if r['result'] == k) for k in ('win', 'loss', 'draw', 'timeout')} }")
        by_type = {}
        for r in results:
            for k, v in r.get("boostersUsedByType", {}).items():
                by_type[k] = by_type.get(k, 0) + v
        print(f"  boosters used by type: {dict(sorted(by_type.items()))}")
        decided = [r for r in results if r["result"] in ("win", "loss")]
        left = sum(1 for r in decided if r["result"] == "win")
        print(f"  player's (left) side won {left}/{len(decided)} decided")
        for lo, hi in BANDS:
            decided = higher_wins = draws = 0
            for p, r in zip(plan, results):
                if not (lo <= p[3] < hi or (hi == 999 and p[3] == 999)):
                    continue
                if r["result"] == "draw":
                    draws += 1
                    continue
                decided += 1
                player_won = r["result"] == "win"
                higher_wins += 1 if player_won == p[4] else 0
            share = higher_wins / decided if decided else 0
            print(f"  gap {lo}-{hi}: higher-rated side won {higher_wins}/{decided} decided ({share:.0%}), draws {draws}")
        failed = failed or stuck > 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
