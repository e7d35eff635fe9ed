#!/usr/bin/env python3
"""Writes the runner's hub scene "12 - Home" (assets/scenes/12 - Home.json) from the layout below.

    python3 tools/scenes/home_scene.py            # rewrites the scene file

The island's walkable top is at y = -5.6, so the coins of the coin field (laid at y = -5) float just
above it. The coin field covers x -17..5, z 0..30; the portal, the wing pedestals and the wardrobe's
stage lie outside it.
"""
import json
import math
import os

TOP = -5.6
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "scenes", "12 - Home.json")


def mesh(name, primitive, color, pos, scale=(1, 1, 1), rot=(0, 0, 0), tag=None, collider=None, extra=None,
         children=None):
    o = {"name": name, "transform": {"position": list(pos), "rotation": list(rot), "scale": list(scale)},
         "components": [{"type": "MeshView", "primitive": primitive, "material": {"color": color}}]}
    if tag:
        o["tag"] = tag
    if collider:
        o["components"].append(collider)
    if extra:
        o["components"] += extra
    if children:
        o["children"] = children
    return o


def tree(x, z, size=1.0, crown="#3FA34D"):
    return {"name": "Tree", "transform": {"position": [x, TOP, z], "scale": [size, size, size]},
            "children": [mesh("Trunk", "Cylinder", "#8A5A2E", (0, 1.2, 0), (0.5, 1.2, 0.5)),
                         mesh("Crown", "Sphere", crown, (0, 3.3, 0), (2.6, 2.4, 2.6)),
                         mesh("CrownTop", "Sphere", crown, (0.3, 4.4, 0.2), (1.6, 1.5, 1.6))]}


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=None):
    r = {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max), "anchoredPosition": list(pos),
         "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def centre(pos, size):
    return rect((0.5, 0.5), (0.5, 0.5), pos, size)


# The hub's and the track's heads-up canvases (the coin counter at 5, the tutorial button at 5, the
# controls at 0) lie under every panel: a panel draws on its own canvas at this order, above them and
# below the tutorial's pages and the spotlight tips.
PANEL_ORDER = 30


def above_hud(panel):
    """`panel` with a canvas of its own that draws it (and takes its taps) above the heads-up display."""
    panel["components"] = [{"type": "Canvas", "overrideSorting": True, "sortingOrder": PANEL_ORDER}] + \
        panel.get("components", [])
    return panel


def label(name, text, size, r, color="#FFFFFF", outline="#1B2A44"):
    return {"name": name, "rect": r,
            "components": [{"type": "TextLabel", "text": text, "fontSize": size, "alignment": "MiddleCenter",
                            "color": color, "outline": True, "outlineColor": outline, "outlineOffset": [2, -2],
                            "raycastTarget": False}]}


