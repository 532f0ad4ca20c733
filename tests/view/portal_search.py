#!/usr/bin/python3
"""The portal search of the mine renderer worked out in floating point from a grid level's
manifest, as an oracle for the engine's fixed-point search.

portal_search.py MANIFEST START EX EY EZ R0 R1 R2 U0 U1 U2 F0 F1 F2 [WIDTH HEIGHT ZOOM DEPTH]

The mine comes from the manifest's "grid size S" and "cell SEG X Y Z neighbours N0..N5" lines
(every side with a neighbour open); the eye is at E (units) looking along the matrix rows R, U, F.
Prints "pos P SEG DEPTH LEFT TOP RIGHT BOTTOM" per listed position (-1 for a dropped entry),
then "segments N" and "first_terminal P", and "grown SEG" for each segment whose window grew after it
had been expanded (it is expanded again).
"""
import math
import sys

LIST_SIZE = 500
# Side directions in side order: -x, +y, +x, -y, +z, -z.
DIRS = [(-1, 0, 0), (0, 1, 0), (1, 0, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)]
OPPOSITE = [2, 3, 0, 1, 5, 4]


def read_cells(path):
    size, cells = None, {}
    for line in open(path):
        t = line.split()
        if len(t) >= 3 and t[0] == "grid" and t[1] == "size":
            size = int(t[2])
        elif len(t) == 12 and t[0] == "cell" and t[5] == "neighbours":
            cells[int(t[1])] = ((int(t[2]), int(t[3]), int(t[4])), [int(n) for n in t[6:12]])
    return size, cells


def side_corners(cell, side, size):
    """The four corners of a cell's side, as points in units."""
    axis = [i for i in range(3) if DIRS[side][i]][0]
    at = cell[axis] + (1 if DIRS[side][axis] > 0 else 0)
    out = []
    for a in (0, 1):
        for b in (0, 1):
            p = list(cell)
            others = [i for i in range(3) if i != axis]
            p[others[0]] += a
            p[others[1]] += b
            p[axis] = at
            out.append(tuple(c * size for c in p))
    return out


class View:
    def __init__(self, eye, rows, width, height, zoom):
        self.eye, self.rows = eye, rows
        self.w2, self.h2 = width / 2.0, height / 2.0
        self.zoom = zoom

    def rotate(self, p):
        d = [p[i] - self.eye[i] for i in range(3)]
        x, y, z = (sum(d[i] * r[i] for i in range(3)) for r in self.rows)
        # A zoom below 1 narrows the depth axis.
        return x, y, z * self.zoom

    @staticmethod
    def codes(v):
        x, y, z = v
        c = 0
        if x > z:
            c |= 2
        if y > z:
            c |= 8
        if x < -z:
            c |= 1
        if y < -z:
            c |= 4
        if z < 0:
            c |= 0x80
        return c

    def project(self, v):
        x, y, z = v
        if z < 0:
            return None
        if z == 0 or abs(x * self.w2 / z) >= 32767 or abs(y * self.h2 / z) >= 32767:
            return None
        return self.w2 + x * self.w2 / z, self.h2 - y * self.h2 / z


def window_code(x, y, w):
    left, top, right, bot = w
    c = 0
    if x <= left:
        c |= 1
    if x >= right:
        c |= 2
    if y <= top:
        c |= 4
    if y >= bot:
        c |= 8
    return c


def faces_away(child_cell, toward_side, eye, size):
    """Whether the eye lies behind the child's side in the direction of toward_side (its normal
    points into the child)."""
    d = DIRS[toward_side]
    axis = [i for i in range(3) if d[i]][0]
    plane = (child_cell[axis] + (1 if d[axis] > 0 else 0)) * size
    inward = -d[axis]
    return inward * (eye[axis] - plane) < 0


