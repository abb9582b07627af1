#!/usr/bin/env python3
"""Writes the battle pop-ups' object templates (pick, pause, victory, defeat, revive, score,
debug) and the ability icon widgets under content/resources/."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "resources")
PANEL = "UI/Atlas/Common:Panel9"


def rt(amin=(0.5, 0.5), amax=None, size=(0, 0), pos=(0, 0), pivot=None, scale=None):
    t = {"rect": True, "anchorMin": list(amin), "anchorMax": list(amax or amin), "sizeDelta": list(size),
         "anchoredPosition": list(pos)}
    if pivot:
        t["pivot"] = list(pivot)
    if scale:
        t["scale"] = [scale, scale, 1]
    return t


# The screens are laid out at 1000 units and drawn at this scale, so that they fit the
# landscape canvas (1080 units wide, about 600 high).
FIT = 0.55


FULL = dict(amin=(0, 0), amax=(1, 1))


def node(name, t, comps=(), children=(), active=True):
    n = {"name": name, "transform": t, "components": list(comps), "children": list(children)}
    if not active:
        n["active"] = False
    return n


def image(color=(1, 1, 1, 1), sprite=None, raycast=False, fill=None):
    f = {"color": list(color), "raycastTarget": raycast}
    if sprite:
        f["sprite"] = sprite
        f["type"] = "Sliced"
    if fill is not None:
        f["type"] = "Filled"
        f["fillMethod"] = "Horizontal"
        f["fillAmount"] = fill
    return {"type": "Engine.Image", "fields": f}


def text(s="", size=32, align=4, color=(1, 1, 1, 1)):
    return {"type": "Engine.Text", "fields": {"text": s, "fontSize": size, "alignment": align, "raycastTarget": False,
                                              "color": list(color)}}


def gradient(top=(1, 1, 1, 1), bottom=(0.7, 0.7, 0.7, 1)):
    return {"type": "Engine.UIGradient", "fields": {"colorFrom": list(top), "colorTo": list(bottom)}}


def group(alpha=1.0):
    return {"type": "Engine.CanvasGroup", "fields": {"alpha": alpha}}


def button(name, path, t, label="", color=(0.25, 0.45, 0.8, 1), size=30, extra=()):
    return node(name, t, [image(color, PANEL, True),
                          {"type": "RavikCommon.ButtonEx", "fields": {"targetGraphic": path + ":Engine.Image",
                                                                       "animate_Scale": True}}],
                [node("Label", rt(**FULL), [text(label, size)])] + list(extra))


def view(name, cls, fields, children, comps=()):
    return node(name, rt(**FULL), [{"type": cls, "fields": fields}] + list(comps), children)


def backdrop(alpha=0.75):
    return node("Backdrop", rt(**FULL), [image((0, 0, 0, alpha), raycast=True)])


def clip(name, length, tracks):
    return {"name": name, "length": length, "loop": False,
            "tracks": [{"path": p, "component": c, "field": f, "keys": k} for p, c, f, k in tracks]}


def write(rel, tree):
    path = os.path.join(ROOT, rel + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(tree, f, indent=1)
        f.write("\n")


# ---- ability pick (1004)
def arc(i, x, rot):
    p = "Device/Dial/Arc%d" % i
    return node("Arc%d" % i, rt(size=(300, 300), pos=(x, 120 - abs(x) * 0.25)),
                [image((0.16, 0.18, 0.26, 1), PANEL, True),
                 {"type": "RavikCommon.ButtonEx", "fields": {"targetGraphic": p + ":Engine.Image"}},
                 {"type": "Game.PickAbilityArc", "fields": {
                     "button": p + ":RavikCommon.ButtonEx", "coverList": [p + "/Cover:Engine.Image"],
                     "icon": p + "/Icon:Engine.Image", "frame": p + "/Frame:Engine.Image",
                     "background": p + ":Engine.Image", "characterIcon": p + "/CharacterBadge:Game.CharacterIcon",
                     "skillName": p + "/Name:Engine.Text", "usefulSkillFX": p + "/Glow",
                     "uIGradient": p + "/Frame:Engine.UIGradient", "newImage": p + "/New:Engine.Image"}}],
                [node("Glow", rt(size=(320, 320)), [image((1, 0.8, 0.3, 0.35), PANEL)], active=False),
                 # The highlight: a lit rim behind the arc's content.
                 node("Cover", rt(size=(316, 316)), [image((1, 0.85, 0.3, 0), PANEL)]),
                 node("Inner", rt(size=(292, 292)), [image((0.16, 0.18, 0.26, 1), PANEL)]),
                 node("Frame", rt(size=(180, 180), pos=(0, 30)), [image((1, 1, 1, 1), PANEL), gradient()]),
                 node("Icon", rt(size=(150, 150), pos=(0, 30)), [image((0.8, 0.85, 1, 1), "UI/Atlas/Common:Icon")]),
                 node("Name", rt(amin=(0, 0), amax=(1, 0), size=(-20, 70), pos=(0, 50)), [text("", 30)]),
                 # The portrait card of the one character the ability is for, small in the corner.
                 {"name": "CharacterBadge", "template": "UI/CharacterIcon", "active": False,
                  "transform": rt(size=(200, 200), pos=(105, 105), scale=0.4)},
                 node("New", rt(size=(90, 40), pos=(-100, 125)), [image((0.9, 0.2, 0.2, 1), PANEL)],
                      [node("Label", rt(**FULL), [text("NEW", 22)])])])


pick_fields = {
    "deviceRoot": "Device", "rotationPanelRoot": "Device/Dial",
    "rotationFinger": "Device/Finger",
    "unitList": ["Device/Dial/Arc0:Game.PickAbilityArc", "Device/Dial/Arc1:Game.PickAbilityArc",
                 "Device/Dial/Arc2:Game.PickAbilityArc"],
    "bgCanvasGroup": "Backdrop:Engine.CanvasGroup", "block": "Block:Engine.Image",
    "rerollButton": "Device/Reroll:RavikCommon.ButtonEx", "rerollBlocker": "Device/Reroll/Blocker:Engine.Image",
    "rerollLabel": "Device/Reroll/Count:Engine.Text", "confirmButton": "Device/Confirm:RavikCommon.ButtonEx",
    "confirmBlocker": "Device/Confirm/Blocker:Engine.Image", "instructionRoot": "Device/Instruction",
    "instructionArrow": "Device/Instruction/Arrow:Engine.Image",
    "instructionFinger": "Device/Instruction/Finger:Engine.Image", "rerollAnimation": ".:Engine.UIClipPlayer",
    "abilityContentCanvasGroup": "Device/Content:Engine.CanvasGroup",
    "abilityTitleLabel": "Device/Content/Title:Engine.Text", "abilityContentLabel": "Device/Content/Desc:Engine.Text",
    "descImage": "Device/Content/Icon:Engine.Image", "debugImage": "Device/Finger/Marker:Engine.Image"}
pick_clips = {"type": "Engine.UIClipPlayer", "fields": {"clips": [
    clip("SkillAppearAnimation", 0.3, [("Device/Dial", "", "localScale.x", [[0, 0.8], [0.3, 1]]),
                                       ("Device/Dial", "", "localScale.y", [[0, 0.8], [0.3, 1]]),
                                       ("Device/Dial", "Engine.CanvasGroup", "alpha", [[0, 0.3], [0.3, 1]])]),
    clip("RerollSkillAnimation", 0.25, [("Device/Dial", "Engine.CanvasGroup", "alpha", [[0, 0.3], [0.25, 1]])])]}}
write("PickAbility_View", view("PickAbility_View", "Game.PickAbility_View", pick_fields, [
    node("Backdrop", rt(**FULL), [image((0, 0, 0, 0.7), raycast=True), group(0)]),
    node("Device", rt(size=(1000, 1000), scale=FIT), [], [
        node("Content", rt(amin=(0.5, 1), size=(900, 260), pos=(0, -60)), [image((0.1, 0.12, 0.18, 0.95), PANEL), group(1)], [
            node("Icon", rt(amin=(0, 0.5), size=(150, 150), pos=(100, 0)), [image((1, 1, 1, 1), "UI/Atlas/Common:Icon")]),
            node("Title", rt(amin=(0, 1), amax=(1, 1), size=(-220, 60), pos=(100, -45)), [text("", 40, 3, (1, 0.85, 0.5, 1))]),
            node("Desc", rt(amin=(0, 0), amax=(1, 1), size=(-220, -110), pos=(100, -35)), [text("", 28, 0)])]),
        node("Dial", rt(size=(1000, 420), pos=(0, 80)), [group(1)], [arc(0, -330, 20), arc(1, 0, 0), arc(2, 330, -20)]),
        node("Finger", rt(size=(10, 10), pos=(0, -220)), [], [
            node("Needle", rt(size=(24, 200), pos=(0, 100), pivot=(0.5, 0)), [image((1, 0.85, 0.3, 1), PANEL)]),
            node("Marker", rt(size=(16, 16)), [image((1, 1, 1, 0.0), "UI/Atlas/Common:Icon")])]),
        button("Reroll", "Device/Reroll", rt(size=(300, 100), pos=(-260, -380)), "Reroll", (0.3, 0.3, 0.35, 1), 30, [
            node("Count", rt(amin=(0, 0), amax=(1, 0), size=(0, 40), pos=(0, -26)), [text("", 26)]),
            node("Blocker", rt(**FULL), [image((0, 0, 0, 0.5), PANEL, True)], active=False)]),
        button("Confirm", "Device/Confirm", rt(size=(300, 100), pos=(260, -380)), "OK", (0.25, 0.55, 0.3, 1), 34, [
            node("Blocker", rt(**FULL), [image((0, 0, 0, 0.5), PANEL, True)])]),
        node("Instruction", rt(size=(400, 200), pos=(0, -120)), [], [
            node("Arrow", rt(size=(300, 40), pos=(0, 40)), [image((1, 1, 1, 1), PANEL)]),
            node("Finger", rt(size=(60, 60), pos=(0, -40)), [image((1, 1, 1, 1), "UI/Atlas/Common:Pointer")])], active=False)]),
    node("Block", rt(**FULL), [image((0, 0, 0, 0), raycast=True)], active=False)], [group(1), pick_clips]))

# ---- ability icons
def icon_widget(rel, cls, extra_fields, extra_children, size):
    write(rel, node(os.path.basename(rel), rt(size=size), [
        image((0.16, 0.18, 0.26, 1), PANEL, True),
        {"type": "RavikCommon.ButtonEx", "fields": {"targetGraphic": ".:Engine.Image"}},
        {"type": cls, "fields": dict({"button": ".:RavikCommon.ButtonEx", "AbilityImage": "Icon:Engine.Image",
                                      "IconFrames": ["Frame:Engine.Image"]}, **extra_fields)}],
        [node("Frame", rt(size=(size[1] - 8, size[1] - 8), amin=(0, 0.5), pos=(size[1] / 2, 0)),
              [image((1, 1, 1, 1), PANEL)] + ([gradient()] if "uIGradient" in extra_fields else [])),
         node("Icon", rt(size=(size[1] - 24, size[1] - 24), amin=(0, 0.5), pos=(size[1] / 2, 0)),
              [image((0.8, 0.85, 1, 1), "UI/Atlas/Common:Icon")])] + extra_children))


icon_widget("UI/AbilityDisplayIcon", "Game.AbilityDisplayIcon", {"uIGradient": "Frame:Engine.UIGradient"}, [], (96, 96))
icon_widget("UI/AbilityDisplayIconDetail", "Game.AbilityDisplayIconDetail",
            {"abilityNameLabel": "Name:Engine.Text", "abilityDescLabel": "Desc:Engine.Text"},
            [node("Name", rt(amin=(0, 1), amax=(1, 1), size=(-130, 40), pos=(60, -24)), [text("", 28, 3)]),
             node("Desc", rt(amin=(0, 0), amax=(1, 1), size=(-130, -50), pos=(60, -20)), [text("", 22, 0)])], (600, 110))
write("UI/PickAbility/PickAbilityIcon", node("PickAbilityIcon", rt(size=(120, 120)), [
    {"type": "Game.PickAbilityIcon", "fields": {"frame": "Frame:Engine.Image", "iconBG": "BG:Engine.Image",
                                                "icon": "Icon:Engine.Image", "offColor_icon": [0.4, 0.4, 0.4, 1],
                                                "onColor_icon": [1, 1, 1, 1]}}],
    [node("BG", rt(**FULL), [image((0.16, 0.18, 0.26, 1), PANEL, True)]),
     node("Frame", rt(**FULL), [image((1, 1, 1, 1), PANEL)]),
     node("Icon", rt(size=(96, 96)), [image((1, 1, 1, 1), "UI/Atlas/Common:Icon")])]))

U = "UI/PickAbility/PickAbilityUnit"
write(U, node("PickAbilityUnit", rt(size=(900, 150)), [
    image((0.16, 0.18, 0.26, 1), PANEL, True),
    {"type": "RavikCommon.ButtonEx", "fields": {"targetGraphic": ".:Engine.Image"}},
    {"type": "Game.PickAbilityUnit", "fields": {
        "icon": "IconSlot/PickAbilityIcon:Game.PickAbilityIcon", "nameLabel": "Name:Engine.Text",
        "detailLabel": "Detail:Engine.Text", "cover": "Cover", "button": ".:RavikCommon.ButtonEx",
        "highlightImage": "Highlight:Engine.Image", "maskImage": "Mask:Engine.Image",
        "topFrameImage": "TopFrame:Engine.Image"}}],
    [node("Highlight", rt(**FULL), [image((1, 0.85, 0.3, 0.25), PANEL)]),
     node("TopFrame", rt(amin=(0, 1), amax=(1, 1), size=(0, 8), pos=(0, -4)), [image((1, 1, 1, 1))]),
     node("IconSlot", rt(amin=(0, 0.5), size=(120, 120), pos=(75, 0)), [], [
         {"name": "PickAbilityIcon", "template": "UI/PickAbility/PickAbilityIcon"}]),
     node("Name", rt(amin=(0, 1), amax=(1, 1), size=(-170, 50), pos=(75, -32)), [text("", 32, 3, (1, 0.85, 0.5, 1))]),
     node("Detail", rt(amin=(0, 0), amax=(1, 1), size=(-170, -64), pos=(75, -28)), [text("", 24, 0)]),
     node("Mask", rt(**FULL), [image((0, 0, 0, 0.45), PANEL)], active=False),
     node("Cover", rt(**FULL), [image((0.08, 0.09, 0.13, 1), PANEL)])]))

old_fields = {
    "deviceRoot": "Device", "bgCanvasGroup": "Backdrop:Engine.CanvasGroup",
    "rerollButton": "Device/Reroll:RavikCommon.ButtonEx", "rerollBlocker": "Device/Reroll/Blocker:Engine.Image",
    "confirmButton": "Device/Confirm:RavikCommon.ButtonEx", "confirmBlocker": "Device/Confirm/Blocker:Engine.Image",
    "abilityContentCanvasGroup": "Device/Content:Engine.CanvasGroup",
    "abilityTitleLabel": "Device/Content/Title:Engine.Text", "abilityContentLabel": "Device/Content/Desc:Engine.Text",
    "descImage": "Device/Content/Icon:Engine.Image", "unitRoot": "Device/List"}
write("PickAbility_View_Old", view("PickAbility_View_Old", "Game.PickAbility_View_Old", old_fields, [
    node("Backdrop", rt(**FULL), [image((0, 0, 0, 0.7), raycast=True), group(0)]),
    node("Device", rt(size=(1000, 1000), scale=FIT), [], [
        node("Content", rt(amin=(0.5, 1), size=(900, 220), pos=(0, -60)), [image((0.1, 0.12, 0.18, 0.95), PANEL), group(1)], [
            node("Icon", rt(amin=(0, 0.5), size=(130, 130), pos=(90, 0)), [image((1, 1, 1, 1), "UI/Atlas/Common:Icon")]),
            node("Title", rt(amin=(0, 1), amax=(1, 1), size=(-200, 60), pos=(90, -40)), [text("", 38, 3, (1, 0.85, 0.5, 1))]),
            node("Desc", rt(amin=(0, 0), amax=(1, 1), size=(-200, -100), pos=(90, -30)), [text("", 26, 0)])]),
        node("List", rt(size=(900, 500), pos=(0, 20)),
             [{"type": "Engine.VerticalLayoutGroup", "fields": {"spacing": 14, "childAlignment": 1}}]),
        button("Reroll", "Device/Reroll", rt(size=(300, 100), pos=(-260, -380)), "Reroll", (0.3, 0.3, 0.35, 1), 30, [
            node("Blocker", rt(**FULL), [image((0, 0, 0, 0.5), PANEL, True)], active=False)]),
        button("Confirm", "Device/Confirm", rt(size=(300, 100), pos=(260, -380)), "OK", (0.25, 0.55, 0.3, 1), 34, [
            node("Blocker", rt(**FULL), [image((0, 0, 0, 0.5), PANEL, True)])])])], [group(1)]))


def hud_part(name, prefix, pos):
    """A copy of the battle view's stage strip or wave counter, its references moved under `prefix`."""
    hud = json.load(open(os.path.join(ROOT, "GamePlay_View.json")))
    part = json.loads(json.dumps(next(c for c in hud["children"] if c["name"] == name)))

    def move(v):
        if isinstance(v, str) and (v == name or v.startswith(name + "/") or v.startswith(name + ":")):
            return prefix + v
        if isinstance(v, list):
            return [move(x) for x in v]
        if isinstance(v, dict):
            return {k: move(x) for k, x in v.items()}
        return v

    def walk(n):
        for c in n.get("components", []):
            c["fields"] = move(c.get("fields", {}))
        for ch in n.get("children", []):
            walk(ch)
    walk(part)
    part["transform"]["anchorMin"] = [0.5, 0.5]
    part["transform"]["anchorMax"] = [0.5, 0.5]
    part["transform"]["anchoredPosition"] = list(pos)
    return part


