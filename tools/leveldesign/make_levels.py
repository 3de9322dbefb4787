#!/usr/bin/env python3
"""Writes data/levels.xml and data/world.xml from the design table.

    python3 tools/leveldesign/make_levels.py [--check]

Inputs, both in this folder:
  design.csv       one row per level: goal, board shape and size, colours, moves, jelly,
                   obstacles, recipes, tips, boosters allowed (see the header comment there)
  calibration.csv  what the playing bot measured: moves, star thresholds and max_lose per
                   level (written by calibrate.py; a level missing there keeps the design's)

The output depends on nothing else: obstacle places come from a generator seeded with the
level number, so the same table always gives the same files. --check builds everything and
verifies it without writing.
"""
import csv
import os
import random
import sys
from xml.sax.saxutils import quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DATA = os.path.join(ROOT, "data")

LEVELS = 230
PER_WORLD = 10

# Cell contents (the board's own numbers).
EMPTY, CRATE, BLOB, ROCK, VORTEX, SPIDER, CARTON = -1, 20, 21, 23, 24, 25, 27
BOMB11, BOMB12, COLOUR = 11, 12, 10
OBSTACLE_NAMES = {"crate": CRATE, "blob": BLOB, "rock": ROCK, "vortex": VORTEX,
                  "spider": SPIDER, "carton": CARTON}

# The score rules of the whole game (config/scores of the world file).
SCORE_RULES = [
    ("explosion", "default", 20),
    ("explosion", "bonus10", 200), ("explosion", "bonus11", 60), ("explosion", "bonus12", 80),
    ("explosion", "bonus13", 100), ("explosion", "bonus14", 120),
    ("explosion", "malus20", 60), ("explosion", "malus21", 40), ("explosion", "malus23", 80),
    ("creation", "bonus10", 300), ("creation", "bonus11", 100), ("creation", "bonus12", 150),
    ("creation", "bonus13", 200), ("creation", "bonus14", 250),
    ("receipe", None, 500), ("jelly", None, 100), ("lock", None, 40),
]

GOAL_TIDS = {1: "goal_score", 2: "goal_jelly", 3: "goal_time", 4: "goal_receipe"}
GOAL_TEXTS = {1: "Reach the target score", 2: "Clear all the jelly",
              3: "Score as much as you can before the time runs out",
              4: "Collect every ingredient"}

# Products granted by winning a level (the next level's start dialog announces them).
REWARD_PRODUCTS = {10: 16, 30: 13, 50: 9, 80: 15, 110: 12, 150: 46, 180: 50, 200: 55}


# ---------------------------------------------------------------- the tutorial boards

# Levels 1 to 4 teach with fixed first moves (their hints are scripted at 5 and 4 moves
# left), so their boards are drawn by hand: rows from the top, one digit per cell; a
# lower-case letter is a locked piece of that colour (a=1 ... e=5).
TUTORIAL_BOARDS = {
    # (5,6) up to (5,5) makes 1,1,1 in row 5.
    1: ["1312112",
        "3252245",
        "3155215",
        "4432151",
        "2143234",
        "4221134",
        "5323515"],
    # (4,6) up to (4,5) makes 1,1,1,1 in row 5: a line bomb where the piece arrived.
    2: ["5244113",
        "3154221",
        "3545525",
        "1335215",
        "5211424",
        "4311415",
        "1254114"],
    # (5,4) down to (5,5) makes 1,1,1 in row 5 and 1,1,1 down column 5 (two locked
    # pieces that stay): a cross bomb at (5,5), held up by the locked pieces below it.
    3: ["2242314",
        "1311424",
        "2313251",
        "2253423",
        "4231314",
        "1131122",
        "23252a4",
        "54335a2"],
    # (4,4) down to (4,5) makes five 1s in row 5: a colour bomb at (4,5).
    4: ["552322544",
        "431134144",
        "213432213",
        "521223131",
        "543512424",
        "221131124",
        "114325445",
        "411543324"],
}

# The tutorial tips: swap tutorials at the scripted moves, then the moves counter.
TUTORIAL_TIPS = {
    1: [(100, None), (101, ("remainingStrokes", 4))],
    2: [(102, None), (103, ("remainingStrokes", 4))],
    3: [(104, None), (105, ("remainingStrokes", 4))],
    4: [(106, None), (107, ("remainingStrokes", 4))],
}


