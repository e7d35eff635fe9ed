#!/usr/bin/env python3
"""Writes the developer scene "TipsDemo" (assets/scenes/TipsDemo.json): the first runner level as it
stands in assets/scenes/RunningScene1.json with the runner's guidance added beside it, so the tips can
be seen and photographed before the levels carry them:

    python3 tools/scenes/tips_demo.py       # rewrites the scene file

- the one-time spotlight tips (Runner/Tips/FirstLevelTips) for the level's controls,
- the paged picture tutorial with its button (Runner/Tips/Tutorial, replacing the level's "xsjc"),
- a place tip before the first pond (Runner/Tips/PlaceTip),
- the arrow trail from the player to the finish flag (Hint on the player),
- the goal banner (Runner/Tips/GoalBanner; it shows only in scenes named "RunningScene...").
"""
import json
import os

HERE = os.path.dirname(__file__)
LEVEL = os.path.join(HERE, "..", "..", "assets", "scenes", "RunningScene1.json")
OUT = os.path.join(HERE, "..", "..", "assets", "scenes", "TipsDemo.json")


def main():
    with open(LEVEL, encoding="utf-8") as f:
        scene = json.load(f)
    objects = [o for o in scene["objects"] if o.get("name") != "xsjc"]
    for o in objects:
        if o.get("name") == "Player":
            o["components"].append({"type": "Hint", "arrow": "Images/Runner/HintArrow", "target": "FinishTop",
                                    "arrowSpacing": 2.5})
    objects += [
        {"template": "Runner/Tips/Tutorial"},
        {"template": "Runner/Tips/FirstLevelTips"},
        {"template": "Runner/Tips/GoalBanner"},
        {"template": "Runner/Tips/PlaceTip", "name": "PondTip", "transform": {"position": [0, 0, 22]},
         "components": [{"type": "BoxCollider", "size": [8, 4, 2]}, {"type": "NewPlayer3D", "tipName": "PondTip"}],
         "children": [{"name": "Tip", "components": [{"type": "NewPlayerTipUI", "tip": "前方是水池，点击跳跃按钮跳过去！",
                                                       "place": "Left", "tipPlace": "GameCanvas/New_JumpBtn"}]}]},
    ]
    out = {"comment": "Developer scene written by tools/scenes/tips_demo.py: RunningScene1 with the runner's "
                      "tips, tutorial, place tip, arrow trail and goal banner. Do not edit by hand.",
           "objects": objects}
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump(out, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