# ---- shared pieces of the result screens
def exp_bar(prefix):
    return node("Rank", rt(amin=(0.5, 0), size=(700, 60), pos=(0, 330)), [], [
        node("Level", rt(amin=(0, 0.5), size=(90, 60), pos=(45, 0)), [text("1", 40, 4, (1, 0.85, 0.5, 1))]),
        node("Track", rt(amin=(0, 0.5), size=(480, 24), pos=(340, 0)), [image((0.15, 0.15, 0.2, 1), PANEL)], [
            node("Fill", rt(**FULL), [image((0.35, 0.75, 1, 1), fill=0)])]),
        node("Progress", rt(amin=(1, 0.5), size=(150, 50), pos=(-60, 0)), [text("0/0", 26)])])


def cut_in():
    return {"name": "CutInCover", "template": "UI/CutInCover"}


def result_panel(title):
    return node("Panel", rt(size=(1000, 900), scale=FIT), [image((0.1, 0.12, 0.18, 0.96), PANEL, True)], [
        node("Title", rt(amin=(0.5, 1), size=(900, 80), pos=(0, -60)), [text(title, 52, 4, (1, 0.85, 0.5, 1))])])


# ---- victory (1006)
def rating_row(i, y):
    p = "Panel/Mission/Row%d" % i
    return node("Row%d" % i, rt(amin=(0.5, 1), size=(860, 70), pos=(0, y)),
                [image((0.16, 0.18, 0.26, 1), PANEL),
                 {"type": "Game.GameVictoryRatingRow", "fields": {
                     "requirementLabel": p + "/Label:Engine.Text", "rewardRoot": p + "/Rewards",
                     "starImage": p + "/Star:Engine.Image"}}],
                [node("Star", rt(amin=(0, 0.5), size=(50, 50), pos=(40, 0)), [image((1, 0.85, 0.3, 0.25), "UI/Atlas/Common:Star")]),
                 node("Label", rt(amin=(0, 0), amax=(1, 1), size=(-360, 0), pos=(-110, 0)), [text("", 26, 3)]),
                 node("Rewards", rt(amin=(1, 0.5), size=(240, 64), pos=(-130, 0)),
                      [{"type": "Engine.HorizontalLayoutGroup", "fields": {"spacing": 6, "childAlignment": 5}}])])