def tutorial_cells(level):
    cells = []
    for line in TUTORIAL_BOARDS[level]:
        row = []
        for ch in line:
            if ch.isdigit():
                row.append({"active": 1, "jelly": 0, "id": int(ch), "locked": 0, "links": 0})
            else:
                row.append({"active": 1, "jelly": 0, "id": ord(ch) - ord("a") + 1,
                            "locked": 1, "links": 0})
        cells.append(row)
    return cells


# ---------------------------------------------------------------- board shapes

def shape_mask(name, cols, rows):
    """Active cells of a named shape (rows of booleans)."""
    m = [[True] * cols for _ in range(rows)]

    def off(c, r):
        if 0 <= c < cols and 0 <= r < rows:
            m[r][c] = False

    cx, cy = (cols - 1) / 2.0, (rows - 1) / 2.0
    if name == "full":
        pass
    elif name == "corners":  # the four corner cells cut
        for c, r in [(0, 0), (cols - 1, 0), (0, rows - 1), (cols - 1, rows - 1)]:
            off(c, r)
    elif name == "bevel":  # diagonal edges: corner triangles of two cells
        for c, r in [(0, 0), (1, 0), (0, 1), (cols - 1, 0), (cols - 2, 0), (cols - 1, 1),
                     (0, rows - 1), (1, rows - 1), (0, rows - 2),
                     (cols - 1, rows - 1), (cols - 2, rows - 1), (cols - 1, rows - 2)]:
            off(c, r)
    elif name == "diamond":  # diagonal edges all round
        for r in range(rows):
            for c in range(cols):
                if abs(c - cx) / (cols / 2.0) + abs(r - cy) / (rows / 2.0) > 1.25:
                    off(c, r)
    elif name == "plus":  # a wide cross
        for r in range(rows):
            for c in range(cols):
                if (c < cols // 4 or c >= cols - cols // 4) and (r < rows // 4 or r >= rows - rows // 4):
                    off(c, r)
    elif name == "ring":  # a hole in the middle
        for r in range(rows):
            for c in range(cols):
                if abs(c - cx) < 1.0 and abs(r - cy) < 1.0:
                    off(c, r)
    elif name == "donut":  # a larger hole in the middle
        for r in range(rows):
            for c in range(cols):
                if abs(c - cx) <= 1.0 and abs(r - cy) <= 1.0:
                    off(c, r)
    elif name == "hourglass":  # narrow waist, diagonal sides
        for r in range(rows):
            w = int(abs(r - cy) + 0.5)
            narrow = max(0, (rows // 2 - w) - 1)
            for c in range(narrow):
                off(c, r)
                off(cols - 1 - c, r)
    elif name == "u":  # the middle of the top cut out: generators low in the middle
        for r in range(rows // 2):
            for c in range(cols // 3, cols - cols // 3):
                off(c, r)
    elif name == "arch":  # the middle of the bottom cut out
        for r in range(rows - rows // 3, rows):
            for c in range(cols // 3, cols - cols // 3):
                off(c, r)
    elif name == "l":  # an L: the top right quarter cut
        for r in range(rows // 2 - 1):
            for c in range(cols // 2 + 1, cols):
                off(c, r)
    elif name == "stairs":  # a staircase down to the right
        for r in range(rows):
            for c in range(cols):
                if c - r > cols - 3 or r - c > rows - 3:
                    off(c, r)
    elif name == "pillars":  # two columns of holes that pieces fall through
        for r in range(1, rows - 1):
            if r % 2 == 1:
                off(2, r)
                off(cols - 3, r)
    elif name == "checker":  # scattered single holes
        for r in range(1, rows - 1, 2):
            for c in range(1 + (r // 2) % 2, cols - 1, 3):
                off(c, r)
    elif name == "islands":  # two halves joined by a bridge of two rows
        mid = cols // 2
        for r in range(rows):
            if r in (rows // 2 - 1, rows // 2):
                continue
            off(mid, r)
    elif name == "frame":  # a frame of holes inside the board
        for r in range(2, rows - 2):
            for c in range(2, cols - 2):
                if r in (2, rows - 3) or c in (2, cols - 3):
                    off(c, r)
    elif name == "arrow":  # a downward arrow
        for r in range(rows):
            for c in range(cols):
                if r < rows // 2 and abs(c - cx) > cols / 4.0:
                    off(c, r)
                if r >= rows // 2 and abs(c - cx) > (rows - 1 - r) + 1.0:
                    off(c, r)
    elif name == "heart":
        for r in range(rows):
            for c in range(cols):
                if r == 0 and (c in (0, cols - 1) or abs(c - cx) < 1):
                    off(c, r)
                if r >= rows // 2 and abs(c - cx) > (rows - 1 - r) * 1.2 + 0.9:
                    off(c, r)
    else:
        raise ValueError("unknown shape %s" % name)
    return m


# ---------------------------------------------------------------- the design table

def read_design():
    rows = []
    with open(os.path.join(HERE, "design.csv"), newline="") as f:
        lines = [line for line in f if line.strip() and not line.startswith("#")]
    for row in csv.DictReader(lines):
        rows.append({k.strip(): (v or "").strip() for k, v in row.items()})
    return {int(r["id"]): r for r in rows}


def read_calibration():
    path = os.path.join(HERE, "calibration.csv")
    out = {}
    if not os.path.exists(path):
        return out
    with open(path, newline="") as f:
        lines = [line for line in f if line.strip() and not line.startswith("#")]
    for row in csv.DictReader(lines):
        out[int(row["id"])] = {k: v.strip() for k, v in row.items()}
    return out


def parse_pairs(text):
    """'kind:layout;kind:layout' -> list of (kind, layout)."""
    out = []
    for piece in text.split(";"):
        piece = piece.strip()
        if not piece:
            continue
        kind, _, layout = piece.partition(":")
        out.append((kind.strip(), layout.strip()))
    return out


# ---------------------------------------------------------------- one level

def new_cell(active):
    return {"active": 1 if active else 0, "jelly": 0, "id": 0, "locked": 0, "links": 0}


def active_cells(cells):
    return [(c, r) for r, row in enumerate(cells) for c, cell in enumerate(row) if cell["active"]]


def place_jelly(cells, layout, rng):
    """none, all1, all2, centre1, centre2, bottom1, bottom2, ring1, mixed, cross1, top2."""
    if not layout or layout == "none":
        return
    rows, cols = len(cells), len(cells[0])
    cx, cy = (cols - 1) / 2.0, (rows - 1) / 2.0
    for c, r in active_cells(cells):
        level = 0
        if layout == "all1":
            level = 1
        elif layout == "all2":
            level = 2
        elif layout in ("centre1", "centre2"):
            if abs(c - cx) <= cols / 4.0 and abs(r - cy) <= rows / 4.0:
                level = int(layout[-1])
        elif layout in ("bottom1", "bottom2"):
            if r >= rows - 3:
                level = int(layout[-1])
        elif layout in ("top1", "top2"):
            if r <= 2:
                level = int(layout[-1])
        elif layout == "ring1":
            if c in (0, cols - 1) or r in (0, rows - 1) or not cells[r][max(0, c - 1)]["active"] \
                    or not cells[r][min(cols - 1, c + 1)]["active"]:
                level = 1
        elif layout == "cross1":
            if abs(c - cx) <= 0.5 or abs(r - cy) <= 0.5:
                level = 1
        elif layout == "mixed":
            level = 2 if abs(c - cx) <= cols / 4.0 and abs(r - cy) <= rows / 4.0 else 1
        else:
            raise ValueError("unknown jelly %s" % layout)
        cells[r][c]["jelly"] = level


def free_cells(cells, rows_from=0, rows_to=None):
    rows_to = len(cells) - 1 if rows_to is None else rows_to
    return [(c, r) for c, r in active_cells(cells)
            if rows_from <= r <= rows_to and cells[r][c]["id"] == 0 and not cells[r][c]["locked"]]


def place_obstacles(cells, layout, rng):
    rows, cols = len(cells), len(cells[0])
    # Obstacles never take more than a quarter of a board: small shapes get fewer.
    budget = len(active_cells(cells)) // 4
    for kind, amount in parse_pairs(layout):
        n = int(amount) if amount else 1
        if kind in OBSTACLE_NAMES:
            n = min(n, budget)
            budget -= n
        if kind == "lock":
            spots = free_cells(cells)
            rng.shuffle(spots)
            for c, r in spots[:n]:
                cells[r][c]["locked"] = 1
        elif kind == "link":  # right links, mostly in the lower half
            spots = [(c, r) for c, r in free_cells(cells, rows // 3)
                     if c + 1 < cols and cells[r][c + 1]["active"]]
            rng.shuffle(spots)
            for c, r in spots[:n]:
                cells[r][c]["links"] |= 1
        elif kind == "linkdown":  # bottom links
            spots = [(c, r) for c, r in free_cells(cells, 1, rows - 2)
                     if cells[r + 1][c]["active"]]
            rng.shuffle(spots)
            for c, r in spots[:n]:
                cells[r][c]["links"] |= 2
        elif kind == "spider":  # at the top, over a column of pieces
            spots = [(c, r) for c, r in free_cells(cells, 0, 1)
                     if 1 <= c < cols - 1 and r + 1 < rows and cells[r + 1][c]["active"]]
            spots.sort(key=lambda p: (p[1], abs(p[0] - (cols - 1) / 2.0)))
            chosen = []
            for c, r in spots:
                if len(chosen) >= n:
                    break
                if any(abs(c - oc) < 3 for oc, _ in chosen):
                    continue
                chosen.append((c, r))
            for c, r in chosen:
                cells[r][c]["id"] = SPIDER
        elif kind == "crate-row":  # a row of crates in the lower half
            r = rows - 2 - rng.randint(0, 1)
            for c in range(cols):
                if cells[r][c]["active"] and cells[r][c]["id"] == 0 and c % 4 != 3:
                    cells[r][c]["id"] = CRATE
        elif kind == "blob":  # blobs start in the bottom corners
            spots = free_cells(cells, rows - 3)
            spots.sort(key=lambda p: (-(abs(p[0] - (cols - 1) / 2.0)), -p[1]))
            for c, r in spots[:n]:
                cells[r][c]["id"] = BLOB
        elif kind in OBSTACLE_NAMES:
            # Never in the top row: that is where the refill comes in.
            spots = free_cells(cells, 1)
            rng.shuffle(spots)
            for c, r in spots[:n]:
                cells[r][c]["id"] = OBSTACLE_NAMES[kind]
        else:
            raise ValueError("unknown obstacle %s" % kind)


def map_text(cells):
    rows = []
    for row in cells:
        rows.append("[" + ",".join("[%d,%d,%d,%d,%d]" % (c["active"], c["jelly"], c["id"],
                                                          c["locked"], c["links"])
                                   for c in row) + "]")
    return "[" + ",".join(rows) + "]"


def tip_xml(tip_id, trigger):
    out = '      <tip id="%d" delay="100" target="">\n' % tip_id
    out += '        <title tid="tip_%d_title"/>\n' % tip_id
    out += '        <description tid="tip_%d_description"/>\n' % tip_id
    if trigger:
        out += '        <trigger type="%s" data="%d"/>\n' % trigger
    out += "      </tip>\n"
    return out


def parse_tips(text):
    """'8' or '201' or '101@remainingStrokes=3' separated by ';'."""
    out = []
    for piece in text.split(";"):
        piece = piece.strip()
        if not piece:
            continue
        tid, _, trig = piece.partition("@")
        trigger = None
        if trig:
            kind, _, data = trig.partition("=")
            trigger = (kind, int(data or 0))
        out.append((int(tid), trigger))
    return out


def build_level(n, d, cal):
    rng = random.Random(1000 + n)
    mode = int(d["mode"])
    cols, rows = int(d["cols"]), int(d["rows"])
    moves = int(cal.get("moves") or d["moves"])
    time_limit = int(cal.get("time") or d["time"] or 0)
    if n in TUTORIAL_BOARDS:
        cells = tutorial_cells(n)
    else:
        mask = shape_mask(d["shape"], cols, rows)
        cells = [[new_cell(mask[r][c]) for c in range(cols)] for r in range(rows)]
        place_jelly(cells, cal.get("jelly") or d["jelly"], rng)
        place_obstacles(cells, d["obstacles"], rng)
        # Vortices and spiders are never destroyed: jelly under them could never be cleared.
        for row in cells:
            for cell in row:
                if cell["id"] in (VORTEX, SPIDER):
                    cell["jelly"] = 0
    colours = int(d["colours"])
    patterns = ",".join(str(i) for i in range(1, colours + 1))
    carton = d.get("carton") or "1,1,1"
    out = ('  <level id="%d" last_update_config="1" version="1" nbStrokes="%d" bonus="1" '
           'populateFree="1"%s>\n' % (n, moves, ' time="%d"' % time_limit if mode == 3 else ""))
    recipes = parse_pairs(cal.get("recipes") or d["recipes"])
    if mode == 2:
        out += '    <missions>\n      <mission type="jelly"/>\n    </missions>\n'
    if mode == 4:
        out += '    <missions>\n      <mission type="receipe">\n'
        for param, value in recipes:
            out += '        <item param="%s" value="%s"/>\n' % (param, value)
        out += "      </mission>\n    </missions>\n"
    out += '    <symbols patterns="%s" cartonRange="%s"/>\n' % (patterns, carton)
    out += "    <map data=%s/>\n" % quoteattr(map_text(cells))
    tips = TUTORIAL_TIPS.get(n, []) + parse_tips(d["tips"])
    if tips:
        out += "    <tips>\n" + "".join(tip_xml(t, trig) for t, trig in tips) + "    </tips>\n"
    out += "  </level>\n"
    return out, cells, tips


def world_level_xml(n, d, cal):
    mode = int(d["mode"])
    world = (n - 1) // PER_WORLD + 1
    paliers = cal.get("paliers") or d.get("paliers") or "1000,3000,6000"
    max_lose = cal.get("max_lose") or d.get("max_lose") or "8"
    position = (n - 1) % PER_WORLD + 1
    reward = 20 + 5 * world + (30 if position == PER_WORLD else 0)
    attrs = [("id", n), ("gameMode", mode), ("max_lose", max_lose), ("reward", reward),
             ("last_update_config", 1), ("id_version", 1), ("bonus", 1)]
    if n == 1:
        attrs.append(("unlocked", 1))
    if n in REWARD_PRODUCTS:
        attrs.append(("shopElementId", REWARD_PRODUCTS[n]))
    if d["items"]:
        attrs.append(("items_allowed", d["items"]))
    top = paliers.split(",")[-1]
    out = "        <level %s>\n" % " ".join('%s="%s"' % (k, v) for k, v in attrs)
    out += '          <scores max="%d" paliers="%s"/>\n' % (int(int(top) * 1.25), paliers)
    out += '          <goal tid="%s">%s</goal>\n' % (GOAL_TIDS[mode], GOAL_TEXTS[mode])
    out += "        </level>\n"
    return out


# ---------------------------------------------------------------- checks

def runs_at(ids, c, r):
    rows, cols = len(ids), len(ids[0])
    v = ids[r][c]
    if v < 1 or v > 6:
        return 1, 1
    h = 1
    x = c - 1
    while x >= 0 and ids[r][x] == v:
        h, x = h + 1, x - 1
    x = c + 1
    while x < cols and ids[r][x] == v:
        h, x = h + 1, x + 1
    w = 1
    y = r - 1
    while y >= 0 and ids[y][c] == v:
        w, y = w + 1, y - 1
    y = r + 1
    while y < rows and ids[y][c] == v:
        w, y = w + 1, y + 1
    return h, w


def check_tutorial(n, cells):
    ids = [[cell["id"] if cell["active"] else -1 for cell in row] for row in cells]
    for r in range(len(ids)):
        for c in range(len(ids[0])):
            h, w = runs_at(ids, c, r)
            assert h < 3 and w < 3, "level %d starts with a line at (%d,%d)" % (n, c, r)
    first = {1: ((5, 5), (5, 6)), 2: ((4, 5), (4, 6)), 3: ((5, 4), (5, 5)),
             4: ((4, 4), (4, 5))}[n]
    (ac, ar), (bc, br) = first
    ids[ar][ac], ids[br][bc] = ids[br][bc], ids[ar][ac]
    expect = {1: None, 2: (4, 5, "line"), 3: (5, 5, "cross"), 4: (4, 5, "colour")}[n]
    h, w = runs_at(ids, ac, ar) if n != 3 else runs_at(ids, bc, br)
    if n == 1:
        assert max(h, w) >= 3 or max(runs_at(ids, bc, br)) >= 3, "level 1's first move"
        return
    c, r, kind = expect
    h, w = runs_at(ids, c, r)
    if kind == "line":
        assert h == 4 and w < 3, "level 2 makes no line bomb at (4,5): %d %d" % (h, w)
    elif kind == "cross":
        assert h >= 3 and w >= 3 and h < 5 and w < 5, "level 3 makes no cross at (5,5)"
        assert cells[6][5]["locked"] and cells[7][5]["locked"], "level 3's bomb would fall"
    else:
        assert h == 5, "level 4 makes no colour bomb at (4,5)"
    # Nothing below the bomb may be matched by the first move, so it stays where it is.
    other = (bc, br) if (ac, ar) == (c, r) else (ac, ar)
    oh, ow = runs_at(ids, other[0], other[1])
    assert oh < 3 and ow < 3, "level %d: the piece swapped away matches too" % n


def check_level(n, d, cells, tips):
    mode = int(d["mode"])
    assert mode in (1, 2, 3, 4)
    if mode == 2:
        assert any(c["jelly"] for row in cells for c in row), "jelly level %d has no jelly" % n
    if mode == 4:
        assert d["recipes"], "recipe level %d has no recipe" % n
    assert 5 <= int(d["colours"]) <= 6
    actives = active_cells(cells)
    assert len(actives) >= 30, "level %d is too small" % n
    plain = [1 for c, r in actives if 0 <= cells[r][c]["id"] <= 6]
    assert len(plain) >= 0.7 * len(actives), "level %d has too many obstacles" % n
    for t, _ in tips:
        assert t > 0


# ---------------------------------------------------------------- the files

def build_all():
    design = read_design()
    calibration = read_calibration()
    missing = [n for n in range(1, LEVELS + 1) if n not in design]
    if missing:
        raise SystemExit("design.csv lacks levels %s" % missing[:10])
    levels = ['<?xml version="1.0" encoding="UTF-8"?>\n',
              "<!-- Written by tools/leveldesign/make_levels.py from design.csv and "
              "calibration.csv. -->\n<root>\n<levels>\n"]
    world = ['<?xml version="1.0" encoding="UTF-8"?>\n',
             "<!-- Written by tools/leveldesign/make_levels.py from design.csv and "
             "calibration.csv. -->\n<root>\n  <config>\n    <scores>\n"]
    for kind, param, value in SCORE_RULES:
        if param:
            world.append('      <score type="%s" param="%s" value="%d"/>\n' % (kind, param, value))
        else:
            world.append('      <score type="%s" value="%d"/>\n' % (kind, value))
    world.append("    </scores>\n  </config>\n  <worlds>\n")
    for w in range(1, LEVELS // PER_WORLD + 1):
        world.append('    <world id="%d">\n      <levels>\n' % w)
        for n in range((w - 1) * PER_WORLD + 1, w * PER_WORLD + 1):
            d, cal = design[n], calibration.get(n, {})
            xml, cells, tips = build_level(n, d, cal)
            if n in TUTORIAL_BOARDS:
                check_tutorial(n, cells)
            check_level(n, d, cells, tips)
            levels.append(xml)
            world.append(world_level_xml(n, d, cal))
        world.append("      </levels>\n    </world>\n")
    world.append("  </worlds>\n</root>\n")
    levels.append("</levels>\n</root>\n")
    return "".join(levels), "".join(world)


def main():
    levels, world = build_all()
    if "--check" in sys.argv:
        print("design checked: %d levels" % LEVELS)
        return
    with open(os.path.join(DATA, "levels.xml"), "w") as f:
        f.write(levels)
    with open(os.path.join(DATA, "world.xml"), "w") as f:
        f.write(world)
    print("wrote data/levels.xml and data/world.xml")


if __name__ == "__main__":
    main()
