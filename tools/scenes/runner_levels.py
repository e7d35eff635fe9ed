#!/usr/bin/env python3
"""Writes the runner's obstacle levels "RunningScene1".."RunningScene18" and their route scripts.

    python3 tools/scenes/runner_levels.py          # rewrites every level and its route script
    python3 tools/scenes/runner_levels.py 3 7      # only levels 3 and 7

The courses are data: tools/scenes/runner_levels.json lists each level as a chain of pieces (see
COURSE PIECES below). This tool lays the pieces out along the course, adds what every level shares
(tools/scenes/runner_kit.json: cameras, light, player, level interface), the exit portal, the goal
banner, save points and the end panels when their templates exist, and writes

    assets/scenes/RunningSceneN.json               the level
    tests/fixtures/runner/levels/RunningSceneN.txt its route: the keys that play it from the start to
                                                   the exit portal (tests/runner/LevelRouteTest.cpp)

The route is worked out from the same pieces: the player walks at 5 units per second (12 frames per
unit), a jump flies forward at that speed for a known time, and at every corner the player walks into
the corner's outer wall, which puts it at a known place again before it turns.

COURSE PIECES (a course runs along +z, turning to +x or -x and back; the path is 8 wide):
    ["run", L]                 flat path of length L
    ["gap", G, "water"|"sea"]  a gap of G to jump (a pond tagged "Water" below, or the sea)
    ["up", H, L] / ["down", H, L]  a step up (jumped) or down (walked off) by H, then L of path
    ["spikes", L]              spikes across the path in the middle of L of path (jumped)
    ["lava", L]                a lava strip across the middle of L of path (jumped)
    ["turn", "left"|"right"]   an 8 x 8 corner
    ["coins", L]               L of path with a line of coins
    ["field", L]               L of wide path with a coin field (Coins19Level) over it
    ["save", L]                L of path with a save point in its middle
    [kind, ...]                the mechanisms: see the functions named piece_<kind> below
Every piece may end with {"wait": seconds} (the route stands still before it) and the mechanisms
with timing settings.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import home_scene  # noqa: E402  (the hub generator's object helpers)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "runner_levels.json")
KIT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "runner_kit.json")
SCENES = os.path.join(ROOT, "assets", "scenes")
ROUTES = os.path.join(ROOT, "tests", "fixtures", "runner", "levels")
RESOURCES = os.path.join(ROOT, "assets", "resources")

FPS = 60
SPEED = 5.0          # the player's walking speed
WIDTH = 8.0          # the path's width
JUMP_LEAD = 1.5      # the route jumps this far before an edge or a hazard
START_FRAME = 200    # the opening flight is over
PLAYER_LIFT = 0.55   # the player's origin above the ground it stands on
CAST = 0.32 * 0.9    # the walk stops this far from a wall
SEA = -8.0           # the sea's surface: falling in costs a life
HEADINGS = {"N": (0, 1), "E": (1, 0), "W": (-1, 0)}
HEADINGS_AXIS = {"N": (0, 0, 1), "E": (1, 0, 0), "W": (1, 0, 0)}
KEYS = {"N": "W", "E": "D", "W": "A"}
BACK = {"N": "S", "E": "A", "W": "D"}
# Pieces crossed by a jump: their place tip circles the jump button (the others circle the place itself).
JUMPED = {"gap", "spikes", "lava", "stones", "shaky", "spinner", "balls", "movers", "shuttle", "cubes"}


def template_exists(path):
    return os.path.exists(os.path.join(RESOURCES, path + ".json"))


def registered(type_name):
    """Whether a runner component of that name is built (its type is registered)."""
    for base, _, files in os.walk(os.path.join(ROOT, "runner")):
        for f in files:
            if f == "RegisterTypes.cpp" or f.endswith("Register.cpp") or f.endswith("Types.cpp"):
                with open(os.path.join(base, f), encoding="utf-8") as src:
                    if f"<{type_name}>" in src.read():
                        return True
    return False


def r2(v):
    return [round(x, 3) for x in v]


def mesh(name, primitive, color, pos, scale=(1, 1, 1), rot=(0, 0, 0), tag=None, collider=None, extra=None,
         children=None):
    """The hub's mesh object, its numbers rounded to millimetres."""
    return home_scene.mesh(name, primitive, color, r2(pos), r2(scale), r2(rot), tag, collider, extra, children)


SLIPPERY = {"type": "BoxCollider", "material": {"name": "Wall", "dynamicFriction": 0, "staticFriction": 0,
                                                "frictionCombine": "Minimum"}}


class Route:
    """The proof route: which keys are held from which frame, and where the player is meant to be."""

    def __init__(self, start):
        self.frame = START_FRAME
        self.pos = list(start)  # x, ground height, z
        self.held = None
        self.lines = []
        self.jumps = 0
        self.ready = 0

    def hold(self, key):
        if key == self.held:
            return
        if self.held:
            self.lines.append(f"{self.frame} keyup {self.held}")
        if key:
            self.lines.append(f"{self.frame} keydown {key}")
        self.held = key

    def walk(self, heading, distance):
        if distance <= 0:
            return
        self.hold(KEYS[heading])
        dx, dz = HEADINGS[heading]
        self.pos[0] += dx * distance
        self.pos[2] += dz * distance
        self.frame += int(round(distance * FPS / SPEED))

    def walk_back(self, heading, distance):
        self.hold(BACK[heading])
        dx, dz = HEADINGS[heading]
        self.pos[0] -= dx * distance
        self.pos[2] -= dz * distance
        self.frame += int(round(distance * FPS / SPEED))

    def wait(self, seconds):
        if seconds > 0:
            self.hold(None)
            self.frame += int(round(seconds * FPS))

    def jump(self, heading, rise, presses=2):
        """Space while walking; returns the distance flown to a landing `rise` above the take-off."""
        if self.frame < self.ready:  # still landing from the last jump: walk on a little first
            self.walk(heading, (self.ready - self.frame) * SPEED / FPS)
        self.hold(KEYS[heading])
        # A second press a few frames on catches a take-off pressed just before the landing counts (the ray
        # down sees the ground a moment before the contact begins); after a take-off it does nothing.
        for k in range(presses):
            self.lines.append(f"{self.frame + 3 * k} key Space")
        self.jumps += 1
        t = air_time(rise)
        d = SPEED * t
        dx, dz = HEADINGS[heading]
        self.pos[0] += dx * d
        self.pos[1] += rise
        self.pos[2] += dz * d
        self.frame += int(math.ceil(t * FPS)) + 1
        self.ready = self.frame + 12
        return d

    def note(self, text):
        self.lines.append(f"# {self.frame}: {text}")

    def text(self, header):
        self.hold(None)
        return "\n".join(header + self.lines) + "\n"


