#!/usr/bin/env python3
"""Writes the runner's endless track "EndlessTrack" (assets/scenes/EndlessTrack.json) from the layout below.

    python3 tools/scenes/endless_scene.py         # rewrites the scene file

The track is a causeway over the sea running towards negative z. It is a loop of SEGMENTS, each LENGTH
units long, laid one after the other from z = START_EDGE; the player starts at z = 180 (the distance
counter reads 0 there), 6 units inside the first one. The player's MapSwaper moves the segment left
behind on ahead of the last one, so the seven of them are all there is, whatever the distance run.
Each segment's object sits at its near edge; everything in it is laid from local z 0 to -LENGTH.
The road's top is at y = 0; falling off it (below y = -5) ends the run, as does losing all five blood.
"""
import json
import os

from home_scene import above_hud, button, centre, coin_canvas, controls, image, label, rect

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "scenes", "EndlessTrack.json")
LENGTH = 30
START_Z = 180
START_EDGE = START_Z + 6
HALF_WIDTH = 4
SEGMENTS = 7
WALL = {"name": "Wall", "dynamicFriction": 0, "staticFriction": 0, "frictionCombine": "Minimum"}


def obj(name, pos, scale=(1, 1, 1), rot=(0, 0, 0), components=None, children=None, tag=None):
    o = {"name": name, "transform": {"position": list(pos), "rotation": list(rot), "scale": list(scale)}}
    if tag:
        o["tag"] = tag
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def view(primitive, color, texture=None):
    material = {"color": color}
    if texture:
        material["texture"] = texture
    return {"type": "MeshView", "primitive": primitive, "material": material}


def road(name, z_from, z_to, half_width=HALF_WIDTH):
    """A stretch of road between local z_from and z_to (z_to < z_from): a stone base and a paved top."""
    length, mid = z_from - z_to, (z_from + z_to) / 2
    return [obj(name, (0, -1.15, mid), (2 * half_width, 1.7, length),
                components=[view("Cube", "#C9B48A"), {"type": "BoxCollider", "material": WALL}]),
            obj(name + "Top", (0, -0.15, mid), (2 * half_width - 0.1, 0.3, length - 0.02), tag="Ground",
                components=[view("Cube", "#FFFFFF", "Images/Runner/TrackLane"), {"type": "BoxCollider"}])]


def kerbs(z_from, z_to, half_width=HALF_WIDTH):
    """Low painted rails on both sides with invisible walls above them that keep the runner on the road."""
    length, mid = z_from - z_to, (z_from + z_to) / 2
    out = []
    for side, x in (("L", -half_width - 0.2), ("R", half_width + 0.2)):
        out.append(obj("Rail" + side, (x, 0.25, mid), (0.4, 0.5, length), components=[view("Cube", "#F4F1FA")]))
        out.append(obj("AirWall" + side, (x, 10, mid), (0.4, 20, length),
                       components=[{"type": "BoxCollider", "material": WALL}]))
    return out


def star(x, y, z):
    """A spinning five-pointed star around a bright core, with a trigger to collect it. Each point is a cube
    turned 45 degrees inside a frame stretched along the point, which draws it as a slim rhombus."""
    points = [obj("Point", (0, 0, 0), rot=(0, 0, a * 72),
                  children=[obj("Tip", (0, 0.3, 0), (0.3, 0.62, 0.12),
                                children=[obj("Rhombus", (0, 0, 0), rot=(0, 0, 45),
                                              components=[view("Cube", "#FFC21F")])])])
              for a in range(5)]
    return obj("Star", (x, y, z), components=[{"type": "SphereCollider", "isTrigger": True, "radius": 0.7},
                                              {"type": "Star"}],
               children=[obj("Core", (0, 0, 0), (0.36, 0.36, 0.16), components=[view("Sphere", "#FFE97A")]),
                         *points])


def star_line(x, z_from, z_to, count, y=0.9):
    step = (z_to - z_from) / max(count - 1, 1)
    return [star(x, y, z_from + i * step) for i in range(count)]


def star_arc(x, z_mid, span, count=5, top=3.2):
    """Stars along a jump's arc over an obstacle or a gap centred on z_mid."""
    out = []
    for i in range(count):
        t = i / (count - 1)
        out.append(star(x, 0.9 + (top - 0.9) * 4 * t * (1 - t), z_mid + span / 2 - t * span))
    return out


