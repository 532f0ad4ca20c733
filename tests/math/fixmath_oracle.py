#!/usr/bin/python3
"""Writes oracle_cases.h: expected results of the fixed-point routines whose answers depend on
the path of their computation (square roots, interpolated trigonometry, the random generator,
the orientation conversions). An independent model in Python big integers and IEEE doubles; its
tables come from the host's libm, the engine's from its own compile-time series.

Run: /usr/bin/python3 tests/math/fixmath_oracle.py > tests/math/oracle_cases.h
"""
import math
import random


def s32(x):
    return (x + 2**31) % 2**32 - 2**31


def s16(x):
    return (x + 2**15) % 2**16 - 2**15


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def clamp32(x):
    return max(-2**31, min(2**31 - 1, x))


def round_half_away(v):
    return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


GUESS = [max(1, math.isqrt(i)) for i in range(256)]
SINCOS = [round_half_away(16384 * math.sin(2 * math.pi * i / 256)) for i in range(321)]
ASIN = [round_half_away(math.asin(i / 256) * 65536 / (2 * math.pi)) for i in range(257)] + [0x4000]
ACOS = [round_half_away(math.acos(i / 256) * 65536 / (2 * math.pi)) for i in range(257)] + [0]


def fixmul(a, b):
    p = a * b
    if p < 0:
        p += 0xffff
    return s32(p >> 16)


def fixdiv(a, b):
    if b == 0:
        return 1
    return clamp32(trunc_div(a * 65536, b))