def shuttle_track(span, frames, speed=5.0, cube=False):
    """A shuttle's distance from its start after each frame, stepped as it steps itself: JiGuan_PingYi
    turns once within 0.1 of an end after its step; CubeMove turns within 0.1 before its step."""
    u, to_far, out = 0.0, True, [0.0]
    step = speed / FPS
    for _ in range(frames):
        if cube and abs(u - (span if to_far else 0.0)) < 0.1:
            to_far = not to_far
        target = span if to_far else 0.0
        u = target if abs(target - u) <= step else u + step * (1 if target > u else -1)
        if not cube:
            if abs(u - span) < 0.1:
                to_far = False
            if abs(u) < 0.1:
                to_far = True
        out.append(u)
    return out


def air_time(rise):
    """Seconds from a jump to landing `rise` above the take-off: up at 13.15 units/s for the first
    0.1 s, then gravity 15."""
    v = 1.2 * math.sqrt(2 * 15 * 4)
    y, t, vy, dt = 0.0, 0.0, v, 1.0 / FPS
    while True:
        t += dt
        if t > 0.1:
            vy -= 15 * dt
        y += vy * dt
        if t > 0.1 and vy < 0 and y <= rise + 0.02:
            return t * 0.966  # measured: a flat jump lands after 112 frames, 9.35 units ahead