def obstacle(name, pos, scale, damage=1, color="#FFFFFF", texture="Images/Runner/HazardStripes", primitive="Cube"):
    return obj(name, pos, scale, components=[view(primitive, color, texture),
                                             {"type": "BoxCollider", "material": WALL},
                                             {"type": "SceneEvent", "damage": damage}])


def hurdle(z, height=0.8):
    return [obstacle("Hurdle", (0, height / 2, z), (2 * HALF_WIDTH - 0.2, height, 0.5)),
            obj("HurdleFootL", (-HALF_WIDTH + 0.4, 0.05, z), (0.6, 0.1, 1.0), components=[view("Cube", "#2B2B36")]),
            obj("HurdleFootR", (HALF_WIDTH - 0.4, 0.05, z), (0.6, 0.1, 1.0), components=[view("Cube", "#2B2B36")])]


def crate(x, z, w=2.6, h=1.6):
    return [obstacle("Crate", (x, h / 2, z), (w, h, 1.6), texture=None, color="#B9763C"),
            obj("CrateBand", (x, h / 2, z), (w + 0.02, 0.25, 1.62), components=[view("Cube", "#7A4A22")])]


def spike_ball(x, z):
    return [obstacle("SpikeBall", (x, 0.8, z), (1.4, 1.4, 1.4), damage=2, color="#D8203A", texture=None,
                     primitive="Sphere"),
            obj("SpikeRing", (x, 0.8, z), (1.8, 0.2, 1.8), components=[view("Cylinder", "#6A0A18")])]


def spinner(z, turn=2.0):
    """A sweeper arm turning about the lane's centre (degrees per frame), low enough to jump; one jump
    clears its whole circle whatever its angle."""
    return [obj("Spinner", (0, 0.45, z), components=[{"type": "JiGuan_XuanZhuan", "dir": [0, turn, 0]}],
                children=[obstacle("Arm", (0, 0, 0), (2 * HALF_WIDTH - 1.4, 0.3, 0.4)),
                          obstacle("Pivot", (0, 0, 0), (0.9, 0.9, 0.9), texture=None, color="#6A57C9",
                                   primitive="Cylinder")]),
            obj("SpinnerPlate", (0, 0.02, z), (2 * HALF_WIDTH - 1, 0.02, 2 * HALF_WIDTH - 1),
                components=[view("Cylinder", "#E0C9F5")])]


def scenery(index):
    """The sea under the segment, pillars under the road, an arch at its near edge and islands with palms."""
    out = [obj("Sea", (0, -7, -LENGTH / 2), (260, 0.2, LENGTH + 0.05), components=[view("Cube", "#3C9AD8")]),
           obj("SeaShine", (0, -6.88, -LENGTH / 2 - 4), (60, 0.02, 2), components=[view("Cube", "#7FC8F2")])]
    for z in (-6, -21):
        for x in (-HALF_WIDTH + 1, HALF_WIDTH - 1):
            out.append(obj("Pillar", (x, -4.5, z), (1.2, 2.5, 1.2), components=[view("Cylinder", "#A8926A")]))
    arch = ["#FF6B8A", "#FFD34D", "#6CD4FF", "#8CE07A", "#B27CFF", "#FF9F43", "#4FD1C5"][index % 7]
    # The arch stands high enough to pass over the follow camera.
    out += [obj("ArchL", (-HALF_WIDTH - 0.7, 4.1, -0.5), (0.6, 8.2, 0.6), components=[view("Cube", arch)]),
            obj("ArchR", (HALF_WIDTH + 0.7, 4.1, -0.5), (0.6, 8.2, 0.6), components=[view("Cube", arch)]),
            obj("ArchTop", (0, 8.4, -0.5), (2 * HALF_WIDTH + 2.2, 0.35, 0.45), components=[view("Cube", arch)]),
            obj("ArchLamp", (0, 7.9, -0.5), (0.5, 0.5, 0.5), components=[view("Sphere", "#FFFBE0")])]
    side = 1 if index % 2 else -1
    for k, (x, z, r) in enumerate([(16 * side, -10, 5), (-24 * side, -22, 7), (38 * side, -4, 9)]):
        out.append(obj("Island", (x, -6.6, z), (r, 0.6, r), components=[view("Cylinder", "#E8D29A")]))
        out.append(obj("IslandGrass", (x, -6.1, z), (r * 0.8, 0.3, r * 0.8), components=[view("Cylinder", "#74C95E")]))
        for j in range(1 + k % 2):
            px, pz = x + (j - 0.5) * r * 0.4, z + (0.5 - j) * r * 0.3
            out.append(obj("Palm", (px, -6, pz), (1, 1, 1), children=[
                obj("Trunk", (0, 1.8, 0), (0.35, 1.8, 0.35), (0, 0, 6), components=[view("Cylinder", "#9A6A3A")]),
                obj("Leaves", (0.2, 3.7, 0), (2.8, 0.5, 2.8), components=[view("Sphere", "#2F8F45")]),
                obj("LeavesTop", (0.2, 4.0, 0), (1.6, 0.5, 1.6), components=[view("Sphere", "#56B84A")])]))
    return out