victory = result_panel("VICTORY")
victory["children"] += [
    node("Theater", rt(amin=(0.5, 1), size=(900, 50), pos=(0, -120)), [text("", 32)]),
    node("Mission", rt(amin=(0.5, 1), size=(900, 320), pos=(0, -320)), [], [rating_row(i, -40 - 75 * i) for i in range(4)]),
    node("Daily", rt(amin=(0.5, 1), size=(900, 320), pos=(0, -320)), [], [
        node("GradeBG", rt(size=(200, 200), pos=(-200, 0)), [image((1, 1, 1, 1), PANEL)]),
        node("Grade", rt(size=(160, 160), pos=(-200, 0)), [image((1, 1, 1, 1), "UI/Atlas/Common:Icon")]),
        node("Score", rt(size=(400, 80), pos=(150, 0)), [text("0", 56)])]),
    node("Drops", rt(amin=(0.5, 0), size=(860, 130), pos=(0, 190)),
         [{"type": "Engine.HorizontalLayoutGroup", "fields": {"spacing": 10, "childAlignment": 4}}]),
    node("Gold", rt(amin=(0.5, 0), size=(400, 50), pos=(0, 100)), [text("0", 36, 4, (1, 0.85, 0.3, 1))]),
    exp_bar("Panel"),
    button("Confirm", "Panel/Confirm", rt(amin=(0.5, 0), size=(320, 90), pos=(0, -20)), "OK", (0.25, 0.55, 0.3, 1), 36),
]
write("GameVictory_View", view("GameVictory_View", "Game.GameVictory_View", {
    "theaterNameLabel": "Panel/Theater:Engine.Text", "itemIconRoot": "Panel/Drops",
    "goldText": "Panel/Gold:Engine.Text", "missionRoot": "Panel/Mission",
    "missionPanelObject": "Panel/Mission",
    "ratingUnitList": ["Panel/Mission/Row%d:Game.GameVictoryRatingRow" % i for i in range(4)],
    "dailyMissionResultPanelObject": "Panel/Daily", "gradeImage": "Panel/Daily/Grade:Engine.Image",
    "gradeBGImage": "Panel/Daily/GradeBG:Engine.Image", "scoreText": "Panel/Daily/Score:Engine.Text",
    "confirmButton": "Panel/Confirm:RavikCommon.ButtonEx", "screenOnClickButton": "TapArea:RavikCommon.ButtonEx",
    "characterLargeViewRoot": "Character", "playerExpBarImage": "Panel/Rank/Track/Fill:Engine.Image",
    "playerLevelLabel": "Panel/Rank/Level:Engine.Text", "playerExpProgressLabel": "Panel/Rank/Progress:Engine.Text",
    "animator": ".:Engine.UIClipPlayer"}, [
    backdrop(0.8),
    node("TapArea", rt(**FULL), [image((0, 0, 0, 0), raycast=True),
                                 {"type": "RavikCommon.ButtonEx", "fields": {"targetGraphic": "TapArea:Engine.Image"}}]),
    node("Character", rt(amin=(0, 0), size=(10, 10))),
    victory], [{"type": "Engine.UIClipPlayer", "fields": {"clips": [
        clip("VictoryViewSimpleAnim", 0.4, [("Panel", "", "localScale.x", [[0, 0.9], [0.4, 1]]),
                                            ("Panel", "", "localScale.y", [[0, 0.9], [0.4, 1]])])]}}]))