def compare_children(cells, seg, a, b, eye, size):
    if OPPOSITE[a] == b:
        return 0
    ca, cb = cells[cells[seg][1][a]][0], cells[cells[seg][1][b]][0]
    # The edge sides a and b share lies, in the child behind a, on its side facing b's way.
    away_a, away_b = faces_away(ca, b, eye, size), faces_away(cb, a, eye, size)
    if away_a and not away_b:
        return 1
    if away_b and not away_a:
        return -1
    return 0


def search(cells, size, start, view, width, height, depth, regrown):
    render_list, seg_depth, windows = [start], [0], [(0, 0, width - 1, height - 1)]
    pos = {start: 0}
    processed = [False] * LIST_SIZE
    lcnt, ecnt, first_terminal = 1, 1, 0
    for level in range(depth):
        first_terminal = ecnt
        for scnt in range(ecnt):
            if processed[scnt]:
                continue
            processed[scnt] = True
            seg = render_list[scnt]
            if seg == -1:
                continue
            check = windows[scnt]
            cell, children = cells[seg]
            cand = []
            for side in range(6):
                if children[side] < 0:
                    continue
                corners = [view.rotate(p) for p in side_corners(cell, side, size)]
                c = 0xFF
                for v in corners:
                    c &= View.codes(v)
                if c & 0x80:
                    continue
                cand.append(side)
            n = len(cand)
            changed, passes = True, 0
            while changed and passes < n:
                changed = False
                for i in range(n - 1):
                    for j in range(i + 1, n):
                        if compare_children(cells, seg, cand[i], cand[j], view.eye, size) == 1:
                            cand[i], cand[j] = cand[j], cand[i]
                            changed = True
                passes += 1
            for side in cand:
                ch = children[side]
                corners = [view.rotate(p) for p in side_corners(cell, side, size)]
                projected, and3, and2 = True, 0xFF, 0xFF
                xs, ys = [], []
                for v in corners:
                    s = view.project(v)
                    if s is None:
                        projected = False
                        break
                    x, y = math.floor(s[0]), math.floor(s[1])
                    and3 &= View.codes(v)
                    and2 &= window_code(x, y, check)
                    xs.append(x)
                    ys.append(y)
                if projected and (and3 or and2):
                    continue
                if projected:
                    new = (max(check[0], min(xs)), max(check[1], min(ys)), min(check[2], max(xs)), min(check[3], max(ys)))
                else:
                    new = check
                if ch in pos:
                    rp = pos[ch]
                    old = windows[rp]
                    if new[0] < old[0] or new[1] < old[1] or new[2] > old[2] or new[3] > old[3]:
                        windows[rp] = (min(old[0], new[0]), min(old[1], new[1]), max(old[2], new[2]), max(old[3], new[3]))
                        if processed[rp]:
                            regrown.append(ch)
                        processed[rp] = False
                    continue
                pos[ch] = lcnt
                render_list.append(ch)
                seg_depth.append(level)
                windows.append(new)
                lcnt += 1
                if lcnt >= LIST_SIZE:
                    return render_list, seg_depth, windows, scnt
        ecnt = lcnt
    return render_list, seg_depth, windows, first_terminal


def main():
    a = sys.argv[1:]
    size, cells = read_cells(a[0])
    start = int(a[1])
    eye = tuple(float(v) for v in a[2:5])
    m = [float(v) for v in a[5:14]]
    rows = [m[0:3], m[3:6], m[6:9]]
    width, height, zoom, depth = 400, 400, 0.5625, LIST_SIZE
    if len(a) >= 18:
        width, height, zoom, depth = int(a[14]), int(a[15]), float(a[16]), int(a[17])
    view = View(eye, rows, width, height, zoom)
    regrown = []
    render_list, seg_depth, windows, first_terminal = search(cells, size, start, view, width, height, depth, regrown)
    for i, seg in enumerate(render_list):
        print("pos %d %d %d %d %d %d %d" % ((i, seg, seg_depth[i]) + windows[i]))
    print("segments %d" % len(render_list))
    print("first_terminal %d" % first_terminal)
    for seg in regrown:
        print("grown %d" % seg)


main()