def image(name, sprite, r, color=None, raycast=False, children=None, sliced=False):
    """`sliced`: the picture's border keeps its size and only the middle stretches (frames and panels)."""
    c = {"type": "Image", "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    if sliced:
        c["imageType"] = "Sliced"
    if color:
        c["color"] = color
    o = {"name": name, "rect": r, "components": [c]}
    if children:
        o["children"] = children
    return o


def button(name, sprite, r, target=None, message=None, argument=None, text=None, text_size=40, children=None,
           color=None, active=True):
    b = {"type": "Button"}
    if target:
        call = {"target": target, "message": message}
        if argument is not None:
            call["argument"] = argument
        b["onClick"] = [call]
    img = {"type": "Image", "sprite": sprite}
    if color:
        img["color"] = color
    o = {"name": name, "rect": r, "components": [img, b], "children": list(children or [])}
    if text:
        o["children"].append(label("Label", text, text_size, rect((0, 0), (1, 1))))
    if not active:
        o["active"] = False
    return o


def gate(name, trigger, x, z, base, pillar, glow, behaviour):
    """A portal facing the player's start: a round base, two pillars, a golden lintel, a glowing pane and the
    trigger object `trigger` that carries `behaviour`."""
    return [
        mesh(name + "Base", "Cylinder", base, (x, TOP + 0.1, z), (5, 0.1, 5)),
        mesh(name + "PillarL", "Cube", pillar, (round(x - 2.2, 3), TOP + 2, z), (0.8, 4, 0.8)),
        mesh(name + "PillarR", "Cube", pillar, (round(x + 2.2, 3), TOP + 2, z), (0.8, 4, 0.8)),
        mesh(name + "Top", "Cube", "#FFD34D", (x, TOP + 4.2, z), (5.6, 0.7, 1.0)),
        mesh(name + "Glow", "Cube", glow, (x, TOP + 1.9, z), (3.6, 3.8, 0.1)),
        {"name": trigger, "transform": {"position": [x, TOP + 1, z], "scale": [3.6, 2, 1.6]},
         "components": [{"type": "BoxCollider", "isTrigger": True}, behaviour]},
    ]


def gate_sign(name, x, z, text):
    """The name of the gate at (x, z), above its lintel, facing the player's start."""
    return {"name": name, "transform": {"position": [x, TOP + 5.3, round(z - 0.6, 3)]},
            "children": [{"name": "Board", "rect": {"sizeDelta": [360, 90], "scale": [0.014, 0.014, 0.014]},
                          "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
                          "children": [label("Text", text, 64, rect((0, 0), (1, 1)), "#FFE066")]}]}


def controls():
    """The screen joystick and the jump button, where the player controller finds them."""
    return [
        {"name": "Joystick", "rect": rect((0, 0), (0, 0), (260, 250), (300, 300)),
         "components": [{"type": "Image", "sprite": "Images/Runner/JoystickBase", "raycastTarget": True},
                        {"type": "ScreenJoystick", "handleRange": 110}],
         "children": [image("Handle", "Images/Runner/JoystickKnob", centre((0, 0), (140, 140)))]},
        button("New_JumpBtn", "Images/Runner/JumpButton", rect((1, 0), (1, 0), (-230, 220), (220, 220))),
    ]


def world():
    objs = [
        {"name": "LevelBridge", "components": [{"type": "LevelBridge"}]},
        {"name": "SkinChanger",
         "components": [{"type": "SkinChanger",
                         "skins": [f"Runner/Outfits/Outfit{i}" for i in range(5)],
                         "wingTemplates": [f"Runner/Wings/Wing{i}" for i in range(3)]}]},
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [-6, -2, -12], "rotation": [18, 0, 0]},
         "components": [{"type": "Camera", "orthographic": False, "fieldOfView": 60, "nearClipPlane": 0.1,
                         "farClipPlane": 200, "backgroundColor": "#8FD0F7"},
                        {"type": "MoveCamera", "x": -90, "y": 22, "player": "Player"}]},
        {"name": "Sun", "transform": {"rotation": [50, -35, 0]},
         "components": [{"type": "DirectionalLight", "intensity": 1, "ambient": "#6A7086"}]},
        {"name": "Axis", "transform": {"position": [0, TOP, 0]}},
        # The sea around the island and the island itself.
        mesh("Sea", "Cube", "#3C9AD8", (-6, TOP - 3, 12), (160, 1, 160)),
        mesh("Island", "Cube", "#D9C08A", (-6, TOP - 1.1, 12), (58, 2, 66)),
        mesh("Grass", "Cube", "#74C95E", (-6, TOP - 0.15, 12), (56, 0.3, 64), tag="Ground",
             collider={"type": "BoxCollider"}),
        mesh("CoinField", "Cube", "#F3E2A9", (-6, TOP + 0.01, 15), (24, 0.02, 32)),
        mesh("CoinFieldRim", "Cube", "#E0C277", (-6, TOP + 0.005, 15), (25, 0.01, 33)),
        mesh("PathToPortal", "Cube", "#E7D3A1", (10, TOP + 0.01, 16), (6, 0.02, 28)),
        mesh("Fountain", "Cylinder", "#C9D3E0", (-6, TOP + 0.35, -5), (4, 0.35, 4),
             collider={"type": "BoxCollider", "size": [1, 2, 1]}),
        mesh("FountainWater", "Cylinder", "#5BC2FF", (-6, TOP + 0.72, -5), (3.4, 0.05, 3.4)),
        mesh("FountainColumn", "Cylinder", "#C9D3E0", (-6, TOP + 1.5, -5), (0.6, 1.0, 0.6)),
        mesh("FountainTop", "Sphere", "#9FE3FF", (-6, TOP + 2.7, -5), (1.0, 0.6, 1.0)),
    ]
    # Air walls along the shore keep the player on the island.
    for name, pos, scale in [("AirWallW", (-35, 0, 12), (1, 20, 66)), ("AirWallE", (23, 0, 12), (1, 20, 66)),
                             ("AirWallS", (-6, 0, -21), (58, 20, 1)), ("AirWallN", (-6, 0, 45), (58, 20, 1))]:
        objs.append({"name": name, "transform": {"position": list(pos), "scale": list(scale)},
                     "components": [{"type": "BoxCollider", "material": {"name": "Wall", "dynamicFriction": 0,
                                                                          "staticFriction": 0,
                                                                          "frictionCombine": "Minimum"}}]})
    crowns = ["#3FA34D", "#56B84A", "#2F8F45", "#E89AC7"]
    spots = [(-30, -16), (-24, -18), (-31, 0), (-31, 14), (-30, 30), (-26, 40), (-14, 41), (0, 41), (18, 40),
             (19, -16), (14, -18), (-16, -17), (4, -17), (19, 30), (-20, 6), (8, 30)]
    for i, (x, z) in enumerate(spots):
        objs.append(tree(x, z, 0.9 + 0.25 * ((i * 7) % 3), crowns[i % len(crowns)]))
    for i, (x, z) in enumerate([(-2, -8), (-10, -8), (-14, -2), (2, -2)]):
        objs.append(mesh("Bench", "Cube", "#B9763C", (x, TOP + 0.35, z), (1.8, 0.15, 0.6)))
    for i in range(14):
        a = i / 14 * 2 * math.pi
        objs.append(mesh("Flower", "Sphere", ["#FF6B8A", "#FFD34D", "#FFFFFF", "#B27CFF"][i % 4],
                         (-6 + 3.2 * math.cos(a), TOP + 0.2, -5 + 3.2 * math.sin(a)), (0.35, 0.35, 0.35)))
    # The portal at the end of the path.
    objs += gate("Portal", "Portal", 10, 30, "#8C7BD8", "#6A57C9", "#B9F2FF", {"type": "JumpScene", "levelType": 0})
    objs.append({"name": "ClosePlayerPos", "transform": {"position": [10, TOP + 0.5, 25]}})
    # The gate to the endless track, straight ahead of the player's start beyond the coin field.
    objs += gate("Endless", "EndlessPortal", 3, 38, "#FF9F43", "#E8413C", "#FFE3B0",
                 {"type": "EndlessPortal", "sceneName": "EndlessTrack", "loading": "HomeCanvas/Loading"})
    objs.append(gate_sign("EndlessSign", 3, 38, "无尽模式"))
    # The random challenge: the same way into a level, but every level of the run is timed and the exit
    # portals lead to a random unlocked level ("LevelType" 1).
    objs += gate("Random", "RandomPortal", -25, 22, "#5BC2FF", "#2E86C1", "#C9F0FF",
                 {"type": "JumpScene", "levelType": 1})
    objs.append(gate_sign("RandomSign", -25, 22, "随机挑战"))
    # Wing pedestals beside the path.
    placements = [((0, 0, 0), (-90, 0, 0)), ((0, 0, 0), (-90, 0, 0)), ((0, 0.4, 0), (0, 0, -180))]
    for i in range(3):
        z = 6 + i * 6
        objs.append(mesh("Pedestal", "Cylinder", "#F4F1FA", (16, TOP + 0.4, z), (1.8, 0.4, 1.8)))
        objs.append(mesh("PedestalTrim", "Cylinder", "#FFD34D", (16, TOP + 0.82, z), (1.5, 0.04, 1.5)))
        pos, rot = placements[i]
        objs.append({
            "name": f"WingPedestal{i}", "transform": {"position": [16, TOP + 2.1, z]},
            "components": [{"type": "SphereCollider", "isTrigger": True, "radius": 1.2},
                           {"type": "GetWing", "wingIndex": i, "clock": f"WingPedestal{i}/Lock",
                            "eWing": f"WingPedestal{i}/Equipped", "rotationAxis": [0, 1, 0]}],
            "children": [
                {"template": f"Runner/Wings/Wing{i}", "name": f"Wing{i}",
                 "transform": {"position": list(pos), "rotation": list(rot), "scale": [1.3, 1.3, 1.3]}},
                {"name": "Lock", "transform": {"position": [0, 1.3, 0]},
                 "children": [mesh("Shackle", "Cylinder", "#9AA3B5", (0, 0.25, 0), (0.35, 0.2, 0.12)),
                              mesh("Padlock", "Cube", "#FFC23D", (0, 0, 0), (0.5, 0.4, 0.2))]},
                mesh("Equipped", "Sphere", "#6CFF8A", (0, 1.3, 0), (0.35, 0.35, 0.35)),
            ]})
    # The wardrobe's stage, away from the plaza, seen by its own camera.
    objs += [
        mesh("Stage", "Cylinder", "#FFE3F1", (-6, 19.6, 80), (4, 0.3, 4), tag="Ground",
             collider={"type": "BoxCollider"}),
        mesh("StageFloor", "Cube", "#F7D1E6", (-6, 19.2, 80), (14, 0.4, 10),
             collider={"type": "BoxCollider"}),
        {"name": "ShowClothPos", "transform": {"position": [-6, 20.5, 80]}},
        {"name": "ClothCam", "active": False, "transform": {"position": [-6, 21.6, 85.2], "rotation": [8, 180, 0]},
         "components": [{"type": "Camera", "orthographic": False, "fieldOfView": 40, "nearClipPlane": 0.1,
                         "farClipPlane": 60, "backgroundColor": "#FFD6EA", "depth": 1}]},
    ]
    # Pedestrians, each with a name label above.
    names = ["小明", "阿花", "豆豆", "跑跑", "乐乐", "星星"]
    homes = [(-22, -8), (-18, 34), (0, 36), (-26, 20), (12, -10), (-4, 6)]
    for i, ((x, z), name) in enumerate(zip(homes, names)):
        objs.append({"name": f"NPC{i}", "transform": {"position": [x, TOP + 0.5, z]},
                     "components": [{"type": "New_NPC", "areaRadius": 7, "speed": 1.4 + 0.15 * (i % 3),
                                     "controller": "Runner/Animations/Pedestrian"}],
                     "children": [{"template": f"Runner/Outfits/Outfit{(i + 1) % 5}", "name": "Runner"}]})
        objs.append(name_label(f"NpcName{i}", "NpcName", name, f"NPC{i}", "#FFFFFF"))
    objs.append(name_label("PlayerName", "PlayerName", "我", None, "#FFE066", 0.004))
    # The player.
    objs.append({"name": "Player", "tag": "Player", "transform": {"position": [3, TOP + 0.5, -9]},
                 "components": [{"type": "Body", "mass": 1, "freezeRotation": {"x": True, "y": True, "z": True}},
                                {"type": "CapsuleCollider", "center": [0, 0.15, 0], "radius": 0.32, "height": 1.3},
                                {"type": "MonkeyMove", "speed": 6, "cam": "Main Camera", "axis": "Axis",
                                 "datDictionaries": ["Items/Stamina", "Items/Fly", "Items/TimeFreeze"],
                                 "wingTemplates": [f"Runner/Wings/Wing{i}" for i in range(3)],
                                 "landEffect": "Prefabs/Runner/LandDust"}],
                 "children": [{"template": "Runner/Outfits/Outfit0", "name": "Runner"}]})
    return objs