# ---- revive offer (1012)
revive = node("Panel", rt(size=(1000, 800), scale=FIT), [image((0.1, 0.12, 0.18, 0.96), PANEL, True)], [
    node("Title", rt(amin=(0.5, 1), size=(900, 80), pos=(0, -60)), [text("DEFEATED", 52, 4, (1, 0.4, 0.35, 1))]),
    node("Gems", rt(amin=(1, 1), size=(260, 50), pos=(-150, -40)), [text("0", 30, 5)]),
    node("Center", rt(amin=(0.5, 1), size=(900, 220), pos=(0, -250)), [group(0)], [
        hud_part("StageProgress", "Panel/Center/", (0, 50)),
        node("Waves", rt(size=(800, 60), pos=(0, -50)), [], [hud_part("WaveProgress", "Panel/Center/Waves/", (0, 0))])]),
    node("CountDown", rt(amin=(0.5, 0.5), size=(800, 30), pos=(0, -20)), [group(0)], [
        node("Track", rt(**FULL), [image((0.15, 0.15, 0.2, 1), PANEL)]),
        node("Bar", rt(**FULL), [image((1, 0.55, 0.3, 1), fill=1)])]),
    node("Revive", rt(amin=(0.5, 0), size=(900, 120), pos=(0, 240)), [group(0)], [
        button("Ad", "Panel/Revive/Ad", rt(size=(400, 110), pos=(-215, 0)), "", (0.25, 0.5, 0.8, 1), 30),
        button("Gem", "Panel/Revive/Gem", rt(size=(400, 110), pos=(215, 0)), "", (0.55, 0.3, 0.75, 1), 30)]),
    node("Exit", rt(amin=(0.5, 0), size=(320, 90), pos=(0, 90)), [group(0)], [
        button("Button", "Panel/Exit/Button", rt(**FULL), "Exit", (0.35, 0.35, 0.4, 1), 32)])])
