#!/usr/bin/env python3
"""Writes the built-in GUI skin: its small textures (GameSkin/*.png) and its entries in resources.json
(the GUISkin behaviour 11000 and its textures 11001-11026), kept together in one block at the end of
the file. Run it again after changing a style; other entries of resources.json stay as they are."""
import json
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "resources.json")
FONT_ID = 10102  # the built-in GUI font, referenced when resources.json holds it

# File ID, texture name, (fill, edge) colours as RGBA bytes; every texture is 16 x 16 with a 2-pixel edge
TEXTURES = [
    (11001, "box", (40, 40, 48, 200), (90, 90, 104, 230)),
    (11002, "button active", (30, 60, 110, 255), (150, 180, 230, 255)),
    (11003, "button hover", (80, 80, 96, 255), (170, 170, 190, 255)),
    (11004, "button on hover", (60, 100, 160, 255), (190, 210, 240, 255)),
    (11005, "button on", (50, 90, 150, 255), (150, 180, 230, 255)),
    (11006, "button", (64, 64, 76, 255), (130, 130, 146, 255)),
    (11007, "horizontal scrollbar thumb", (110, 110, 124, 255), (160, 160, 176, 255)),
    (11008, "horizontal scrollbar", (30, 30, 36, 220), (60, 60, 70, 230)),
    (11009, "horizontalslider", (30, 30, 36, 220), (60, 60, 70, 230)),
    (11010, "slider thumb active", (60, 100, 170, 255), (180, 200, 240, 255)),
    (11011, "slider thumb", (120, 120, 136, 255), (180, 180, 196, 255)),
    (11012, "slidert humb hover", (140, 140, 160, 255), (200, 200, 216, 255)),
    (11013, "toggle active", (30, 60, 110, 255), (150, 180, 230, 255)),
    (11014, "toggle hover", (80, 80, 96, 255), (170, 170, 190, 255)),
    (11015, "toggle on hover", (90, 170, 90, 255), (200, 240, 200, 255)),
    (11016, "toggle on", (70, 150, 70, 255), (170, 220, 170, 255)),
    (11017, "toggle on active", (50, 120, 50, 255), (170, 220, 170, 255)),
    (11018, "toggle", (64, 64, 76, 255), (130, 130, 146, 255)),
    (11019, "vertical scrollbar thumb", (110, 110, 124, 255), (160, 160, 176, 255)),
    (11020, "vertical scrollbar", (30, 30, 36, 220), (60, 60, 70, 230)),
    (11021, "verticalslider", (30, 30, 36, 220), (60, 60, 70, 230)),
    (11022, "window on", (44, 48, 60, 240), (120, 140, 190, 255)),
    (11023, "window", (40, 40, 48, 240), (90, 90, 104, 255)),
    (11024, "textfield", (20, 20, 24, 255), (90, 90, 104, 255)),
    (11025, "textfield on", (24, 24, 32, 255), (120, 140, 190, 255)),
    (11026, "textfield hover", (28, 28, 34, 255), (130, 130, 146, 255)),
]
TEXTURE_ID = {name: fid for fid, name, _, _ in TEXTURES}


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def write_textures():
    for _, name, fill, edge in TEXTURES:
        data = png(16, 16, lambda x, y: edge if min(x, y, 15 - x, 15 - y) < 2 else fill)
        with open(os.path.join(HERE, "GameSkin", name + ".png"), "wb") as out:
            out.write(data)


WHITE = {"r": 1, "g": 1, "b": 1, "a": 1}
GREY = {"r": 0.8, "g": 0.8, "b": 0.8, "a": 1}


def state(texture=None, color=WHITE):
    return {"m_Background": {"id": TEXTURE_ID[texture]} if texture else {"id": 0}, "m_TextColor": color}


def offset(left=0, right=0, top=0, bottom=0):
    return {"m_Left": left, "m_Right": right, "m_Top": top, "m_Bottom": bottom}


def style(name, normal=None, hover=None, active=None, focused=None, on_normal=None, on_hover=None, on_active=None,
          on_focused=None, border=(0, 0, 0, 0), padding=(0, 0, 0, 0), margin=(0, 0, 0, 0), alignment=0, word_wrap=False,
          clipping=1, image_position=0, fixed_width=0, fixed_height=0, stretch_width=True, stretch_height=False,
          color=WHITE):
    return {
        "m_Name": name,
        "m_Normal": state(normal, color), "m_Hover": state(hover, color), "m_Active": state(active, color),
        "m_Focused": state(focused, color), "m_OnNormal": state(on_normal, color), "m_OnHover": state(on_hover, color),
        "m_OnActive": state(on_active, color), "m_OnFocused": state(on_focused, color),
        "m_Border": offset(*border), "m_Padding": offset(*padding), "m_Margin": offset(*margin), "m_Overflow": offset(),
        "m_ImagePosition": image_position, "m_Alignment": alignment, "m_WordWrap": word_wrap, "m_TextClipping": clipping,
        "m_ContentOffset": {"x": 0, "y": 0}, "m_FixedWidth": fixed_width, "m_FixedHeight": fixed_height,
        "m_StretchWidth": stretch_width, "m_StretchHeight": stretch_height,
    }


MIDDLE_CENTER, UPPER_LEFT, MIDDLE_LEFT = 4, 0, 3