# A name label's object stays NAME_HEIGHT above its target's pivot, which on the runners sits at the hips;
# their heads reach HEAD_TOP above it. The text inside the label hangs down to just over the head.
NAME_HEIGHT = 2.1
HEAD_TOP = 0.75


def name_label(obj_name, kind, text, target, color, scale=0.012):
    comp = {"type": kind}
    if target:
        comp["target"] = target
    height = 60
    drop = (HEAD_TOP + 0.2 + height * scale / 2 - NAME_HEIGHT) / scale
    return {"name": obj_name, "rect": {"sizeDelta": [240, height], "scale": [scale, scale, scale]},
            "components": [{"type": "Canvas", "renderMode": "WorldSpace"}, comp],
            "children": [label("Text", text, 40, rect((0, 0), (1, 1), (0, round(drop))), color)]}


def coin_canvas():
    return {"name": "CoinCanvas", "rect": {},
            "components": [{"type": "Canvas", "sortingOrder": 5},
                           {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                            "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5},
                           {"type": "JinBiManager", "jinBiText": "CoinCanvas/Counter/Amount"}],
            "children": [{"name": "Counter", "rect": rect((0, 1), (0, 1), (190, -215), (300, 84)),
                          "components": [{"type": "Image", "sprite": "Images/UI/CoinCounter"}],
                          "children": [image("Icon", "Images/UI/Coin", rect((0, 0.5), (0, 0.5), (20, 0), (90, 90))),
                                       label("Amount", "0", 46, rect((0, 0), (1, 1), (20, 0), (-60, 0))),
                                       button("More", "Images/UI/Button_Plus", rect((1, 0.5), (1, 0.5), (10, 0), (70, 70)),
                                              target="CoinCanvas", message="Ad_GetMoney")]}]}


# Where the wardrobe's outfit list starts, down from the top: under the coin counter (to 257) and the
# tutorial button (to 432).
LIST_TOP = 460


def hub_canvas():
    ui = "HomeCanvas"
    items = [("生命药水", "Images/Runner/Item_Health"), ("体力药水", "Images/Runner/Item_Stamina"),
             ("飞行道具", "Images/Runner/Item_Fly"), ("时间凝固", "Images/Runner/Item_TimeFreeze")]
    shop_cards = []
    for i, (name, icon) in enumerate(items):
        shop_cards.append(image(f"Card{i}", "Images/UI/PanelInset", centre((-345 + i * 230, 10), (210, 300)), children=[
            image("Icon", icon, centre((0, 60), (130, 130))),
            label("Name", name, 34, centre((0, -30), (200, 50))),
            button("Buy", "Images/UI/Button_Green", centre((0, -105), (180, 70)), target="Hub", message="AddItem",
                   argument=name, children=[image("Coin", "Images/UI/Coin", rect((0, 0.5), (0, 0.5), (34, 0), (46, 46))),
                                            label("Price", "200", 34, rect((0, 0), (1, 1), (22, 0), (-40, 0)))])]))
    clothes = ["飞毛腿", "探险家", "刺头", "机器人", "花朵"]
    cloth_btns = []
    for i, name in enumerate(clothes):
        cloth_btns.append({"name": f"Cloth{i}", "rect": rect((0, 1), (0, 1), (140, -80 - i * 120), (240, 100)),
                           "components": [{"type": "Image", "sprite": "Images/UI/Button_Blue"}, {"type": "Button"},
                                          {"type": "ClothBtn", "clothName": name,
                                           "clothName_text": f"{ui}/Clothes/List/Cloth{i}/Label"}],
                           "children": [label("Label", name, 36, rect((0, 0), (1, 1)))]})
    cloth_btns[0]["children"].insert(0, image("ChoiceClothBg", "Images/UI/Badge", centre((0, 0), (270, 124)),
                                              color="#FFE066"))
    levels = []
    for i in range(18):
        n = i + 1
        levels.append({"name": f"Level{n}", "rect": rect((0, 1), (0, 1), (150 + (i % 3) * 300, -110 - (i // 3) * 200),
                                                          (250, 180)),
                       "components": [{"type": "Image", "sprite": "Images/UI/PanelInset"}, {"type": "Button"},
                                      {"type": "ChoiceLevel", "adBtn": f"{ui}/Levels/Panel/Grid/Level{n}/Video",
                                       "levelImg": f"{ui}/Levels/Panel/Grid/Level{n}/Picture",
                                       "levelNameText": f"{ui}/Levels/Panel/Grid/Level{n}/Name",
                                       "levelName": f"第{n}关", "levelSprite": f"Images/Runner/Levels/Level{n}"}],
                       "children": [image("Picture", None, centre((0, 14), (228, 152))),
                                    label("Name", "", 30, rect((0.5, 0), (0.5, 0), (0, 8), (220, 40))),
                                    button("Video", "Images/Runner/VideoBadge", rect((1, 1), (1, 1), (-30, -26), (80, 60))),
                                    {"name": "Soon", "active": False, "rect": rect((0, 0), (1, 1)),
                                     "components": [{"type": "Image", "color": "#1B2A44A0", "raycastTarget": False}],
                                     "children": [image("Lock", "Images/UI/Lock", centre((0, 14), (70, 70))),
                                                  label("Text", "敬请期待", 28, centre((0, -40), (200, 40)))]}]})
    levels[0]["children"].insert(0, image("ChoiceBg", "Images/UI/Badge", centre((0, 0), (274, 204)), color="#FFE066"))
    return {"name": ui, "rect": {},
            "components": [{"type": "Canvas"},
                           {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                            "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5},
                           {"type": "New_UIManager", "menuUI": f"{ui}/Menu", "LoadingUI": f"{ui}/Loading",
                            "closeUI": f"{ui}/Clothes/CloseLayer", "choiceBg": f"{ui}/Levels/Panel/Grid/Level1/ChoiceBg",
                            "joystick": f"{ui}/Menu/Joystick", "levelsPanle": f"{ui}/Levels",
                            "clothesUI": f"{ui}/Clothes", "shopUI": f"{ui}/Shop",
                            "getWings": [f"WingPedestal{i}" for i in range(3)]}],
            "children": [
                {"name": "Menu", "rect": rect((0, 0), (1, 1)),
                 "children": [
                     *controls(),
                     {"template": "Prefabs/UI/HostButtons", "name": "HostButtons"},
                     button("ClothesBtn", "Images/UI/Button_Orange", rect((1, 0.5), (1, 0.5), (-120, 120), (180, 150)),
                            target=ui, message="OpenClothes", text="衣柜", text_size=44),
                     button("ShopBtn", "Images/UI/Button_Green", rect((1, 0.5), (1, 0.5), (-120, -50), (180, 150)),
                            target=ui, message="OpenShop", text="商店", text_size=44),
                     dict(button("ModesBtn", "Images/UI/Button_Blue", rect((1, 0.5), (1, 0.5), (-120, -220), (180, 150)),
                                 text="模式", text_size=44),
                          components=[{"type": "Image", "sprite": "Images/UI/Button_Blue"}, {"type": "Button"},
                                      {"type": "SceneLink", "sceneName": "ChooseMode"}]),
                     label("Hint", "走进传送门开始冒险", 36, rect((0.5, 0), (0.5, 0), (0, 60), (800, 60)), "#FFF6C8"),
                 ]},
                above_hud({"name": "Shop", "active": False, "rect": rect((0, 0), (1, 1)),
                 "components": [{"type": "Image", "color": "#10183080", "raycastTarget": True},
                                ],
                 "children": [image("Panel", "Images/UI/Panel", centre((0, 0), (1000, 560)), sliced=True, children=[
                     label("Title", "道具商店", 56, centre((0, 220), (600, 80)), "#FFE066"),
                     *shop_cards,
                     button("Close", "Images/UI/Button_Close", rect((1, 1), (1, 1), (-20, -20), (100, 100)),
                            target=ui, message="CloseShop")])]}),
                above_hud({"name": "Clothes", "active": False, "rect": rect((0, 0), (1, 1)),
                 "children": [
                     {"name": "CloseLayer", "active": False, "rect": rect((0, 0), (1, 1))},
                     # Below the coin counter and the tutorial button, which stay in view.
                     {"name": "List", "rect": rect((0, 0), (0, 1), (150, -LIST_TOP // 2), (300, -LIST_TOP)),
                      "components": [{"type": "Image", "color": "#1B2A4470"}], "children": cloth_btns},
                     label("Title", "衣柜", 60, rect((0.5, 1), (0.5, 1), (0, -70), (400, 90)), "#FFE066"),
                     button("Prev", "Images/UI/Arrow", dict(rect((0.5, 0.5), (0.5, 0.5), (-215, 0), (120, 120)),
                                                             rotation=[0, 0, 180]),
                            target="Hub", message="PreviousClothes"),
                     button("Next", "Images/UI/Arrow", rect((0.5, 0.5), (0.5, 0.5), (400, 0), (120, 120)),
                            target="Hub", message="NextClothes"),
                     label("ClothName", "", 52, rect((0.5, 0), (0.5, 0), (0, 250), (600, 80))),
                     {"name": "Unclock", "rect": rect((0.5, 0), (0.5, 0), (0, 140), (700, 120)),
                      "children": [
                          button("JB_GetCloth", "Images/UI/Button_Green", centre((-180, 0), (320, 110)),
                                 target="Hub", message="JB_UnclockClothes",
                                 children=[image("Coin", "Images/UI/Coin", rect((0, 0.5), (0, 0.5), (50, 0), (64, 64))),
                                           label("Price", "800", 46, rect((0, 0), (1, 1), (30, 0), (-60, 0)))]),
                          button("Ad_GetCloth", "Images/UI/Button_Blue", centre((180, 0), (320, 110)),
                                 target="Hub", message="Ad_UnclockClothes",
                                 children=[image("Video", "Images/Runner/VideoBadge", rect((0, 0.5), (0, 0.5), (56, 0), (72, 54))),
                                           label("Text", "免费解锁", 40, rect((0, 0), (1, 1), (40, 0), (-80, 0)))])]},
                     button("Equip", "Images/UI/Button_Orange", rect((0.5, 0), (0.5, 0), (0, 140), (340, 110)),
                            target="Hub", message="EquipClothes", text="装备", text_size=48),
                     button("Close", "Images/UI/Button_Green", rect((0.5, 0), (0.5, 0), (0, 140), (340, 110)),
                            target="Hub", message="CloseClothes", text="确定", text_size=48),
                 ]}),
                above_hud({"name": "Levels", "active": False, "rect": rect((0, 0), (1, 1)),
                 "components": [{"type": "Image", "color": "#10183090", "raycastTarget": True}],
                 "children": [image("Panel", "Images/UI/Panel", centre((0, 40), (1020, 1560)), sliced=True, children=[
                     label("Title", "选择关卡", 56, rect((0.5, 1), (0.5, 1), (0, -64), (600, 80)), "#FFE066"),
                     {"name": "Grid", "rect": rect((0, 1), (0, 1), (60, -110), (900, 1220), pivot=(0, 1)),
                      "children": levels},
                     button("Start", "Images/UI/Button_Green", rect((0.5, 0), (0.5, 0), (0, 70), (360, 110)),
                            target=ui, message="JumpScene", text="开始", text_size=52),
                     button("Close", "Images/UI/Button_Close", rect((1, 1), (1, 1), (-20, -20), (100, 100)),
                            target="Hub", message="CloseLevelsPanle")])]}),
                above_hud({"name": "Loading", "active": False, "rect": rect((0, 0), (1, 1)),
                           "components": [{"type": "Image", "color": "#1B2A44"}],
                           "children": [label("Text", "加载中…", 60, centre((0, 0), (600, 100)))]}),
            ]}


def hub_object():
    ui = "HomeCanvas"
    return {"name": "Hub",
            "components": [{"type": "HomeGetMoney", "money": "Prefabs/Runner/HubCoin",
                            "showClothPos": "ShowClothPos", "clothCam": "ClothCam",
                            "unclockBtn": f"{ui}/Clothes/Unclock", "eBtn": f"{ui}/Clothes/Equip",
                            "closeBtn": f"{ui}/Clothes/Close",
                            "choiceClothBg": f"{ui}/Clothes/List/Cloth0/ChoiceClothBg",
                            "clothName_text": f"{ui}/Clothes/ClothName",
                            "choiceBtns": [f"{ui}/Clothes/List/Cloth{i}" for i in range(5)],
                            "closeLevelPlayerPos": "ClosePlayerPos"}]}


def main():
    objects = world() + [hub_object(), coin_canvas(), hub_canvas()]
    # The runner's guidance: the picture tutorial with its button (under the coin counter, as in the
    # levels) and the one-time spotlight tips.
    objects += [{"template": "Runner/Tips/Tutorial"}, {"template": "Runner/Tips/FirstLevelTips"}]
    for o in objects:
        o.pop("transform_scale", None)
    scene = {"comment": "The runner's hub, written by tools/scenes/home_scene.py: edit the tool, not this file.",
             "objects": objects}
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump(scene, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