write("GameDefeatRevive_View", view("GameDefeatRevive_View", "Game.GameDefeatRevive_View", {
    "cutInCover": "CutInCover:Game.CutInCover", "exitButton": "Panel/Exit/Button:RavikCommon.ButtonEx",
    "exitButtonCanvasGroup": "Panel/Exit:Engine.CanvasGroup", "reviveAdsButton": "Panel/Revive/Ad:RavikCommon.ButtonEx",
    "reviveAdsLabel": "Panel/Revive/Ad/Label:Engine.Text", "reviveGemsButton": "Panel/Revive/Gem:RavikCommon.ButtonEx",
    "reviveGemsCostLabel": "Panel/Revive/Gem/Label:Engine.Text", "reviveButtonCanvasGroup": "Panel/Revive:Engine.CanvasGroup",
    "countDownBar": "Panel/CountDown/Bar:Engine.Image", "countDownCanvasGroup": "Panel/CountDown:Engine.CanvasGroup",
    "canvasGroup": ".:Engine.CanvasGroup", "gemCountLabel": "Panel/Gems:Engine.Text",
    "centerCanvasGroup": "Panel/Center:Engine.CanvasGroup", "waveCompletenessRoot": "Panel/Center/Waves",
    "stageProgress": "Panel/Center/StageProgress:Game.StageProgress",
    "waveProgress": "Panel/Center/Waves/WaveProgress:Game.WaveProgress"},
    [backdrop(0.8), revive, cut_in()], [group(1)]))