def segment(index):
    """Segment `index` of the loop: its own mix of obstacles and stars between local z 0 and -LENGTH."""
    kind = index % SEGMENTS
    parts = scenery(index) + kerbs(0, -LENGTH)
    if kind == 0:  # the start: open road and a line of stars
        parts += road("Road", 0, -LENGTH) + star_line(0, -10, -26, 5)
    elif kind == 1:  # two hurdles to jump
        parts += road("Road", 0, -LENGTH) + hurdle(-10) + hurdle(-22)
        parts += star_arc(0, -10, 7) + star_arc(0, -22, 7)
    elif kind == 2:  # a gap in the road
        parts += road("Road", 0, -12) + road("RoadFar", -16, -LENGTH) + star_arc(0, -14, 8, top=3.6)
        parts += star_line(0, -20, -27, 3)
    elif kind == 3:  # crates to steer round: left, right, then the middle
        parts += road("Road", 0, -LENGTH) + crate(-2.2, -7) + crate(2.2, -15) + crate(0, -24, w=3.4)
        parts += star_line(2.2, -4, -10, 3) + star_line(-2.2, -12, -18, 3) + star_line(-2.9, -22, -26, 2)
    elif kind == 4:  # spiked balls and a low wall with a door in the middle
        parts += road("Road", 0, -LENGTH) + spike_ball(-2, -6) + spike_ball(2, -12)
        parts += [obstacle("WallL", (-2.7, 1.2, -21), (2.6, 2.4, 0.6)),
                  obstacle("WallR", (2.7, 1.2, -21), (2.6, 2.4, 0.6))]
        parts += star_line(0, -3, -9, 3) + star_line(0, -18, -24, 4)
    elif kind == 5:  # a narrow bridge with a hurdle on it
        parts += road("Road", 0, -8) + road("Bridge", -8, -22, half_width=1.6) + road("RoadFar", -22, -LENGTH)
        parts += hurdle(-15, 0.6) + star_line(0, -9, -13, 3) + star_arc(0, -15, 5, 3, 2.6) + star_line(0, -18, -21, 2)
    else:  # two turning sweeper arms, one way round and the other
        parts += road("Road", 0, -LENGTH) + spinner(-9) + spinner(-22, -2.5)
        parts += star_arc(0, -9, 8, top=3.6) + star_arc(0, -22, 8, top=3.6)
    return obj(f"Map{index}", (0, 0, START_EDGE - index * LENGTH),
               components=[{"type": "MapItem", "mapsize": LENGTH}], children=parts)