def skin_fields(font_present):
    button = dict(normal="button", hover="button hover", active="button active", on_normal="button on",
                  on_hover="button on hover", on_active="button active", border=(6, 6, 6, 6), padding=(6, 6, 3, 3),
                  margin=(4, 4, 4, 4), alignment=MIDDLE_CENTER)
    field = dict(normal="textfield", hover="textfield hover", focused="textfield on", on_normal="textfield on",
                 border=(4, 4, 4, 4), padding=(3, 3, 3, 3), margin=(4, 4, 4, 4), clipping=1)
    fields = {
        "m_Font": {"id": FONT_ID} if font_present else {"id": 0},
        "m_box": style("box", normal="box", border=(6, 6, 6, 6), padding=(4, 4, 4, 4), margin=(4, 4, 4, 4),
                       alignment=1, color=GREY),
        "m_button": style("button", **button),
        "m_toggle": style("toggle", normal="toggle", hover="toggle hover", active="toggle active", on_normal="toggle on",
                          on_hover="toggle on hover", on_active="toggle on active", border=(14, 0, 14, 0),
                          padding=(15, 0, 3, 0), margin=(4, 4, 4, 4), image_position=0, alignment=UPPER_LEFT),
        "m_label": style("label", padding=(3, 3, 3, 3), margin=(4, 4, 4, 4), word_wrap=True, alignment=UPPER_LEFT),
        "m_textField": style("textfield", **field),
        "m_textArea": style("textarea", word_wrap=True, **field),
        "m_window": style("window", normal="window", on_normal="window on", border=(8, 8, 18, 8),
                          padding=(8, 8, 18, 8), alignment=1, stretch_width=False),
        "m_horizontalSlider": style("horizontalslider", normal="horizontalslider", border=(3, 3, 0, 0),
                                    padding=(-1, -1, 0, 0), margin=(4, 4, 4, 4), fixed_height=12, stretch_width=True),
        "m_horizontalSliderThumb": style("horizontalsliderthumb", normal="slider thumb", hover="slidert humb hover",
                                         active="slider thumb active", border=(4, 4, 0, 0), padding=(6, 6, 0, 0),
                                         fixed_height=12, stretch_width=False),
        "m_verticalSlider": style("verticalslider", normal="verticalslider", border=(0, 0, 3, 3),
                                  padding=(0, 0, -1, -1), margin=(4, 4, 4, 4), fixed_width=12, stretch_width=False,
                                  stretch_height=True),
        "m_verticalSliderThumb": style("verticalsliderthumb", normal="slider thumb", hover="slidert humb hover",
                                       active="slider thumb active", border=(0, 0, 4, 4), padding=(0, 0, 6, 6),
                                       fixed_width=12, stretch_width=False),
        "m_horizontalScrollbar": style("horizontalscrollbar", normal="horizontal scrollbar", border=(9, 9, 0, 0),
                                       margin=(4, 4, 1, 4), fixed_height=15),
        "m_horizontalScrollbarThumb": style("horizontalscrollbarthumb", normal="horizontal scrollbar thumb",
                                            border=(6, 6, 0, 0), padding=(6, 6, 0, 0), fixed_height=13),
        "m_horizontalScrollbarLeftButton": style("horizontalscrollbarleftbutton", stretch_width=False),
        "m_horizontalScrollbarRightButton": style("horizontalscrollbarrightbutton", stretch_width=False),
        "m_verticalScrollbar": style("verticalscrollbar", normal="vertical scrollbar", border=(0, 0, 9, 9),
                                     padding=(0, 0, 1, 1), margin=(1, 4, 4, 4), fixed_width=15, stretch_width=False,
                                     stretch_height=True),
        "m_verticalScrollbarThumb": style("verticalscrollbarthumb", normal="vertical scrollbar thumb",
                                          border=(0, 0, 6, 6), padding=(0, 0, 6, 6), fixed_width=15,
                                          stretch_width=False, stretch_height=True),
        "m_verticalScrollbarUpButton": style("verticalscrollbarupbutton", stretch_width=False),
        "m_verticalScrollbarDownButton": style("verticalscrollbardownbutton", stretch_width=False),
        "m_ScrollView": style("scrollview"),
        "m_CustomStyles": [],
        "m_Settings": {"m_DoubleClickSelectsWord": True, "m_TripleClickSelectsLine": True, "m_CursorColor": WHITE,
                       "m_CursorFlashSpeed": -1, "m_SelectionColor": {"r": 0.5, "g": 0.5, "b": 1, "a": 1}},
        "m_Script": {"id": 12001},
        "m_Name": "GameSkin",
    }
    return fields


def main():
    write_textures()
    with open(RESOURCES) as source:
        resources = json.load(source)
    ours = set(range(11000, 11027))
    kept = [entry for entry in resources["objects"] if entry.get("id") not in ours]
    font_present = any(entry.get("id") == FONT_ID for entry in kept)
    block = [{"id": 11000, "class": "MonoBehaviour", "script": {"class": "GUISkin", "assembly": "Krelo Engine Special"},
              "fields": skin_fields(font_present)}]
    for fid, name, _, _ in TEXTURES:
        block.append({"id": fid, "class": "Texture2D",
                      "image": {"file": "GameSkin/" + name + ".png", "format": "RGBA32", "mipMaps": False},
                      "fields": {"m_Name": name}})
    # The other entries keep their text: only the skin's own lines (one per entry) are replaced
    with open(RESOURCES) as source:
        text = source.read()
    lines = [line for line in text.rstrip().split("\n") if not any(line.lstrip().startswith('{"id": %d,' % i) for i in ours)]
    close = max(i for i, line in enumerate(lines) if line.strip() == "]")
    if not lines[close - 1].rstrip().endswith(",") and lines[close - 1].strip() != "[":
        lines[close - 1] = lines[close - 1].rstrip() + ","
    ours_text = [json.dumps(entry, separators=(", ", ": ")) for entry in block]
    lines[close:close] = ["    " + line + ("," if i + 1 < len(ours_text) else "") for i, line in enumerate(ours_text)]
    with open(RESOURCES, "w") as out:
        out.write("\n".join(lines) + "\n")

if __name__ == "__main__":
    main()