def long_sqrt(n):
    if n <= 0:
        return 0
    if n >= 1 << 24:
        s = 12
    elif n >= 1 << 16:
        s = 8
    elif n >= 1 << 8:
        s = 4
    else:
        s = 0
    g = GUESS[(n >> s) & 0xff] << s
    r = (g + n // g) // 2
    r = (r + n // r) // 2
    while True:
        q = n // r
        if q == r:
            return r
        c = (q + r) // 2
        if c == q or c == r:
            return c + (1 if n % c else 0)
        r = c


def quad_sqrt(low, high):
    if high < 0:
        return 0
    if high == 0 and low < 2**31:
        return long_sqrt(low)
    n = (high << 32) | low
    if high >= 1 << 24:
        g = GUESS[high >> 24] << 28
    elif high >= 1 << 16:
        g = GUESS[high >> 16] << 24
    elif high >= 1 << 8:
        g = GUESS[high >> 8] << 20
    else:
        g = GUESS[high] << 16
    r = g
    for _ in range(3):
        r = (n // r) // 2 + r // 2
    while True:
        q = n // r
        if q == r:
            return r
        c = r // 2 + q // 2
        if c == q or c == r:
            break
        r = c
    return c + (1 if c * (n // c) != n else 0)


def fix_sqrt(a):
    return long_sqrt(a) * 256


def sincos(angle):
    a = angle & 0xffff
    i, f = a >> 8, a & 0xff
    t = SINCOS
    s = (t[i] + (((t[i + 1] - t[i]) * f) >> 8)) * 4
    c = (t[i + 64] + (((t[i + 65] - t[i + 64]) * f) >> 8)) * 4
    return s, c


def fastsincos(angle):
    i = (angle & 0xffff) >> 8
    return SINCOS[i] * 4, SINCOS[i + 64] * 4


def interp(table, m):
    i, f = m >> 8, m & 0xff
    return table[i] + (((table[i + 1] - table[i]) * f) >> 8)


def fix_asin(v):
    m = abs(v)
    if m >= 0x10000:
        return 0x4000 if v > 0 else -0x4000
    r = interp(ASIN, m)
    return s16(-r if v < 0 else r)


def fix_acos(v):
    m = abs(v)
    if m >= 0x10000:
        return 0
    r = interp(ACOS, m)
    return s16(0x8000 - r if v < 0 else r)


def fix_atan2(cos, sin):
    d = math.sqrt(float(cos) * float(cos) + float(sin) * float(sin))
    if d == 0:
        return 0
    if abs(sin) < abs(cos):
        t = fix_asin(int(float(sin) / d * 65536.0))
        return s16(0x8000 - t) if cos < 0 else t
    t = fix_acos(int(float(cos) / d * 65536.0))
    return s16(-t) if sin < 0 else t


def d_rand_values(seed, count):
    out = []
    for _ in range(count):
        seed = (seed * 1103515245 + 12345) % 2**32
        out.append((seed >> 16) & 0x7fff)
    return out


def angles_2_matrix(p, b, h):
    sp, cp = sincos(p)
    sb, cb = sincos(b)
    sh, ch = sincos(h)
    sbsh, cbch, cbsh, sbch = fixmul(sb, sh), fixmul(cb, ch), fixmul(cb, sh), fixmul(sb, ch)
    r = (s32(cbch + fixmul(sp, sbsh)), fixmul(sb, cp), s32(fixmul(sp, sbch) - cbsh))
    u = (s32(fixmul(sp, cbsh) - sbch), fixmul(cb, cp), s32(sbsh + fixmul(sp, cbch)))
    f = (fixmul(sh, cp), s32(-sp), fixmul(ch, cp))
    return r, u, f


def quaternion_component(v):
    half = trunc_div(v, 2)
    if half == 32768:
        return -32768
    return max(-32768, min(32767, half))


def quaternion_from_matrix(m):
    (rx, ry, rz), (ux, uy, uz), (fx, fy, fz) = m
    a, b, c = rx, uy, fz

    def s_of(x):
        return fixmul(fix_sqrt(clamp32(x)), 0x20000)

    def div(n, s):
        return fixdiv(clamp32(n), s)

    if a + b + c > 0:
        s = s_of(0x10000 + a + b + c)
        w, x, y, z = fixmul(0x4000, s), div(fy - uz, s), div(rz - fx, s), div(ux - ry, s)
    elif a > c and a > b:
        s = s_of(0x10000 + a - b - c)
        w, x, y, z = div(fy - uz, s), fixmul(0x4000, s), div(ux + ry, s), div(fx + rz, s)
    elif b > c:
        s = s_of(0x10000 + b - a - c)
        w, x, y, z = div(rz - fx, s), div(ux + ry, s), fixmul(0x4000, s), div(fy + uz, s)
    else:
        s = s_of(0x10000 + c - a - b)
        w, x, y, z = div(ux - ry, s), div(fx + rz, s), div(fy + uz, s), fixmul(0x4000, s)
    return tuple(quaternion_component(v) for v in (w, x, y, z))


def matrix_from_quaternion(q):
    w2, x2, y2, z2 = (2 * v for v in q)
    W, X, Y, Z = fixmul(w2, w2), fixmul(x2, x2), fixmul(y2, y2), fixmul(z2, z2)
    n = fixdiv(0x10000, W + X + Y + Z)

    def twice(v):
        return fixmul(fixmul(0x20000, v), n)

    xy, zw = fixmul(x2, y2), fixmul(z2, w2)
    xz, yw = fixmul(x2, z2), fixmul(y2, w2)
    yz, xw = fixmul(y2, z2), fixmul(x2, w2)
    r = (fixmul(W + X - Y - Z, n), twice(xy - zw), twice(xz + yw))
    u = (twice(xy + zw), fixmul(W + Y - X - Z, n), twice(yz - xw))
    f = (twice(xz - yw), twice(yz + xw), fixmul(W + Z - X - Y, n))
    return r, u, f


def extract_angles(m):
    (rx, ry, rz), (ux, uy, uz), (fx, fy, fz) = m
    h = 0 if fx == 0 and fz == 0 else fix_atan2(fz, fx)
    sh, ch = sincos(h)
    cp = fixdiv(fz, ch) if abs(ch) >= abs(sh) else fixdiv(fx, sh)
    if cp == 0:
        p = fix_atan2(0, -fy) if fy != 0 else 0
        b = 0
    else:
        p = fix_atan2(cp, -fy)
        sb, cb = fixdiv(ry, cp), fixdiv(uy, cp)
        b = 0 if sb == 0 and cb == 0 else fix_atan2(cb, sb)
    return p, b, h


def banded(rng, bits_lo, bits_hi):
    bits = rng.randint(bits_lo, bits_hi)
    return rng.getrandbits(bits) | (1 << (bits - 1))


def main():
    rng = random.Random(113114)

    longs = [0, -1, -2**31, 2**31 - 1] + list(range(1, 301))
    for j in range(8, 31):
        longs += [2**j - 1, 2**j, 2**j + 1]
    for k in (15, 16, 255, 256, 4095, 4096, 46340):
        longs += [k * k - 1, k * k, k * k + 1]
    longs += [banded(rng, 2, 31) for _ in range(400)]
    longs = sorted(set(x for x in longs if -2**31 <= x < 2**31))

    quads = [(0, -1), (0xffffffff, -2**31), (0x7fffffff, 0), (0x80000000, 0), (0xffffffff, 0),
             (0, 1), (0xffffffff, 0xff), (0, 0x100), (0, 0xffff), (0, 0x10000), (0xffffffff, 0xffffff),
             (0, 0x1000000), (0xffffffff, 0x7fffffff)]
    for _ in range(200):
        n = banded(rng, 32, 63)
        quads.append((n & 0xffffffff, n >> 32))
    for _ in range(80):
        k = banded(rng, 16, 31) | (rng.getrandbits(1) << 31)
        k = min(k, math.isqrt(2**63 - 1))
        for n in (k * k - 1, k * k, k * k + 1):
            if 2**31 <= n < 2**63:
                quads.append((n & 0xffffffff, n >> 32))

    angles = [0, 1, 0xff, 0x100, 0x3fff, 0x4000, 0x4001, 0x7fff, 0x8000, 0x8001, 0xbfff, 0xc000, 0xffff]
    angles += [rng.getrandbits(16) for _ in range(200)]
    angles = [s16(a) for a in angles]

    arcs = [0, 1, 0xff, 0x100, 0x101, 0x8000, 0xfeff, 0xff00, 0xffff, 0x10000, 0x10001, 2**31 - 1]
    arcs += [-a for a in arcs] + [-2**31]
    arcs += [rng.randint(-0x10000, 0x10000) for _ in range(200)]

    atans = [(0, 0), (0x10000, 0), (-0x10000, 0), (0, 0x10000), (0, -0x10000), (1, 1), (-1, 1),
             (1, -1), (-1, -1), (0x10000, 0x10000), (-0x10000, -0x10000), (2**31 - 1, -2**31),
             (-2**31, -2**31), (-2**31, 0), (0, -2**31), (3, 4), (-4, 3)]
    for _ in range(200):
        scale = rng.choice((0x100, 0x10000, 0x1000000, 2**31))
        atans.append((rng.randint(-scale, scale - 1), rng.randint(-scale, scale - 1)))

    orients = [(0, 0, 0), (0x4000, 0, 0), (0, 0x4000, 0), (0, 0, 0x4000), (0, 0, 0x8000),
               (-0x4000, 0, 0), (0x2000, 0x2000, 0x2000), (0x1000, -0x3000, 0x7000)]
    orients += [tuple(rng.getrandbits(16) for _ in range(3)) for _ in range(100)]
    orients = [tuple(s16(v) for v in o) for o in orients]

    out = ["// Generated by fixmath_oracle.py; do not edit.",
           "#pragma once", "#include <cstdint>", "", "namespace oracle {", ""]

    def table(decl, rows):
        out.append(decl + " = {")
        out.extend("\t{" + ", ".join(str(v) for v in row) + "}," for row in rows)
        out.append("};")
        out.append("")

    out.append("struct long_sqrt_case { int32_t n, root; };")
    table("inline constexpr long_sqrt_case long_sqrt_cases[]",
          [(f"INT32_C({n})" if n != -2**31 else "INT32_MIN", long_sqrt(n)) for n in longs])
    out.append("struct quad_sqrt_case { uint32_t low; int32_t high; uint32_t root; };")
    table("inline constexpr quad_sqrt_case quad_sqrt_cases[]",
          [(f"{lo}u", "INT32_MIN" if hi == -2**31 else hi, f"{quad_sqrt(lo, hi)}u") for lo, hi in quads])
    out.append("struct sincos_case { int16_t angle; int32_t sin, cos, fast_sin, fast_cos; };")
    table("inline constexpr sincos_case sincos_cases[]",
          [(a, *sincos(a), *fastsincos(a)) for a in angles])
    out.append("struct arc_case { int32_t v; int16_t asin, acos; };")
    table("inline constexpr arc_case arc_cases[]",
          [("INT32_MIN" if v == -2**31 else v, fix_asin(v), fix_acos(v)) for v in arcs])
    out.append("struct atan2_case { int32_t cos, sin; int16_t angle; };")
    table("inline constexpr atan2_case atan2_cases[]",
          [tuple("INT32_MIN" if v == -2**31 else v for v in (c, s)) + (fix_atan2(c, s),) for c, s in atans])
    out.append("struct rand_case { uint32_t seed; int values[8]; };")
    table("inline constexpr rand_case rand_cases[]",
          [(f"{seed}u", "{" + ", ".join(map(str, d_rand_values(seed, 8))) + "}")
           for seed in (0, 1, 0x12345678, 0xffffffff)])
    out.append("// Angles to matrix, matrix to quaternion and back, and the matrix's extracted angles.")
    out.append("struct orient_case { int16_t p, b, h; int32_t m[9]; int16_t q[4]; int32_t back[9]; int16_t angles[3]; };")
    rows = []
    for p, b, h in orients:
        m = angles_2_matrix(p, b, h)
        q = quaternion_from_matrix(m)
        back = matrix_from_quaternion(q)
        flat = [v for row in m for v in row]
        flat_back = [v for row in back for v in row]
        rows.append((p, b, h, "{" + ", ".join(map(str, flat)) + "}", "{" + ", ".join(map(str, q)) + "}",
                     "{" + ", ".join(map(str, flat_back)) + "}",
                     "{" + ", ".join(map(str, extract_angles(m))) + "}"))
    table("inline constexpr orient_case orient_cases[]", rows)
    out.append("}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
