#!/usr/bin/env python3
"""The layers point one way.

Fails when a source of a library includes a header of a higher library, or when a library's
objects use a symbol that only a higher library defines (a call that would link only because the
program links every library). An upward call goes through one of the hook tables listed below:
the lower layer declares it, the higher one fills it at start-up (install_layer_hooks).

    check_layers.py SOURCE_DIR BUILD_DIR "math;util;...;main"
"""
import os
import re
import subprocess
import sys

# The hook tables through which a layer calls a higher one: (the lower layer's header, who fills
# it, why). The check does not need them; they are the only ways up, and a new one is added here.
SEAMS = [
    ("util/hudmsg.h", "view", "every layer tells the player short texts; the view queues and draws them"),
    ("util/config.h", "main", "the configuration file reads the gamma and the pilot's callsign"),
    ("graphics/ogl_screen.h", "main, data", "a screenshot's message and the game's pause, the frame-rate line's font"),
    ("graphics/font.h", "platform, data", "fonts closed with their window, the small game font"),
    ("graphics/ogl_video.h", "data", "the game fonts chosen and remapped after a mode change"),
    ("platform/event.h", "main", "the game window's way back to the main loop, out of every nested loop"),
    ("platform/game_screen_hooks.h", "main", "movies and list boxes set the game's screen mode; menus drop its input"),
    ("audio/digi.h", "world", "the sound back ends keep the sounds attached to objects in step"),
    ("data/gamefont.h", "main", "a palette change drops the menus' background and the gauges' colour"),
    ("data/piggy.h", "main", "a new bitmap archive pages in what the level needs"),
    ("world/collide.h", "combat", "the collisions that hurt: damage, death and drops are combat's"),
    ("world/combat_hooks.h", "combat", "the object update's robot, weapon, powerup and explosion steps"),
    ("world/game_hooks.h", "game", "the side-scrolling camera, segment specials, controls, death and level ends"),
    ("world/multi_hooks.h", "net", "changes told to the other players, the network's frame and answers"),
    ("world/demo_hooks.h", "front", "changes recorded into a demo, the playback's frame"),
    ("combat/view_hooks.h", "view", "the laser box drawn afresh when the laser changes"),
    ("game/front_hooks.h", "front", "the pilot file and the quick-save slot at a level's start"),
]

# Upward includes allowed in spite of the rule: (including file, included header, why). None.
ALLOWED_INCLUDES = []

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([^"]+)"')


def includes_up(source_dir, layers):
    rank = {layer: i for i, layer in enumerate(layers)}
    allowed = {(f, h) for f, h, _ in ALLOWED_INCLUDES}
    bad = []
    for layer in layers:
        folder = os.path.join(source_dir, layer)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".cpp", ".h")):
                continue
            path = f"{layer}/{name}"
            with open(os.path.join(folder, name), errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or m.group(1) not in rank or rank[m.group(1)] <= rank[layer]:
                        continue
                    header = f"{m.group(1)}/{m.group(2)}"
                    if (path, header) not in allowed:
                        bad.append(f"{path}:{number} includes {header}, a header of a higher layer")
    return bad


def symbols(archive):
    """The names a static library defines, and (object, name) for each name an object uses."""
    out = subprocess.run(["nm", "--format=posix", archive], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    obj = None
    for line in out.splitlines():
        if line.endswith(":") and "[" in line:
            obj = line[line.index("[") + 1:line.rindex("]")]
            continue
        parts = line.split()
        if len(parts) < 2:
            continue
        name, kind = parts[0], parts[1]
        if kind == "U":
            undefined.add((obj, name))
        elif kind.isupper() or kind == "u":  # lower case: local, or a weak reference
            defined.add(name)
    return defined, undefined


def links_up(build_dir, layers):
    libs = []
    for layer in layers:
        archive = os.path.join(build_dir, f"libq_{layer}.a")
        if os.path.exists(archive):
            libs.append((layer, *symbols(archive)))
    bad = []
    for i, (layer, _, undefined) in enumerate(libs):
        below = set().union(*(d for _, d, _ in libs[: i + 1]))
        for obj, name in sorted(undefined):
            if name in below:
                continue
            for higher, defined, _ in libs[i + 1:]:
                if name in defined:
                    bad.append((f"{layer}/{obj.removesuffix('.o')}", name, higher))
                    break
    names = demangle([name for _, name, _ in bad])
    return [f"{source} uses {names[i]}, which only {higher}/ defines" for i, (source, _, higher) in enumerate(bad)]


def demangle(names):
    try:
        out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True, check=True).stdout
        return out.splitlines()
    except (OSError, subprocess.CalledProcessError):
        return names


def main():
    source_dir, build_dir, layers = sys.argv[1], sys.argv[2], sys.argv[3].split(";")
    bad = includes_up(source_dir, layers) + links_up(build_dir, layers)
    if bad:
        print("The layers must point down (lowest first: " + " ".join(layers) + "):")
        for line in bad:
            print("  " + line)
        print("An upward call goes through a hook table that the higher layer fills at start-up:")
        for header, filler, why in SEAMS:
            print(f"  {header} (filled by {filler}): {why}")
        return 1
    print(f"{len(layers)} layers point down; {len(SEAMS)} hook tables lead up")
    return 0


if __name__ == "__main__":
    sys.exit(main())
