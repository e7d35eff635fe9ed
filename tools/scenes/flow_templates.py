#!/usr/bin/env python3
"""Writes the runner level flow's object templates and the mode chooser's scene from the layout below.

    python3 tools/scenes/flow_templates.py        # rewrites the files listed in OUT

Templates (placed in every level by the level tool, with overrides):
  Runner/Flow/LevelUi     the level's panel canvas: the countdown (EndTime on the root), the time-over
                          panel, the death panel (Replay), the win panel, the opening loading cover
  Runner/Flow/ExitPortal  the exit portal: CS on the root (override "sceneIndex"), its arch and swirl, the
                          video badge shown while the next level is locked
  Runner/Flow/SavePoint   a save point: SavePoint on the root, a flag that turns green once reached
Scene "ChooseMode": the mode chooser menu (MyChooseLevel), reached from the hub's menu.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from home_scene import centre, rect  # noqa: E402  (the hub's layout helpers)

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "assets")
OUT = {
    "LevelUi": os.path.join(ROOT, "resources", "Runner", "Flow", "LevelUi.json"),
    "ExitPortal": os.path.join(ROOT, "resources", "Runner", "Flow", "ExitPortal.json"),
    "SavePoint": os.path.join(ROOT, "resources", "Runner", "Flow", "SavePoint.json"),
    "ChooseMode": os.path.join(ROOT, "scenes", "ChooseMode.json"),
    "FlowDemo": os.path.join(ROOT, "scenes", "FlowDemo.json"),
}
INK = "#1B2A44"


FULL = rect((0, 0), (1, 1))
# A 16:9 picture that covers the screen both ways up (1920 x 1080 lying, 1080 x 1920 standing): only its
# middle shows, so the backdrop keeps what matters near its centre.
BACKDROP = centre((0, 0), (3414, 1920))


def label(name, text, size, r, color="#FFFFFF", outline=True, active=True):
    c = {"type": "TextLabel", "text": text, "fontSize": size, "alignment": "MiddleCenter", "color": color,
         "raycastTarget": False}
    if outline:
        c.update({"outline": True, "outlineColor": INK, "outlineOffset": [2, -2]})
    o = {"name": name, "rect": r, "components": [c]}
    if not active:
        o["active"] = False
    return o


def image(name, sprite, r, color=None, raycast=False, children=None, sliced=False, extra=None, active=True):
    c = {"type": "Image", "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    if sliced:
        c["imageType"] = "Sliced"
    if color:
        c["color"] = color
    o = {"name": name, "rect": r, "components": [c] + list(extra or [])}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def button(name, sprite, r, target, message, text, argument=None, video=False, text_size=44, children=None):
    call = {"target": target, "message": message}
    if argument is not None:
        call["argument"] = argument
    kids = list(children or [])
    if video:
        kids.append(image("Video", "Images/Runner/VideoBadge", rect((0, 0.5), (0, 0.5), (56, 4), (66, 48))))
    kids.append(label("Label", text, text_size, rect((0, 0), (1, 1), (30 if video else 0, 0))))
    return {"name": name, "rect": r,
            "components": [{"type": "Image", "sprite": sprite, "imageType": "Sliced"},
                           {"type": "Button", "onClick": [call]}],
            "children": kids}


def panel(name, title, icon, message, buttons, component, ribbon_color=None):
    """A full-screen dimmed popup with a framed panel, a title ribbon, a picture, a line and buttons."""
    ribbon = image("Ribbon", "Images/UI/Ribbon", rect((0.5, 1), (0.5, 1), (0, -10), (660, 150)), sliced=True,
                   color=ribbon_color, children=[label("Title", title, 62, rect((0, 0), (1, 1), (0, 12)))])
    body = image("Panel", "Images/UI/Panel", centre((0, -10), (900, 680)), raycast=True, sliced=True, children=[
        ribbon,
        image("Glow", "Images/Effects/Rays", centre((0, 110), (420, 420)), color="#FFE9A066"),
        image("Icon", icon, centre((0, 110), (230, 230))),
        label("Message", message, 40, centre((0, -50), (780, 90)), color="#5A3B1E", outline=False),
    ] + buttons)
    dim = image("Dim", "Images/Runner/Flow/Shade", FULL, raycast=True)
    return {"name": name, "active": False, "rect": FULL, "components": [component], "children": [dim, body]}


def level_ui():
    row = lambda i, n: rect((0.5, 0), (0.5, 0), ((i - (n - 1) / 2) * 280, 110), (260, 120))
    time_over = panel(
        "TimeOver", "时间到！", "Images/Runner/Flow/TimeUp", "时间用完了，看个视频再多跑一会儿",
        [button("AddTime", "Images/UI/Button_Orange", row(0, 3), "/", "Ad_AddTime", "加时", video=True),
         button("Restart", "Images/UI/Button_Blue", row(1, 3), "TimeOver", "RePlay", "重新开始", text_size=40),
         button("Home", "Images/UI/Button_Green", row(2, 3), "TimeOver", "Back", "回主页", text_size=40)],
        {"type": "Die"})
    death = panel(
        "Replay", "挑战失败", "Images/Runner/Flow/Defeat", "别灰心！看个视频就能原地复活",
        [button("Restart", "Images/UI/Button_Blue", row(0, 3), "Replay", "PlayAgain", "重新开始", text_size=40),
         button("Revive", "Images/UI/Button_Orange", row(1, 3), "Replay", "RecoverPlay", "复活", video=True),
         button("Home", "Images/UI/Button_Green", row(2, 3), "Replay", "MainMenu", "回主页", text_size=40)],
        {"type": "Replay"})
    win = panel(
        "Win", "恭喜过关", "Images/Runner/Flow/Trophy", "太棒了！你跑完了这一关",
        [button("Again", "Images/UI/Button_Blue", row(0, 2), "Win", "RePlay", "再玩一次", text_size=40),
         button("Home", "Images/UI/Button_Green", row(1, 2), "Win", "Back", "回主页", text_size=40)],
        {"type": "Die"}, ribbon_color="#FFFFFF")
    for star, (x, y, s) in enumerate([(-150, 200, 90), (0, 230, 110), (150, 200, 90)]):
        win["children"][1]["children"].insert(1, image(f"Star{star}", "Images/UI/Star", centre((x, y), (s, s))))
    # Under the level's title in the top right corner, clear of the bars on the left.
    clock = image("Clock", "Images/UI/CoinCounter", rect((1, 1), (1, 1), (-200, -160), (300, 92)), active=False,
                  children=[image("Icon", "Images/Runner/Flow/Clock", rect((0, 0.5), (0, 0.5), (46, 0), (84, 84))),
                            label("Time", "60秒", 50, rect((0, 0), (1, 1), (30, 0), (-70, 0)), color="#FFE066")])
    loading = image("Loading", None, FULL, color="#8FD0F7", raycast=True, extra=[
        {"type": "New_Loading2", "image": "Loading/Bar/Fill", "maxNum": 1.5}], children=[
        image("Backdrop", "Images/Runner/Flow/LoadingBackdrop", BACKDROP),
        # Below the goal banner, which opens over the cover (its lower edge 745 down a standing screen).
        label("Title", "跑酷冒险", 110, centre((0, 40), (1000, 160)), color="#FFE066"),
        label("Hint", "正在进入关卡…", 44, centre((0, -240), (800, 70))),
        image("Bar", "Images/UI/LoadingBarFrame", centre((0, -330), (900, 80)), sliced=True, children=[
            image("Fill", "Images/UI/LoadingBarFill", rect((0, 0), (1, 1), (0, 0), (-24, -24)),
                  extra=[], color=None)]),
    ])
    loading["children"][3]["children"][0]["components"][0].update({"imageType": "Filled", "fillAmount": 0})
    return {
        "name": "LevelUi",
        "comment": "The level's panel canvas. A level sets the countdown on the root's EndTime (maxTime, "
                   "isNeedTimer); random mode times every level. Written by tools/scenes/flow_templates.py.",
        "rect": {},
        "components": [
            {"type": "Canvas", "sortingOrder": 20},
            {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080],
             "matchWidthOrHeight": 0.5},
            {"type": "EndTime", "maxTime": 180, "isNeedTimer": False, "time_text": "Clock/Time",
             "timeOverUi": "TimeOver"},
            {"type": "LevelPanels", "deathPanel": "Replay"},
        ],
        "children": [clock, time_over, death, win, loading],
    }


def mesh(name, primitive, color, pos, scale=(1, 1, 1), rot=(0, 0, 0), active=True):
    o = {"name": name, "transform": {"position": list(pos), "rotation": list(rot), "scale": list(scale)},
         "components": [{"type": "MeshView", "primitive": primitive, "material": {"color": color}}]}
    if not active:
        o["active"] = False
    return o


def world_canvas(name, pos, size, scale, children, active=True):
    """A picture or sign in the world: a world-space canvas of `size` units scaled by `scale`, at `pos`."""
    canvas = {"name": "Canvas", "rect": {"sizeDelta": list(size), "scale": [scale, scale, scale]},
              "components": [{"type": "Canvas", "renderMode": "WorldSpace"}], "children": children}
    o = {"name": name, "transform": {"position": list(pos)}, "children": [canvas]}
    if not active:
        o["active"] = False
    return o


LIFT = 0.55  # a standing player's origin above the ground: the templates' origins sit there too


def lowered(objects):
    """Children placed from the ground up, moved down so the template's origin is at the player's height."""
    for o in objects:
        o["transform"]["position"][1] = round(o["transform"]["position"][1] - LIFT, 3)
    return objects


def exit_portal():
    return {
        "name": "ExitPortal",
        "comment": "A level's exit: walking through the arch leads on (CS). A level sets \"sceneIndex\" on the "
                   "CS entry to the level that follows. Its origin is where a player standing under the arch's "
                   "middle has its origin (0.55 above the ground); the arch faces -z. Written by "
                   "tools/scenes/flow_templates.py.",
        "transform": {},
        "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.6 - LIFT, 0],
                        "size": [3.2, 3.2, 1.2]},
                       {"type": "CS", "sceneIndex": 2, "Ad_nextLevel": "Badge"}],
        "children": lowered([
            mesh("Base", "Cylinder", "#8C7BD8", (0, 0.08, 0), (5.2, 0.08, 3.0)),
            mesh("BaseTrim", "Cylinder", "#FFD34D", (0, 0.17, 0), (4.6, 0.02, 2.6)),
            mesh("PillarL", "Cube", "#6A57C9", (-2.0, 2.0, 0), (0.7, 4.0, 0.7)),
            mesh("PillarR", "Cube", "#6A57C9", (2.0, 2.0, 0), (0.7, 4.0, 0.7)),
            mesh("CapL", "Sphere", "#FFD34D", (-2.0, 4.25, 0), (0.9, 0.9, 0.9)),
            mesh("CapR", "Sphere", "#FFD34D", (2.0, 4.25, 0), (0.9, 0.9, 0.9)),
            mesh("Beam", "Cube", "#FFD34D", (0, 4.2, 0), (4.6, 0.6, 0.9)),
            mesh("Glow", "Cube", "#B9F2FF", (0, 2.0, 0), (3.3, 3.8, 0.08)),
            world_canvas("Swirl", (0, 2.0, -0.06), (330, 330), 0.0105,
                         [image("Picture", "Images/Runner/Flow/PortalSwirl", FULL)]),
            world_canvas("Sign", (0, 5.15, 0), (360, 110), 0.01,
                         [image("Plate", "Images/UI/Ribbon", FULL, sliced=True),
                          label("Text", "下一关", 56, rect((0, 0), (1, 1), (0, 8)))]),
            world_canvas("Badge", (0, 6.2, 0), (420, 100), 0.01, active=False, children=[
                image("Plate", "Images/UI/CoinCounter", FULL, sliced=True),
                image("Video", "Images/Runner/VideoBadge", rect((0, 0.5), (0, 0.5), (60, 0), (80, 60))),
                label("Text", "看视频解锁", 44, rect((0, 0), (1, 1), (40, 0), (-80, 0)))]),
        ]),
    }


def save_point():
    return {
        "name": "SavePoint",
        "comment": "A save point: walking through it makes this spot the player's respawn position; its flag "
                   "turns green from then on. Its origin is where a standing player has its origin (0.55 above "
                   "the ground), so a revive here lands on the ground. Written by "
                   "tools/scenes/flow_templates.py.",
        "transform": {},
        "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.2 - LIFT, 0],
                        "size": [3.0, 2.4, 2.0]},
                       {"type": "SavePoint", "reachedMark": "Reached"}],
        "children": lowered([
            mesh("Pad", "Cylinder", "#E7EEF8", (0, 0.05, 0), (2.2, 0.05, 2.2)),
            mesh("PadTrim", "Cylinder", "#5BC2FF", (0, 0.11, 0), (1.8, 0.02, 1.8)),
            mesh("Pole", "Cylinder", "#F4F1FA", (0.9, 1.4, 0), (0.12, 1.4, 0.12)),
            mesh("Knob", "Sphere", "#FFD34D", (0.9, 2.85, 0), (0.25, 0.25, 0.25)),
            mesh("Flag", "Cube", "#9AA3B5", (0.35, 2.35, 0), (1.0, 0.65, 0.05)),
            {"name": "Reached", "active": False, "transform": {"position": [0, 0, 0]},
             "children": [mesh("Flag", "Cube", "#4FD86A", (0.35, 2.35, 0), (1.04, 0.69, 0.08)),
                          mesh("Glow", "Cylinder", "#9CFFB0", (0, 0.13, 0), (2.0, 0.02, 2.0))]},
        ]),
    }


def choose_mode():
    """Laid out for a standing screen (1080 x 1920): the level board, the two modes under it, the start."""
    grid = []
    for i in range(10):
        n = i + 1
        x, y = -360 + (i % 5) * 180, 90 - (i // 5) * 200
        grid.append({"name": f"Level{n}", "rect": centre((x, y), (160, 170)),
                     "components": [{"type": "Image", "sprite": "Images/UI/PanelInset", "imageType": "Sliced"},
                                    {"type": "Button", "onClick": [{"target": "Canvas/Levels", "message": "selectLevel",
                                                                    "argument": i}]}],
                     # Child 0 is the lock: the chooser shows it while the level is locked.
                     "children": [{"name": "Lock", "active": False, "rect": FULL,
                                   "components": [{"type": "Image", "sprite": "Images/Runner/Flow/Shade",
                                                   "raycastTarget": False}],
                                   "children": [image("Icon", "Images/UI/Lock", rect((0, 1), (0, 1), (30, -30), (64, 64))),
                                                image("Video", "Images/Runner/VideoBadge",
                                                      rect((1, 0), (1, 0), (-36, 28), (60, 44)))]},
                                  label("Number", str(n), 76, centre((0, 4), (150, 110)), color="#FFFFFF")]})
    canvas = {"name": "Canvas", "rect": {},
              "components": [{"type": "Canvas"},
                             {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                              "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}],
              "children": [
                  image("Backdrop", "Images/Runner/Flow/LoadingBackdrop", BACKDROP),
                  image("Board", "Images/UI/Panel", centre((0, 170), (1000, 640)), sliced=True, children=[
                      image("Ribbon", "Images/UI/Ribbon", rect((0.5, 1), (0.5, 1), (0, -10), (660, 150)), sliced=True,
                            children=[label("Title", "选择关卡", 62, rect((0, 0), (1, 1), (0, 12)))])]),
                  {"name": "Levels", "rect": centre((0, 130), (900, 400)),
                   "components": [{"type": "MyChooseLevel"}], "children": grid},
                  button("Run", "Images/UI/Button_Orange", centre((-230, -380), (400, 300)),
                         "Canvas/Levels", "selectRun", "跑酷模式", text_size=46,
                         children=[image("Icon", "Images/Runner/Flow/ModeRun", centre((0, 50), (170, 170)))]),
                  button("Explore", "Images/UI/Button_Green", centre((230, -380), (400, 300)),
                         "Canvas/Levels", "selectExplore", "探索模式", text_size=46,
                         children=[image("Icon", "Images/Runner/Flow/ModeExplore", centre((0, 50), (170, 170)))]),
                  button("Back", "Images/UI/Button_Blue", rect((0, 1), (0, 1), (150, -80), (240, 100)),
                         "Canvas/Back", "Back", "返回", text_size=40),
                  button("Start", "Images/UI/Button_Green", rect((0.5, 0), (0.5, 0), (0, 130), (440, 130)),
                         "Canvas/Start", "Next1", "开始冒险", text_size=50),
                  {"name": "Coins", "rect": rect((1, 1), (1, 1), (-230, -70), (300, 84)),
                   "components": [{"type": "Image", "sprite": "Images/UI/CoinCounter"},
                                  {"type": "GetFreeMoney", "coinText": "Canvas/Coins/Amount"}],
                   "children": [image("Icon", "Images/UI/Coin", rect((0, 0.5), (0, 0.5), (20, 0), (90, 90))),
                                label("Amount", "0", 44, rect((0, 0), (1, 1), (20, 0), (-60, 0))),
                                button("More", "Images/UI/Button_Plus", rect((1, 0.5), (1, 0.5), (10, 0), (70, 70)),
                                       "Canvas/Coins", "AddMoney", "")]},
              ]}
    # The back button goes to the hub, "开始冒险" to the first level.
    canvas["children"][5]["components"].append({"type": "Die"})
    canvas["children"][6]["components"].append({"type": "Q1"})
    assert canvas["children"][5]["name"] == "Back" and canvas["children"][6]["name"] == "Start"
    # The mode buttons' labels sit under their badges.
    for i in (3, 4):
        canvas["children"][i]["children"][-1]["rect"] = rect((0, 0), (1, 0), (0, 60), (0, 80))
    return {"comment": "The mode chooser: ten level buttons (2 to 10 locked until a video), the run and explore "
                       "modes (both through \"Splash\"), free coins by video. Written by "
                       "tools/scenes/flow_templates.py.",
            "objects": [{"name": "LevelBridge", "components": [{"type": "LevelBridge"}]},
                        {"name": "Main Camera", "tag": "MainCamera",
                         "components": [{"type": "Camera", "orthographic": True, "backgroundColor": "#8FD0F7"}]},
                        canvas]}


def flow_demo():
    """The first level's course with the flow templates on it: a 12-second countdown, a save point and a goal
    (the win panel) beside the start and an exit portal past the first spikes (it leads to level 2)."""
    with open(os.path.join(ROOT, "scenes", "RunningScene1.json"), encoding="utf-8") as f:
        level = json.load(f)
    objects = level["objects"] + [
        {"template": "Runner/Flow/LevelUi", "components": [{"type": "EndTime", "maxTime": 12, "isNeedTimer": True}]},
        {"template": "Runner/Flow/SavePoint", "transform": {"position": [-2.4, LIFT, 2]}},
        {"template": "Runner/Flow/ExitPortal", "transform": {"position": [0, LIFT, 11]},
         "components": [{"type": "CS", "sceneIndex": 2}]},
        # A goal beside the start: touching it shows the win panel.
        {"name": "Goal", "transform": {"position": [2.6, 0.5, 1], "scale": [0.8, 1, 0.8]},
         "components": [{"type": "MeshView", "primitive": "Cylinder", "material": {"color": "#FFC928"}},
                        {"type": "BoxCollider"}, {"type": "Target", "Win": "LevelUi/Win"}]},
    ]
    return {"comment": "A developer scene: the first level's course with the level flow's templates (countdown, "
                       "save point, exit portal, panels). Written by tools/scenes/flow_templates.py.",
            "objects": objects}


def main():
    for key, build in [("LevelUi", level_ui), ("ExitPortal", exit_portal), ("SavePoint", save_point),
                       ("ChooseMode", choose_mode), ("FlowDemo", flow_demo)]:
        with open(OUT[key], "w", encoding="utf-8") as f:
            json.dump(build(), f, ensure_ascii=False, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