# ---- defeat result (1007)
defeat = result_panel("DEFEAT")
defeat["children"] += [
    node("Gems", rt(amin=(1, 1), size=(260, 50), pos=(-150, -40)), [text("0", 30, 5)]),
    node("Drops", rt(amin=(0.5, 0.5), size=(860, 130), pos=(0, 100)),
         [{"type": "Engine.HorizontalLayoutGroup", "fields": {"spacing": 10, "childAlignment": 4}}]),
    node("Gold", rt(amin=(0.5, 0.5), size=(400, 50), pos=(0, -20)), [text("0", 36, 4, (1, 0.85, 0.3, 1))]),
    exp_bar("Panel"),
    node("Exit", rt(amin=(0.5, 0), size=(320, 90), pos=(0, 90)), [group(0)], [
        button("Button", "Panel/Exit/Button", rt(**FULL), "Exit", (0.35, 0.35, 0.4, 1), 32)])]
write("GameDefeat_View", view("GameDefeat_View", "Game.GameDefeat_View", {
    "cutInCover": "CutInCover:Game.CutInCover", "exitButton": "Panel/Exit/Button:RavikCommon.ButtonEx",
    "exitButtonCanvasGroup": "Panel/Exit:Engine.CanvasGroup", "canvasGroup": ".:Engine.CanvasGroup",
    "gemCountLabel": "Panel/Gems:Engine.Text", "itemIconRoot": "Panel/Drops",
    "goldText": "Panel/Gold:Engine.Text", "playerExpBarImage": "Panel/Rank/Track/Fill:Engine.Image",
    "playerLevelLabel": "Panel/Rank/Level:Engine.Text", "playerExpProgressLabel": "Panel/Rank/Progress:Engine.Text"},
    [backdrop(0.8), defeat, cut_in()], [group(1)]))

# ---- pause (1005)
def localized(term, size, align=4, color=(1, 1, 1, 1)):
    return [text("", size, align, color), {"type": "Game.LocalizeText", "fields": {"term": term}}]


