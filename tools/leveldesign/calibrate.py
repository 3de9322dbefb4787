#!/usr/bin/env python3
"""Turns a sweep of the playing bot into calibration.csv, which make_levels.py applies.

    python3 tools/leveldesign/calibrate.py moves SWEEP.csv
    python3 tools/leveldesign/calibrate.py stars SWEEP.csv

The loop that set the shipped values:
  1. make_levels.py with the design's generous moves (60 on jelly and recipe levels);
     sweep; `calibrate.py moves`: each jelly or recipe level gets the number of moves that
     won its target share of the bot's games, each score level the first star threshold
     that share of games reached.
  2. make_levels.py; sweep; `calibrate.py stars`: the second and third thresholds from the
     scores of won games (half of the wins reach two stars, the best sixth three), the first
     threshold of the other goals below nearly every won score.
  3. make_levels.py; the final sweep, committed in data/sweep/.
The target share rises and falls with each level's place in its world (see target()).
"""
import csv
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CALIBRATION = os.path.join(HERE, "calibration.csv")
FIELDS = ["id", "moves", "paliers", "max_lose", "jelly", "recipes"]

# Difficulty by place in a world: 0 soft ... 3 the hardest, easier levels after hard ones.
PLACES = [0, 1, 1, 2, 0, 1, 2, 1, 1, 3]


def target(level):
    """The share of the lookahead bot's games a level should be won in."""
    world = (level - 1) // 10 + 1
    d = PLACES[(level - 1) % 10]
    if world == 1:
        return 0.97
    if world < 12:
        return [0.93, 0.86, 0.79, 0.73][d]
    return [0.92, 0.83, 0.77, 0.72][d]


def read_sweep(path):
    with open(path, newline="") as f:
        return {int(r["level"]): r for r in csv.DictReader(f)}


def read_calibration():
    out = {}
    if os.path.exists(CALIBRATION):
        with open(CALIBRATION, newline="") as f:
            lines = [line for line in f if line.strip() and not line.startswith("#")]
        for r in csv.DictReader(lines):
            out[int(r["id"])] = {k: r.get(k, "") for k in FIELDS}
    return out


def write_calibration(rows):
    with open(CALIBRATION, "w", newline="") as f:
        f.write("# Written by calibrate.py from sweeps of the lookahead bot; see its docstring.\n")
        w = csv.DictWriter(f, fieldnames=FIELDS)
        w.writeheader()
        for n in sorted(rows):
            w.writerow(rows[n])


def interpolate(points, q):
    """points: sorted (q, value); linear between them, flat beyond."""
    if q <= points[0][0]:
        return points[0][1]
    for (q0, v0), (q1, v1) in zip(points, points[1:]):
        if q <= q1:
            return v0 + (v1 - v0) * (q - q0) / (q1 - q0)
    return points[-1][1]


def moves_for(row, q):
    used = [(0.5, "used_p50"), (0.7, "used_p70"), (0.8, "used_p80"), (0.9, "used_p90"),
            (0.95, "used_p95")]
    if float(row["win_rate"]) + 1e-9 < q:
        return None  # not won often enough even with the generous moves
    points = [(p, int(row[k])) for p, k in used if int(row[k]) >= 0]
    if not points:
        return None
    v = interpolate(points, min(q, points[-1][0]))
    if q > 0.95:
        v += 2  # beyond the measured tail
    return int(v + 0.999) + 1


def nice(v, step):
    return max(step, int(round(v / step)) * step)


def score_threshold(row, q):
    """The score reached in a share q of all games."""
    p10, p25, p50 = (int(row[k]) for k in ("score_p10", "score_p25", "score_p50"))
    miss = 1.0 - q
    if miss >= 0.10:
        v = interpolate([(0.10, p10), (0.25, p25), (0.50, p50)], miss)
    else:
        # Under the tenth percentile: step down the way the lower scores spread.
        v = p10 - (p25 - p10) * (0.10 - miss) / 0.15
        v = max(v, 0.6 * p10)
    return nice(v, 50)


# A jelly spread that is too much for its level gives way to a lighter one.
EASIER_JELLY = {"all2": "all1", "mixed": "centre2", "centre2": "centre1", "bottom2": "bottom1",
                "top2": "top1", "all1": "ring1", "ring1": "cross1", "bottom1": "cross1",
                "top1": "cross1", "centre1": "cross1", "cross1": "cross1"}


def design_row(n):
    path = os.path.join(HERE, "design.csv")
    with open(path, newline="") as f:
        lines = [line for line in f if line.strip() and not line.startswith("#")]
    for r in csv.DictReader(lines):
        if int(r["id"]) == n:
            return r
    return None


def ease(n, entry, mode):
    """Lighter jelly or fewer ingredients for a level the bot rarely wins."""
    d = design_row(n)
    if mode == 2:
        entry["jelly"] = EASIER_JELLY[entry.get("jelly") or d["jelly"]]
    else:
        pieces = []
        for piece in (entry.get("recipes") or d["recipes"]).split(";"):
            param, _, value = piece.partition(":")
            pieces.append("%s:%d" % (param, max(2, int(int(value) * 0.65))))
        entry["recipes"] = ";".join(pieces)
    entry["moves"] = ""


def empty_entry(n):
    return {k: "" for k in FIELDS} | {"id": n}


def calibrate_moves(sweep):
    rows = read_calibration()
    for n, r in sweep.items():
        entry = rows.setdefault(n, empty_entry(n))
        for k in FIELDS:
            entry.setdefault(k, "")
        mode = int(r["mode"])
        q = target(n)
        # A level calibrated by an earlier pass keeps its values; this pass measured it with
        # them, not with generous ones.
        if (mode in (2, 4) and entry["moves"]) or (mode == 1 and entry["paliers"]):
            continue
        if mode in (2, 4):
            m = moves_for(r, q)
            if m is None:
                print("level %d: won %s of games with its generous moves: easing it"
                      % (n, r["win_rate"]))
                ease(n, entry, mode)
                continue
            entry["moves"] = str(max(m, 8))
        elif mode == 1:
            t1 = score_threshold(r, q)
            entry["paliers"] = "%d,%d,%d" % (t1, t1 * 2, t1 * 3)
    write_calibration(rows)


def calibrate_stars(sweep):
    rows = read_calibration()
    for n, r in sweep.items():
        entry = rows.setdefault(n, empty_entry(n))
        mode = int(r["mode"])
        won50, won85 = int(r["won_score_p50"]), int(r["won_score_p85"])
        if mode == 1 and entry["paliers"]:
            t1 = int(entry["paliers"].split(",")[0])
        else:
            t1 = nice(0.5 * int(r["score_p10"]), 50)
        t2 = max(nice(won50, 50), t1 + 50)
        t3 = max(nice(won85, 50), t2 + 50)
        entry["paliers"] = "%d,%d,%d" % (t1, t2, t3)
    write_calibration(rows)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("moves", "stars"):
        raise SystemExit(__doc__)
    sweep = read_sweep(sys.argv[2])
    (calibrate_moves if sys.argv[1] == "moves" else calibrate_stars)(sweep)
    print("wrote", os.path.relpath(CALIBRATION))


if __name__ == "__main__":
    main()