class Course:
    def __init__(self, level):
        self.level = level
        self.n = level["n"]
        self.heading = "N"
        self.x, self.y, self.z = 0.0, 0.0, -6.0  # the start of the current piece, on the path's centre
        self.objects = []
        self.route = Route((0, 0, -2))
        self.route.pos = [0.0, 0.0, -2.0]
        self.count = 0
        self.save_points = []
        self.trail = []
        self.tips = []
        self.palette = level.get("palette", {})

    # ---- geometry helpers -------------------------------------------------------------------------
    def name(self, base):
        self.count += 1
        return f"{base}{self.count}"

    def along(self, s, across=0.0, up=0.0):
        """A point `s` ahead of the piece start, `across` to the right, `up` above the path."""
        dx, dz = HEADINGS[self.heading]
        rx, rz = dz, -dx  # to the right of the heading
        return (self.x + dx * s + rx * across, self.y + up, self.z + dz * s + rz * across)

    def box_scale(self, length, width, height):
        dx, _ = HEADINGS[self.heading]
        return (length, height, width) if dx else (width, height, length)

    def color(self, key, default):
        return self.palette.get(key, default)

    def block(self, s0, length, top=None, width=WIDTH, base=None, name="Path", top_color=None):
        """A path block from s0 to s0 + length: slippery sides, a grassy top tagged "Ground"."""
        top = self.y if top is None else top
        base = SEA - 1 if base is None else base
        height = top - base
        c = self.along(s0 + length / 2)
        self.objects.append(mesh(self.name(name), "Cube", self.color("side", "#E9C995"),
                                 (c[0], base + height / 2 - 0.15, c[2]),
                                 self.box_scale(length, width, height - 0.3), collider=dict(SLIPPERY)))
        self.objects.append(mesh(self.name(name + "Top"), "Cube", top_color or self.color("top", "#8AD46E"),
                                 (c[0], top - 0.15, c[2]), self.box_scale(length - 0.1, width - 0.1, 0.3),
                                 tag="Ground", collider={"type": "BoxCollider"}))

    def walls(self, s0, length, top=None, posts=True):
        """Invisible walls on both sides (fence posts show them) from s0 to s0 + length."""
        top = self.y if top is None else top
        for side in (-1, 1):
            c = self.along(s0 + length / 2, side * (WIDTH / 2 + 0.5))
            self.objects.append({"name": self.name("AirWall"), "tag": "AirWall",
                                 "transform": {"position": r2((c[0], top + 6, c[2])),
                                               "scale": r2(self.box_scale(length, 1, 14))},
                                 "components": [{"type": "BoxCollider"}]})
            if posts:
                k = 0.0
                while k <= length:
                    p = self.along(s0 + k, side * (WIDTH / 2 - 0.1), 0.4)
                    self.objects.append(mesh("Post", "Cube", "#FFFFFF", (p[0], top + 0.4, p[2]), (0.18, 0.8, 0.18)))
                    k += 4.0

    def end_wall(self, s, top=None):
        top = self.y if top is None else top
        c = self.along(s + 0.5)
        self.objects.append({"name": self.name("AirWall"), "tag": "AirWall",
                             "transform": {"position": r2((c[0], top + 6, c[2])),
                                           "scale": r2(self.box_scale(1, WIDTH + 2, 14))},
                             "components": [{"type": "BoxCollider"}]})

    def advance(self, length):
        dx, dz = HEADINGS[self.heading]
        steps = max(1, int(abs(length) // 4))
        for i in range(steps):
            self.trail.append((self.x + dx * length * i / steps, self.y, self.z + dz * length * i / steps, self.heading))
        self.x += dx * length
        self.z += dz * length

    def route_to(self, s):
        """Walks the route to `s` ahead of the piece start along the heading."""
        dx, dz = HEADINGS[self.heading]
        here = (self.route.pos[0] - self.x) * dx + (self.route.pos[2] - self.z) * dz
        self.route.walk(self.heading, s - here)

    def route_s(self):
        dx, dz = HEADINGS[self.heading]
        return (self.route.pos[0] - self.x) * dx + (self.route.pos[2] - self.z) * dz

    def jump_over(self, edge, rise, land_before, presses=2):
        """Jumps from JUMP_LEAD before `edge`; checks that the landing lies before `land_before`."""
        self.route_to(edge - JUMP_LEAD)
        start = self.route_s() + max(0, self.route.ready - self.route.frame) * SPEED / FPS
        if start > edge - 0.4:
            raise SystemExit(f"RunningScene{self.n}: the jump before {edge:.1f} of piece {self.piece} would start at "
                             f"{start:.1f}: put more path before it")
        d = self.route.jump(self.heading, rise, presses)
        landing = start + d
        if landing > land_before - 0.8:
            raise SystemExit(f"RunningScene{self.n}: a jump at {edge:.1f} lands at {landing:.1f}, past "
                             f"{land_before - 0.8:.1f} (piece {self.count})")
        return landing

    # ---- pieces ---------------------------------------------------------------------------------------
    def piece_run(self, length, opts):
        self.block(0, length)
        self.walls(0, length)
        self.advance(length)

    def piece_coins(self, length, opts):
        self.piece_run(length, opts)
        self.advance(-length)
        k = 2.0
        while k < length - 1:
            p = self.along(k, 0, 0.9)
            self.objects.append({"template": "Prefabs/Runner/HubCoin", "name": "Coin",
                                 "transform": {"position": r2(p)}})
            k += 2.0
        self.advance(length)

    def piece_save(self, length, opts):
        self.piece_run(length, opts)
        p = self.along(-length / 2, 0, 0)
        self.save_points.append(p)
        self.advance(0)

    def piece_gap(self, gap, below, opts):
        # The landing side must be long enough: the next piece starts after the gap.
        self.jump_over(0, 0, gap + 9.5)
        if below == "water":
            c = self.along(gap / 2)
            self.objects.append(mesh(self.name("Pond"), "Cube", "#3FA7E8", (c[0], self.y - 3.2, c[2]),
                                     self.box_scale(gap, WIDTH, 0.8), tag="Water",
                                     collider={"type": "BoxCollider", "isTrigger": True}))
            self.objects.append(mesh(self.name("PondBed"), "Cube", "#2E86C1", (c[0], self.y - 3.7, c[2]),
                                     self.box_scale(gap, WIDTH, 0.4), tag="Ground",
                                     collider={"type": "BoxCollider"}))
            st = self.along(gap - 1.2, 2.5)
            self.objects.append(mesh(self.name("PondStone"), "Cube", "#95A5A6", (st[0], self.y - 2.3, st[2]),
                                     (1.6, 1.4, 1.6), tag="Ground", collider={"type": "BoxCollider"}))
        self.walls(0, gap, posts=False)
        self.advance(gap)
        self._gap_landing = True

    def piece_up(self, rise, length, opts):
        self.jump_over(0, rise, length)
        self.y += rise
        self.block(0, length)
        self.walls(0, length)
        self.advance(length)

    def piece_down(self, drop, length, opts):
        self.y -= drop
        self.block(0, length)
        self.walls(0, length)
        self.route.pos[1] = self.y
        self.advance(length)

    def piece_spikes(self, length, opts):
        self.block(0, length)
        self.walls(0, length)
        mid = length / 2
        c = self.along(mid, 0, 0.3)
        self.objects.append(mesh(self.name("Spikes"), "Cube", "#8A4B4B", c, self.box_scale(1.2, WIDTH - 0.2, 0.6),
                                 collider={"type": "BoxCollider"}, extra=[{"type": "AttackPlayer"}]))
        k = -WIDTH / 2 + 0.6
        while k < WIDTH / 2 - 0.3:
            p = self.along(mid, k, 0.85)
            self.objects.append(mesh("Spike", "Cube", "#C0C0C0", p, (0.42, 0.42, 0.42), rot=(45, 0, 45)))
            k += 0.8
        self.jump_over(mid - 0.6, 0, length + 0.8)
        self.advance(length)

    def piece_lava(self, length, opts):
        self.block(0, length)
        self.walls(0, length)
        mid = length / 2
        c = self.along(mid, 0, 0.05)
        self.objects.append(mesh(self.name("Lava"), "Cube", "#FF5A1F", c, self.box_scale(2.4, WIDTH - 0.1, 0.1),
                                 collider={"type": "BoxCollider"}, extra=[{"type": "RunnerDeath"}]))
        self.jump_over(mid - 1.2, 0, length + 0.8)
        self.advance(length)

    def piece_turn(self, side, opts):
        """An 8 x 8 corner; the route walks into its outer wall, steps back to the centre and turns."""
        self.block(0, WIDTH)
        self.end_wall(WIDTH)
        back = {"N": {"left": "W", "right": "E"}, "E": {"left": "N"}, "W": {"right": "N"}}[self.heading]
        new = back[side]
        # The side wall on the outside of the turn (the side the course does not leave by).
        other = -1 if side == "right" else 1
        c = self.along(WIDTH / 2, other * (WIDTH / 2 + 0.5))
        self.objects.append({"name": self.name("AirWall"), "tag": "AirWall",
                             "transform": {"position": r2((c[0], self.y + 6, c[2])),
                                           "scale": r2(self.box_scale(WIDTH + 1, 1, 14))},
                             "components": [{"type": "BoxCollider"}]})
        self.route_to(WIDTH - CAST + 1.5)  # into the wall, then the extra time stands against it
        self.route.pos = list(self.along(WIDTH - CAST))
        self.route.pos[1] = self.y
        self.route.walk_back(self.heading, WIDTH / 2 - CAST)
        centre = self.along(WIDTH / 2)
        self.heading = new
        # The new leg starts at the corner's far side.
        self.x, self.z = centre[0], centre[2]
        self.route.pos = [centre[0], self.y, centre[2]]
        self.advance(WIDTH / 2)
        self.route.walk(self.heading, 0)  # keeps the position; the next piece's walk turns the player
        self.route.pos = [centre[0], self.y, centre[2]]

    def mechanism(self, name, primitive, color, pos, scale, components, tag="Ground", children=None, rot=(0, 0, 0)):
        o = mesh(self.name(name), primitive, color, pos, scale, rot=rot, tag=tag,
                 collider={"type": "BoxCollider"}, extra=components, children=children)
        self.objects.append(o)
        return o

    def hop_chain(self, count, length, gap, make, presses=2):
        """`count` platforms of `length` with gaps of `gap` between them, jumped one to the next; `make`
        builds platform i from its start s0. The path before must end at the first gap."""
        s = 0.0
        for i in range(count):
            self.jump_over(s, 0, s + gap + length, presses if i else 2)
            make(i, s + gap)
            s += gap + length
        self.walls(0, s, posts=False)
        self.jump_over(s, 0, s + 9.5, presses)
        self.advance(s)

    def piece_stones(self, count, opts):
        """Stepping stones that ripple up and down over the sea (JiGuan_FuDong)."""
        names = []

        def make(i, s0):
            c = self.along(s0 + 3.5)
            o = mesh(self.name("WaveStone"), "Cube", "#F5B041", (c[0], self.y - 0.2, c[2]),
                     self.box_scale(7, 5, 0.4), tag="Ground", collider={"type": "BoxCollider"},
                     extra=[{"type": "Body", "isKinematic": True}])
            names.append(o["name"])
            self.objects.append(o)
        self.hop_chain(count, 7, 4.4, make)
        c = self.along(0)
        self.objects.append({"name": self.name("Wave"), "transform": {"position": r2((c[0], self.y - 0.2, c[2]))},
                             "components": [{"type": "JiGuan_FuDong", "amplitude": opts.get("amplitude", 0.2),
                                             "speed": 1.5, "moveObjs_tra": names}]})

    def piece_shaky(self, count, opts):
        """Platforms that shake and drop a moment after they are touched (MobileMechanism)."""
        def make(i, s0):
            c = self.along(s0 + 3.5)
            self.objects.append(mesh(self.name("Shaky"), "Cube", "#CA6F1E", (c[0], self.y - 0.2, c[2]),
                                     self.box_scale(7, 5, 0.4), tag="Ground", collider={"type": "BoxCollider"},
                                     extra=[{"type": "MobileMechanism", "mobileMechanismType": "ShakingMechanism",
                                             "moveDirection": [1, 0, 1], "MoveDistance": 6}]))
        self.hop_chain(count, 7, 4.4, make)

    def piece_spinner(self, length, opts):
        """A low bar turning over the path (JiGuan_XuanZhuan): jumped as a whole."""
        self.block(0, length)
        self.walls(0, length)
        mid = length / 2
        c = self.along(mid, 0, 0.7)
        self.objects.append({"name": self.name("Spinner"), "transform": {"position": r2(c)},
                             "components": [{"type": "JiGuan_XuanZhuan", "dir": [0, opts.get("turn", 2), 0]}],
                             "children": [mesh("Bar", "Cube", "#AF7AC5", (0, 0, 0), (4.6, 0.35, 0.35), tag="Obstacle",
                                               collider={"type": "BoxCollider"}),
                                          mesh("Hub", "Cylinder", "#7D3C98", (0, 0, 0), (0.7, 0.9, 0.7))]})
        self.jump_over(mid - 2.3, 0, length + 0.8)
        self.advance(length)

    def piece_balls(self, length, opts):
        """Balls roll across the path from one side to the other (JiGuan_Qiu): the lane is jumped."""
        self.block(0, length)
        self.walls(0, length)
        mid = length / 2
        lane = self.along(mid, 0, 0.02)
        self.objects.append(mesh(self.name("BallLane"), "Cube", "#D5D8DC", lane, self.box_scale(1.6, WIDTH, 0.04)))
        a = self.along(mid, -WIDTH / 2 + 0.6, 0.6)
        b = self.along(mid, WIDTH / 2 + 2, 0.6)
        end = self.name("BallEnd")
        self.objects.append({"name": end, "transform": {"position": r2(b)}})
        launcher = self.name("BallLauncher")
        self.objects.append({"name": launcher, "transform": {"position": r2(a)},
                             "components": [{"type": "JiGuan_Qiu", "rb_Qiu": launcher + "/Ball", "endPos": end,
                                             "moveSpeed": 4}],
                             "children": [{"name": "Ball", "components": [
                                 {"type": "MeshView", "primitive": "Sphere", "material": {"color": "#E74C3C"}},
                                 {"type": "Body", "mass": 3}, {"type": "SphereCollider", "radius": 0.5}]}]})
        self.jump_over(mid - 0.8, 0, length + 0.8)
        self.advance(length)

    def piece_hammer(self, length, opts):
        """A hammer swinging across the path (Oscillator); the route waits for it to swing away."""
        self.block(0, length)
        self.walls(0, length)
        mid = length / 2
        freq = opts.get("frequency", 0.4)
        top = self.along(mid, 0, 5)
        for side in (-1, 1):
            g = self.along(mid, side * (WIDTH / 2 - 0.3), 2.5)
            self.objects.append(mesh("Gallows", "Cube", "#7F8C8D", g, (0.3, 5, 0.3)))
        self.objects.append(mesh("GallowsTop", "Cube", "#7F8C8D", top, self.box_scale(0.3, WIDTH, 0.3)))
        self.objects.append({"name": self.name("Hammer"), "transform": {"position": r2(top)},
                             "components": [{"type": "Oscillator", "rotationAxis": list(HEADINGS_AXIS[self.heading]),
                                             "angleRange": 60, "frequency": freq}],
                             "children": [mesh("Rope", "Cube", "#F2F2F2", (0, -1.6, 0), (0.1, 3.2, 0.1)),
                                          mesh("Head", "Cube", "#E67E22", (0, -3.8, 0), (1.6, 1.2, 1.2),
                                               tag="Obstacle", collider={"type": "BoxCollider"})]})
        # Wait before the swing zone until the hammer is far out, then walk through it.
        self.route_to(mid - 2.5)
        f = self.route.frame
        arrive = lambda frame: frame + int(2.5 * FPS / SPEED)  # noqa: E731
        while True:
            t = arrive(f) / FPS
            if abs(math.sin(2 * math.pi * freq * t)) > 0.9 and math.cos(2 * math.pi * freq * t) * math.sin(2 * math.pi * freq * t) > 0:
                break
            f += 1
        self.route.wait((f - self.route.frame) / FPS)
        self.advance(length)

    def piece_lift(self, rise, length, opts):
        """A lift up to a higher path (MobileMechanism MoveUpAndDown): walked onto at the bottom, left at the top."""
        speed = opts.get("speed", 1.5)
        self.block(0, 2)
        self.walls(0, 2)
        c = self.along(2 + 3)
        self.objects.append(mesh(self.name("Lift"), "Cube", "#58D68D", (c[0], self.y - 0.2, c[2]),
                                 self.box_scale(6, 6, 0.4), tag="Ground", collider={"type": "BoxCollider"},
                                 extra=[{"type": "MobileMechanism", "mobileMechanismType": "MoveUpAndDown",
                                         "moveDirection": [0, 1, 0], "moveSpeed": speed, "MoveDistance": rise}]))
        shaft = self.along(5, WIDTH / 2 + 0.2, rise / 2)
        self.objects.append(mesh("Shaft", "Cube", "#BDC3C7", shaft, self.box_scale(6, 0.3, rise + 1)))
        self.walls(2, 6, posts=False)
        period = 2 * rise / speed
        # Walk on while it comes down the last bit: its top is at or just under the path's then.
        self.route_to(1.0)
        f = self.route.frame
        while not (period - 0.25 < ((f + int(1.2 * FPS / SPEED)) / FPS) % period < period - 0.05):
            f += 1
        self.route.wait((f - self.route.frame) / FPS)
        self.route_to(4.0)
        self.route.wait(0)
        # Ride to the top and jump off onto the upper path.
        g = self.route.frame
        while not (period / 2 - 0.12 < (g / FPS) % period < period / 2 - 0.02):
            g += 1
        self.route.wait((g - self.route.frame) / FPS)
        self.route.pos[1] = self.y + rise
        self.y += rise
        self.route.jump(self.heading, 0)
        if 4.0 + SPEED * air_time(0) > 8 + length - 0.8:
            raise SystemExit(f"RunningScene{self.n}: the path after the lift is too short")
        self.block(8, length)
        self.walls(8, length)
        self.advance(8 + length)

    def piece_shuttle(self, gap, opts):
        """A platform shuttling across a wide gap (JiGuan_PingYi): jumped onto, ridden, jumped off."""
        plat = 4.0
        near, far = plat / 2 + 0.5, gap - plat / 2 - 0.5
        a = self.along(near, 0, -0.2)
        b = self.along(far, 0, -0.2)
        cube = opts.get("cube", False)
        speed = opts.get("speed", 4.0) if cube else 5.0
        if cube:  # the cube's centre sits 0.8 under where a thin shuttle's would
            a = (a[0], a[1] - 0.8, a[2])
            b = (b[0], b[1] - 0.8, b[2])
        end = self.name("ShuttleEnd")
        self.objects.append({"name": end, "transform": {"position": r2(b)}})
        if cube:
            start = self.name("CubeStart")
            self.objects.append({"name": start, "transform": {"position": r2(a)}})
            mover = [{"type": "CubeMove", "targets": [end, start], "moveSpeed": speed}, {"type": "ZhaunPan_SetPlayer"}]
            self.objects.append(mesh(self.name("MovingCube"), "Cube", "#F4D03F", a,
                                     self.box_scale(plat, 5, 2.0), tag="Ground", collider={"type": "BoxCollider"},
                                     extra=mover))
        else:
            self.objects.append(mesh(self.name("Shuttle"), "Cube", "#5DADE2", a, self.box_scale(plat, 6, 0.4),
                                     tag="Ground", collider={"type": "BoxCollider"},
                                     extra=[{"type": "JiGuan_PingYi", "pos2": end}, {"type": "ZhaunPan_SetPlayer"}]))
        self.walls(0, gap, posts=False)
        span = far - near
        track = shuttle_track(span, 40000, speed, cube)
        pos = lambda frame: near + track[min(max(frame, 0), len(track) - 1)]  # noqa: E731
        air = int(math.ceil(air_time(0) * FPS)) + 1
        self.route_to(-JUMP_LEAD)
        land = -JUMP_LEAD + SPEED * air_time(0)
        f = self.route.frame
        while (abs(pos(f + air) - land) > 0.6 or pos(f + air + 1) < pos(f + air)) and f < self.route.frame + 2000:
            f += 1
        self.route.wait((f - self.route.frame) / FPS)
        self.route.jump(self.heading, 0)
        offset = land - pos(f + air)
        # Stand on it until it reaches the far side, then jump off.
        g = self.route.frame
        while pos(g) < far - 0.15 and g < self.route.frame + 2000:
            g += 1
        self.route.wait((g - self.route.frame) / FPS)
        dx, dz = HEADINGS[self.heading]
        s = far + offset
        self.route.pos = list(self.along(s))
        self.route.pos[1] = self.y
        self.route.jump(self.heading, 0)
        landing = s + SPEED * air_time(0)
        if landing < gap + 0.8:
            raise SystemExit(f"RunningScene{self.n}: the shuttle's jump off lands in the gap")
        self.advance(gap)

    def piece_hidden(self, rise, length, opts):
        """A pad that reveals hidden steps when touched (MobileMechanism HiddenMechanism); the steps lead up."""
        self.block(0, 6, top_color="#A569BD")
        self.walls(0, 6)
        c = self.along(3, 0, 0.05)
        blocks = []
        steps = int(math.ceil(rise / 1.5))
        h = rise / steps
        names = []
        for i in range(steps):
            p = self.along(6 + 8 * i + 4, 0, h * (i + 1) - 0.2)
            o = mesh(self.name("HiddenStep"), "Cube", "#D2B4DE", p, self.box_scale(8, 6, 0.4), tag="Ground",
                     collider={"type": "BoxCollider"})
            blocks.append(o)
            names.append(o["name"])
        self.objects.append(mesh(self.name("HiddenPad"), "Cube", "#8E44AD", c, self.box_scale(4, 6, 0.1), tag="Ground",
                                 collider={"type": "BoxCollider"},
                                 extra=[{"type": "MobileMechanism", "mobileMechanismType": "HiddenMechanism",
                                         "HiddenBlock": names}]))
        self.objects += blocks
        self.walls(6, 8 * steps, posts=False)
        self.route_to(3)
        self.route.wait(opts.get("reveal", 1.5))
        # Stand-still jumps fly forward too: one hop per step.
        for i in range(steps):
            self.route_to(6 + 8 * i - JUMP_LEAD)
            self.route.jump(self.heading, h)
        top = self.y + rise
        self.y = top
        s0 = 6 + 8 * steps
        self.block(s0, length)
        self.walls(s0, length)
        self.advance(s0 + length)

    def piece_movers(self, length, opts):
        """Blocks travelling across the path along straight paths (PathMovementSystem); the lane is jumped."""
        self.block(0, length)
        self.walls(0, length)
        mid = length / 2
        lane = self.along(mid, 0, 0.02)
        self.objects.append(mesh(self.name("MoverLane"), "Cube", "#D6EAF8", lane, self.box_scale(1.6, WIDTH, 0.04)))
        a = self.along(mid, -WIDTH / 2 - 1, 0.6)
        dx, dz = HEADINGS[self.heading]
        rx, rz = dz, -dx
        span = WIDTH + 2
        for k, delay in enumerate((0, 0.5)):
            self.objects.append(mesh(self.name("Mover"), "Cube", "#1F618D", a, (1, 1, 1), tag="Obstacle",
                                     collider={"type": "BoxCollider"},
                                     extra=[{"type": "PathMovementSystem", "pathType": "Linear",
                                             "linearEndPoint": r2((rx * span, 0, rz * span)),
                                             "movementSpeed": 3 + k, "waitTimeAtEnd": delay + 0.2,
                                             "hideDuringWait": True}]))
        self.jump_over(mid - 0.8, 0, length + 0.8)
        self.advance(length)

    def piece_race(self, length, opts):
        """A race: computer-driven runners on their own lane beside the path, from its start to its end."""
        self.piece_run(length, opts)
        self.advance(-length)
        side = opts.get("side", 1)
        off = side * (WIDTH + 2)
        c = self.along(length / 2, off)
        self.objects.append(mesh(self.name("RaceLane"), "Cube", "#E59866", (c[0], self.y - 0.5, c[2]),
                                 self.box_scale(length, 6, 1), tag="Ground", collider={"type": "BoxCollider"}))
        for k in range(1, int(length // 14)):
            h = self.along(14 * k, off, 0.3)
            self.objects.append(mesh(self.name("Hurdle"), "Cube", "#FDFEFE", h, self.box_scale(0.4, 5.6, 0.6),
                                     collider={"type": "BoxCollider"}))
        for w in (-1, 1):
            wc = self.along(length / 2, off + w * 3.4)
            self.objects.append({"name": self.name("RaceWall"), "transform": {"position": r2((wc[0], self.y + 3, wc[2])),
                                                                           "scale": r2(self.box_scale(length, 0.5, 8))},
                                 "components": [{"type": "BoxCollider"}]})
        start = self.along(1.5, off, PLAYER_LIFT)
        end = self.along(length - 1.5, off, PLAYER_LIFT)
        self.objects.append({"name": "AiStartPos", "transform": {"position": r2(start)}})
        self.objects.append({"name": "AiEndPos", "transform": {"position": r2(end)}})
        self.objects.append({"name": "Racers", "components": [
            {"type": "AICharacterManager", "aiTemplate": "Prefabs/Runner/Racer", "aiMode": "GoToEnd",
             "initialAICount": opts.get("racers", 3), "loopPath": True, "aiMoveSpeed": opts.get("racerSpeed", 4.5)}]})
        self.advance(length)

    def piece_field(self, length, opts):
        """A wide stretch with a coin field over it (Coins19Level), or a coin line without one."""
        if not registered("Coins19Level"):
            return self.piece_coins(length, opts)
        self.piece_run(length, opts)
        a = self.along(-length + 1, -WIDTH / 2 + 1, 0.9)
        b = self.along(-1, WIDTH / 2 - 1, 1.2)
        p1, p2 = self.name("CoinFieldFrom"), self.name("CoinFieldTo")
        self.objects.append({"name": p1, "transform": {"position": r2(a)}})
        self.objects.append({"name": p2, "transform": {"position": r2(b)}})
        self.objects.append({"name": self.name("CoinField"), "components": [
            {"type": "Coins19Level", "pos1": p1, "pos2": p2, "coinPre": "Prefabs/Runner/HubCoin"}]})

    def piece_cubes(self, gap, opts):
        """A gap crossed on a cube moving between waypoints (CubeMove), or on a shuttle without one."""
        if not registered("CubeMove"):
            return self.piece_shuttle(gap, opts)
        return self.piece_shuttle(gap, dict(opts, cube=True))

    def finish(self):
        """The finish platform with the exit portal, a flag and the end wall."""
        length = 16
        self.block(0, length, top_color=self.color("finish", "#F7DC6F"))
        self.walls(0, length)
        self.end_wall(length)
        portal = self.along(length - 4, 0, PLAYER_LIFT)  # the templates stand where a player stands
        self.portal = portal
        # The last level has no next one: its portal's level is not in the game, so it leads home.
        next_level = self.n + 1
        facing = {"N": 0, "E": 90, "W": -90}[self.heading]  # the arch's front faces the way in
        if template_exists("Runner/Flow/ExitPortal"):
            self.objects.append({"template": "Runner/Flow/ExitPortal", "name": "ExitPortal",
                                 "transform": {"position": r2(portal), "rotation": [0, facing, 0]},
                                 "components": [{"type": "CS", "sceneIndex": next_level}]})
        else:
            self.objects.append({"name": "ExitPortal", "comment": f"leads to level {next_level}",
                                 "transform": {"position": r2(portal), "rotation": [0, facing, 0]},
                                 "children": [
                                     mesh("Ring", "Cylinder", "#8E44AD", (0, 1.8, 0), (2.6, 0.12, 2.6), rot=(90, 0, 0)),
                                     mesh("Base", "Cylinder", "#5B2C6F", (0, 0.05, 0), (2.8, 0.1, 2.8))]})
        flag = self.along(length - 8, WIDTH / 2 - 1, 0)
        self.objects.append(mesh("FlagPole", "Cube", "#FFFFFF", (flag[0], self.y + 2, flag[2]), (0.15, 4, 0.15)))
        self.objects.append(mesh("Flag", "Cube", "#E74C3C", (flag[0], self.y + 3.6, flag[2]), (1.2, 0.8, 0.05)))
        self.route_to(length - 4)
        self.route.wait(0.5)
        self.advance(length)


def build(level, kit):
    course = Course(level)
    # The start: a platform behind the first piece, with a wall at its back.
    course.block(-6, 10)
    course.walls(-6, 10)
    course.end_wall(-7)
    course.advance(4)
    course.route.pos = [0.0, 0.0, -2.0]
    for index, piece in enumerate(level["course"]):
        course.piece = index
        kind, args = piece[0], list(piece[1:])
        opts = args.pop() if args and isinstance(args[-1], dict) else {}
        if opts.get("wait"):
            course.route.wait(opts["wait"])
        if opts.get("tip"):
            course.tips.append((course.along(0), course.heading, opts["tip"], kind in JUMPED))
        course.route.note(f"{kind} {args}")
        getattr(course, "piece_" + kind)(*args, opts)
    course.finish()
    return course


def scene_for(level, course, kit):
    n = level["n"]
    objs = []
    for name in ("LevelBridge", "Main Camera", "Sun"):
        objs.append(json.loads(json.dumps(kit[name])))
    for c in objs[1]["components"]:
        if c["type"] == "MoveCamera":
            c["y"] = 28  # looks down on the course ahead
        if c["type"] == "Camera":
            c["farClipPlane"] = 220
    flight = json.loads(json.dumps(kit["OpeningFlight"]))
    p = course.portal
    flight["transform"]["position"] = r2((p[0] + 6, p[1] + 20, p[2] + 8))
    flight["comment"] = "Flies from high above the exit portal to the follow camera, then hands over."
    objs.append(flight)
    low = min(o["transform"]["position"][1] for o in course.objects if "transform" in o) - 4
    objs.append({"name": "Axis", "comment": "Fall damage counts from this height.",
                 "transform": {"position": [0, round(min(0.0, course.y) - 3, 3), 0]}})
    objs.append(mesh("Sea", "Cube", level.get("palette", {}).get("sea", "#3C9AD8"), (0, SEA - 0.5, 150),
                     (600, 1, 600), collider={"type": "BoxCollider"}, extra=[{"type": "RunnerDeath"}]))
    del low
    objs += course.objects
    objs += decor(course, level)
    for i, p in enumerate(course.save_points):
        if template_exists("Runner/Flow/SavePoint"):
            objs.append({"template": "Runner/Flow/SavePoint", "name": f"SavePoint{i + 1}",
                         "transform": {"position": r2((p[0], p[1] + PLAYER_LIFT, p[2]))}})
        else:
            objs.append(mesh(f"SavePoint{i + 1}", "Cylinder", "#48C9B0", (p[0], p[1] + 0.03, p[2]), (2.4, 0.03, 2.4)))
    player = json.loads(json.dumps(kit["Player"]))
    objs.append(player)
    for name in ("GameCanvas", "复活弹框"):
        objs.append(json.loads(json.dumps(kit[name])))
    objs += flow_and_tips(level, course, kit)
    set_title(objs, f"第{n}关")
    return {"comment": f"Runner level {n}, written by tools/scenes/runner_levels.py from "
                       f"tools/scenes/runner_levels.json: {level['idea']}. Edit the data, not this file.",
            "objects": objs}


def flow_and_tips(level, course, kit):
    """The level's panels and countdown, the goal banner, the one-time tips, the picture tutorial and the
    place tips, from their templates (left out while a template does not exist)."""
    objs = []
    if template_exists("Runner/Flow/LevelUi"):
        # The countdown: the level's own timer, or (for random mode, which times every level) half as
        # long again as the route takes at walking speed.
        seconds = (course.route.frame - START_FRAME) / FPS
        relaxed = int(math.ceil(seconds * 1.5 / 10) * 10)
        timer = {"type": "EndTime", "maxTime": level.get("timer", relaxed), "isNeedTimer": bool(level.get("timer"))}
        ui = {"template": "Runner/Flow/LevelUi", "components": [timer]}
        objs.append(ui)
    if template_exists("Runner/Tips/GoalBanner"):
        objs.append({"template": "Runner/Tips/GoalBanner",
                     "components": [{"type": "TestAnim", "hintText": level.get("goal", "目标：到达终点"),
                                     "hintFont": "Fonts/WenQuanYiMicroHei"}]})
    if template_exists("Runner/Tips/FirstLevelTips"):
        objs.append({"template": "Runner/Tips/FirstLevelTips"})
    if template_exists("Runner/Tips/Tutorial"):
        objs.append({"template": "Runner/Tips/Tutorial"})
    else:
        objs.append(json.loads(json.dumps(kit["xsjc"])))
    if template_exists("Runner/Tips/PlaceTip"):
        for i, (p, heading, text, jumped) in enumerate(course.tips):
            dx, _ = HEADINGS[heading]
            size = [1.2, 4, WIDTH] if dx else [WIDTH, 4, 1.2]
            objs.append({"template": "Runner/Tips/PlaceTip", "name": f"PlaceTip{i + 1}",
                         "transform": {"position": r2(p)},
                         "components": [{"type": "BoxCollider", "size": size},
                                        {"type": "NewPlayer3D", "tipName": f"RunnerLevelTip{level['n']}_{i + 1}"}],
                         "children": [{"name": "Tip", "components": [dict(
                             {"type": "NewPlayerTipUI", "tip": text, "place": "Left"},
                             **({"tipPlace": "GameCanvas/New_JumpBtn"} if jumped else {}))]}]})
    return objs


def decor(course, level):
    """Islands with trees beside the course, a windmill or two, and clouds drifting along paths overhead."""
    objs = []
    pts = course.trail
    crowns = level.get("palette", {}).get("trees", ["#3FA34D", "#58B947", "#2E8B57"])

    def clear(x, z, r):
        return all((x - p[0]) ** 2 + (z - p[2]) ** 2 > r * r for p in pts)
    for i in range(0, len(pts), 6):
        x, y, z, h = pts[i]
        side = 1 if (i // 6) % 2 else -1
        dx, dz = HEADINGS[h]
        ox, oz = dz * side * 15, -dx * side * 15
        ix, iz = x + ox, z + oz
        if not clear(ix, iz, 11):
            continue
        objs.append(mesh("Island", "Cylinder", "#D9C08A", (ix, SEA - 0.2, iz), (9, 1.2, 9)))
        objs.append(mesh("IslandGrass", "Cylinder", "#74C95E", (ix, SEA + 0.45, iz), (8.2, 0.15, 8.2)))
        for k, (tx, tz) in enumerate(((-1.5, -1), (1.8, 1.2))):
            size = 1.0 + 0.25 * ((i + k) % 3)
            crown = crowns[(i + k) % len(crowns)]
            objs.append({"name": "Tree", "transform": {"position": r2((ix + tx, SEA + 0.5, iz + tz)),
                                                       "scale": [size, size, size]},
                         "children": [mesh("Trunk", "Cylinder", "#8A5A2E", (0, 1.2, 0), (0.5, 1.2, 0.5)),
                                      mesh("Crown", "Sphere", crown, (0, 3.3, 0), (2.6, 2.4, 2.6)),
                                      mesh("CrownTop", "Sphere", crown, (0.3, 4.4, 0.2), (1.6, 1.5, 1.6))]})
        if (i // 6) % 5 == 2:
            objs.append({"name": "Windmill", "transform": {"position": r2((ix - 2, SEA + 0.5, iz + 2.5))},
                         "children": [mesh("Tower", "Cylinder", "#F2E6D0", (0, 3, 0), (1.2, 3, 1.2)),
                                      {"name": "Rotor", "transform": {"position": [0, 6, -0.8]},
                                       "components": [{"type": "JiGuan_XuanZhuan", "dir": [0, 0, 1]}],
                                       "children": [mesh("Blade", "Cube", "#C0392B", (0, 0, 0), (0.5, 6, 0.1)),
                                                    mesh("Blade", "Cube", "#C0392B", (0, 0, 0), (6, 0.5, 0.1)),
                                                    mesh("Hub", "Sphere", "#7B241C", (0, 0, -0.1), (0.8, 0.8, 0.3))]}]})
    xs = [p[0] for p in pts]
    zs = [p[2] for p in pts]
    for k in range(4):
        cz = min(zs) + (max(zs) - min(zs) + 40) * k / 4 - 10
        cx = (min(xs) - 20) if k % 2 == 0 else (max(xs) + 20)
        objs.append({"name": f"Cloud{k + 1}", "transform": {"position": r2((cx, 16 + 2 * k, cz))},
                     "components": [{"type": "PathMovementSystem", "pathType": "Linear",
                                     "linearEndPoint": [0, 0, 60], "movementSpeed": 1.2 + 0.2 * k,
                                     "waitTimeAtEnd": 0, "hideDuringWait": False}],
                     "children": [mesh("Puff", "Sphere", "#FFFFFF", (0, 0, 0), (3, 1.6, 2)),
                                  mesh("Puff", "Sphere", "#FFFFFF", (1.8, -0.3, 0.2), (2.2, 1.2, 1.6)),
                                  mesh("Puff", "Sphere", "#FFFFFF", (-1.8, -0.3, -0.1), (2.2, 1.3, 1.7))]})
    return objs


def set_title(objs, title):
    def visit(o):
        for c in o.get("components", []):
            if c.get("type") == "TextLabel" and c.get("text") == "第1关":
                c["text"] = title
        for ch in o.get("children", []):
            visit(ch)
    for o in objs:
        visit(o)


def main(argv):
    with open(DATA, encoding="utf-8") as f:
        data = json.load(f)
    with open(KIT, encoding="utf-8") as f:
        kit = json.load(f)["objects"]
    wanted = {int(a) for a in argv} or None
    os.makedirs(ROUTES, exist_ok=True)
    for level in data["levels"]:
        n = level["n"]
        if wanted and n not in wanted:
            continue
        course = build(level, kit)
        scene = scene_for(level, course, kit)
        with open(os.path.join(SCENES, f"RunningScene{n}.json"), "w", encoding="utf-8") as f:
            json.dump(scene, f, ensure_ascii=False, indent=1)
            f.write("\n")
        seconds = (course.route.frame - START_FRAME) / FPS
        header = [f"# RunningScene{n} ({level['idea']}): the route from the start to the exit portal, written by",
                  "# tools/scenes/runner_levels.py. Frames at 60 per second; keys steer relative to the camera.",
                  f"# Walking time {seconds:.1f} s, {course.route.jumps} jumps."]
        with open(os.path.join(ROUTES, f"RunningScene{n}.txt"), "w", encoding="utf-8") as f:
            f.write(course.route.text(header))
        print(f"RunningScene{n}: route {seconds:.1f} s, {course.route.jumps} jumps, exit at "
              f"({course.portal[0]:.1f}, {course.portal[2]:.1f})")


if __name__ == "__main__":
    main(sys.argv[1:])