def selector_row(name, term, setting, x):
    p = "Panel/Settings/%s/Selector" % name

    def choice(label, side):
        return node(label + "Button", rt(amin=(side, 0.5), size=(125, 70), pos=(62 if side == 0 else -62, 0)),
                    [image((0.3, 0.3, 0.35, 1), PANEL, True),
                     {"type": "RavikCommon.ButtonEx", "fields": {"targetGraphic": p + "/%sButton:Engine.Image" % label}}],
                    [node("Label", rt(**FULL), localized("UI/" + label, 26))])
    return node(name, rt(size=(490, 80), pos=(x, 0)), [], [
        node("Label", rt(amin=(0, 0.5), size=(220, 70), pos=(110, 0)), localized(term, 26, 3)),
        node("Selector", rt(amin=(1, 0.5), size=(260, 70), pos=(-130, 0)),
             [{"type": "Game.SettingSelector", "fields": {
                 "SettingType": setting, "onObject": p + "/OnMark", "offObject": p + "/OffMark",
                 "OnButton": p + "/OnButton:RavikCommon.ButtonEx", "OffButton": p + "/OffButton:RavikCommon.ButtonEx"}}],
             [choice("On", 0), choice("Off", 1),
              node("OnMark", rt(size=(125, 6), pos=(-67, -38)), [image((0.3, 0.8, 0.45, 1))]),
              node("OffMark", rt(size=(125, 6), pos=(67, -38)), [image((0.8, 0.4, 0.3, 1))])])])


pause = node("Panel", rt(size=(1100, 900), scale=FIT), [image((0.1, 0.12, 0.18, 0.96), PANEL, True)], [
    node("Theater", rt(amin=(0.5, 1), size=(1000, 70), pos=(0, -55)), [text("", 44, 4, (1, 0.85, 0.5, 1))]),
    node("Strip", rt(amin=(0.5, 1), size=(1000, 90), pos=(0, -140))),
    node("Stage", rt(amin=(0.5, 1), size=(1000, 40), pos=(0, -200)), [text("", 28)]),
    node("Abilities", rt(amin=(0.5, 1), size=(1000, 110), pos=(0, -290)),
         [{"type": "Engine.HorizontalLayoutGroup", "fields": {"spacing": 12, "childAlignment": 4,
                                                              "childControlWidth": False, "childForceExpandWidth": False,
                                                              "childControlHeight": False}}]),
    node("AbilityDesc", rt(amin=(0.5, 1), size=(1000, 200), pos=(0, -460)), [image((0.16, 0.18, 0.26, 1), PANEL)], [
        node("Title", rt(amin=(0, 1), amax=(1, 1), size=(-40, 50), pos=(0, -30)), [text("------", 32, 3)]),
        node("Desc", rt(amin=(0, 0), amax=(1, 1), size=(-40, -70), pos=(0, -30)), [text("----------", 24, 0)])]),
    node("Settings", rt(amin=(0.5, 0), size=(1000, 90), pos=(0, 210)), [], [
        selector_row("GraphicQuality", "UI/GraphicQuality", "HighGraphicQuality", -250),
        selector_row("PostProcessing", "UI/PostProcessing", "VisualEffectOn", 250)]),
    button("Setting", "Panel/Setting", rt(amin=(1, 1), size=(90, 90), pos=(-60, -55)), "⚙", (0.3, 0.3, 0.35, 1), 36),
    button("Retry", "Panel/Retry", rt(amin=(0.5, 0), size=(300, 100), pos=(-340, 80)), "Retry", (0.35, 0.35, 0.4, 1)),
    button("GiveUp", "Panel/GiveUp", rt(amin=(0.5, 0), size=(300, 100), pos=(0, 80)), "Give up", (0.6, 0.25, 0.25, 1)),
    button("Continue", "Panel/Continue", rt(amin=(0.5, 0), size=(300, 100), pos=(340, 80)), "Continue", (0.25, 0.55, 0.3, 1))])
write("GamePlayPause_View", view("GamePlayPause_View", "Game.GamePlayPause_View", {
    "theaterNameLabel": "Panel/Theater:Engine.Text", "progressIconRoot": "Panel/Strip",
    "stageLabel": "Panel/Stage:Engine.Text", "abilityIconRoot": "Panel/Abilities",
    "abilityDescriptionPanel": "Panel/AbilityDesc", "abilityTitleLabel": "Panel/AbilityDesc/Title:Engine.Text",
    "abilityDescriptionLabel": "Panel/AbilityDesc/Desc:Engine.Text", "settingPanelRoot": "Panel/Settings",
    "graphicQualitySelector": "Panel/Settings/GraphicQuality/Selector:Game.SettingSelector",
    "postProcessingSelector": "Panel/Settings/PostProcessing/Selector:Game.SettingSelector",
    "retryButton": "Panel/Retry:RavikCommon.ButtonEx", "giveUpButton": "Panel/GiveUp:RavikCommon.ButtonEx",
    "backButton": "Panel/Continue:RavikCommon.ButtonEx", "settingButton": "Panel/Setting:RavikCommon.ButtonEx"},
    [backdrop(0.7), pause]))