def world():
    objs = [
        {"name": "LevelBridge", "components": [{"type": "LevelBridge"}]},
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 3.1, START_Z + 5.3],
                                                                   "rotation": [18, 180, 0]},
         "components": [{"type": "Camera", "orthographic": False, "fieldOfView": 60, "nearClipPlane": 0.1,
                         "farClipPlane": 170, "backgroundColor": "#8FD0F7"},
                        {"type": "MoveCamera", "x": 90, "y": 16, "player": "Player"}]},
        {"name": "Sun", "transform": {"rotation": [50, 150, 0]},
         "components": [{"type": "DirectionalLight", "intensity": 1, "ambient": "#6A7086"}]},
        {"name": "Axis", "transform": {"position": [0, 0, 0]}},
        # Behind the start: a pad and a gate that say where the run begins (left behind for good).
        obj("StartPad", (0, -1.15, START_EDGE + 4), (2 * HALF_WIDTH, 1.7, 8),
            components=[view("Cube", "#C9B48A"), {"type": "BoxCollider", "material": WALL}]),
        obj("StartPadTop", (0, -0.15, START_EDGE + 4), (2 * HALF_WIDTH - 0.1, 0.3, 8), tag="Ground",
            components=[view("Cube", "#E8413C"), {"type": "BoxCollider"}]),
    ]
    objs += [segment(i) for i in range(SEGMENTS)]
    objs.append({"name": "Player", "tag": "Player", "transform": {"position": [0, 0.55, START_Z], "rotation": [0, 180, 0]},
                 "components": [{"type": "Body", "mass": 1, "freezeRotation": {"x": True, "y": True, "z": True}},
                                {"type": "CapsuleCollider", "center": [0, 0.15, 0], "radius": 0.32, "height": 1.3},
                                {"type": "MonkeyMove", "speed": 6, "cam": "Main Camera", "axis": "Axis",
                                 "datDictionaries": ["Items/Stamina", "Items/Fly", "Items/TimeFreeze"],
                                 "wingTemplates": [f"Runner/Wings/Wing{i}" for i in range(3)],
                                 "landEffect": "Prefabs/Runner/LandDust"},
                                {"type": "MapSwaper", "maps": [f"Map{i}" for i in range(SEGMENTS)],
                                 "s": "GameCanvas/Blood", "die": "GameCanvas/Die", "t": "GameCanvas/Die/Panel/Reason",
                                 "dis": "GameCanvas/Distance/Value", "summary": "GameCanvas/Die/Panel/Summary"}],
                 "children": [{"template": "Runner/Outfits/Outfit0", "name": "Runner"}]})
    return objs


def blood_bar():
    return {"name": "Blood", "rect": rect((0, 1), (0, 1), (330, -70), (440, 44)),
            "components": [{"type": "Image", "sprite": "Images/Runner/BarFrame", "raycastTarget": False},
                           {"type": "Slider", "minValue": 0, "maxValue": 5, "wholeNumbers": True, "value": 5,
                            "interactable": False, "fillRect": "GameCanvas/Blood/Fill Area/Fill"}],
            "children": [{"name": "Fill Area", "rect": rect((0, 0), (1, 1), (0, 0), (-16, -16)),
                          "children": [image("Fill", "Images/Runner/BarHealth", rect((0, 0), (0, 1)))]},
                         image("Heart", "Images/Runner/Heart", rect((0, 0.5), (0, 0.5), (-30, 0), (84, 84))),
                         label("Label", "体力", 30, rect((0.5, 0.5), (0.5, 0.5), (0, 0), (200, 44)))]}


def die_panel():
    return above_hud({"name": "Die", "active": False, "rect": rect((0, 0), (1, 1)),
            "components": [{"type": "Image", "color": "#10183090", "raycastTarget": True}],
            "children": [image("Panel", "Images/UI/Panel", centre((0, 0), (900, 760)), sliced=True, children=[
                label("Title", "游戏结束", 72, centre((0, 260), (700, 100)), "#FFE066"),
                label("Reason", "", 56, centre((0, 140), (700, 90))),
                label("Summary", "", 44, centre((0, 30), (800, 80)), "#FFF6C8"),
                button("Retry", "Images/UI/Button_Green", centre((-200, -180), (340, 120)), target="Player",
                       message="Retry", text="再来一次", text_size=48),
                button("Back", "Images/UI/Button_Orange", centre((200, -180), (340, 120)), target="Player",
                       message="BackToHub", text="返回小镇", text_size=48)])]})


def game_canvas():
    return {"name": "GameCanvas", "rect": {},
            "components": [{"type": "Canvas"},
                           {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                            "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5},
                           {"type": "GameCanvas", "joystick": "GameCanvas/Joystick"}],
            "children": [
                *controls(),
                blood_bar(),
                {"name": "Distance", "rect": rect((1, 1), (1, 1), (-220, -80), (360, 110)),
                 "components": [{"type": "Image", "sprite": "Images/UI/PanelInset", "raycastTarget": False}],
                 "children": [label("Value", "0", 64, rect((0, 0), (1, 1), (-30, 0), (-80, 0)), "#FFE066"),
                              label("Unit", "米", 40, rect((1, 0.5), (1, 0.5), (-60, 0), (80, 80)))]},
                label("Hint", "躲开障碍，收集星星！", 36, rect((0.5, 0), (0.5, 0), (0, 60), (800, 60)), "#FFF6C8"),
                die_panel()]}


def main():
    scene = {"comment": "The runner's endless track, written by tools/scenes/endless_scene.py: edit the tool, "
                        "not this file.",
             "objects": world() + [coin_canvas(), game_canvas()]}
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump(scene, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