# ---- score result (1010)
def digits(name, y):
    return node(name, rt(amin=(0.5, 1), size=(500, 50), pos=(150, y)),
                [text("0", 34, 5), {"type": "Game.DigitJumpText", "fields": {"label": "Panel/%s:Engine.Text" % name}}])


score = result_panel("SCORE")
score["children"] += [
    node("Stage", rt(amin=(0.5, 1), size=(900, 50), pos=(0, -120)), [text("", 30)]),
    digits("Base", -220), digits("Break", -290), digits("Immune", -360),
    node("Survive", rt(amin=(0.5, 1), size=(500, 50), pos=(150, -430)), [text("x0.0", 34, 5)]),
    node("Final", rt(amin=(0.5, 1), size=(500, 70), pos=(150, -520)), [text("", 48, 5, (1, 0.85, 0.3, 1))]),
    node("NewHigh", rt(amin=(0.5, 1), size=(300, 50), pos=(-250, -520)), [text("NEW", 34, 4, (1, 0.3, 0.3, 1))]),
    node("MVP", rt(amin=(0, 0.5), size=(300, 400), pos=(180, -80))),
    button("Close", "Panel/Close", rt(amin=(0.5, 0), size=(320, 90), pos=(0, 80)), "OK", (0.25, 0.55, 0.3, 1), 36)]
write("GamePlayScoreResult_View", view("GamePlayScoreResult_View", "Game.GamePlayScoreResult_View", {
    "stageNameLabel": "Panel/Stage:Engine.Text", "baseScoreLabel": "Panel/Base:Game.DigitJumpText",
    "breakBonusLabel": "Panel/Break:Game.DigitJumpText", "attackImmunedBonusLabel": "Panel/Immune:Game.DigitJumpText",
    "characterSurviveBonusLabel": "Panel/Survive:Engine.Text", "finalScoreLabel": "Panel/Final:Engine.Text",
    "newHighScoreObject": "Panel/NewHigh", "mvpRoot": "Panel/MVP",
    "closeButton": "Panel/Close:RavikCommon.ButtonEx"}, [backdrop(0.8), score]))

# ---- debug views (1002, 1003, 1011)
write("BuffDebug_View", view("BuffDebug_View", "Game.BuffDebug_View", {"label": "Label:Engine.Text"}, [
    node("Label", rt(amin=(0, 0), amax=(0.5, 1), size=(-40, -200), pos=(0, 0)), [text("", 22, 0, (1, 1, 1, 0.9))])]))
write("SkillSetup_View", view("SkillSetup_View", "Game.SkillSetup_View", {
    "buttonRoot": "Buttons", "buttonTemplate": "Buttons/Template"}, [
    node("Buttons", rt(amin=(1, 0), amax=(1, 1), size=(240, -300), pos=(-140, 0)),
         [{"type": "Engine.VerticalLayoutGroup", "fields": {"spacing": 8, "childAlignment": 1}}], [
             button("Template", "Buttons/Template", rt(size=(220, 80)), "", (0.3, 0.3, 0.35, 1), 20)])]))
# The template button stays inactive; the view clones it.
sk = json.load(open(os.path.join(ROOT, "SkillSetup_View.json")))
sk["children"][0]["children"][0]["active"] = False
write("SkillSetup_View", sk)
end = result_panel("TEST BUILD")
end["children"] += [
    node("ExitGroup", rt(amin=(0.5, 0.5), size=(320, 100), pos=(-200, -100)), [group(0)], [
        button("Exit", "Panel/ExitGroup/Exit", rt(**FULL), "Exit", (0.6, 0.25, 0.25, 1))]),
    node("RestartGroup", rt(amin=(0.5, 0.5), size=(320, 100), pos=(200, -100)), [group(0)], [
        button("Restart", "Panel/RestartGroup/Restart", rt(**FULL), "Restart", (0.25, 0.55, 0.3, 1))])]
write("TestBuildGameEnd_View", view("TestBuildGameEnd_View", "Game.TestBuildGameEnd_View", {
    "cutInCover": "CutInCover:Game.CutInCover", "RestartCover": "RestartCover:Engine.CanvasGroup",
    "exitButton": "Panel/ExitGroup/Exit:RavikCommon.ButtonEx", "restartButton": "Panel/RestartGroup/Restart:RavikCommon.ButtonEx",
    "exitButtonCanvasGroup": "Panel/ExitGroup:Engine.CanvasGroup",
    "restartButtonCanvasGroup": "Panel/RestartGroup:Engine.CanvasGroup", "canvasGroup": ".:Engine.CanvasGroup"},
    [backdrop(0.8), end, cut_in(),
     node("RestartCover", rt(**FULL), [image((0, 0, 0, 1), raycast=True), {"type": "Engine.CanvasGroup",
                                                                          "fields": {"alpha": 0, "blocksRaycasts": False}}])],
    [group(1)]))
