#!/usr/bin/python3
"""Draws every picture, sound, script and table the program carries, and the default
board skin library, into the source tree; running it again gives the same bytes.

    tools/art/art.py [--root DIR] [--sheet PNG]

--root is the repository (default: two folders up). --sheet also writes a contact
sheet of the face, every dialog, every button pair and the pieces (default
/tmp/pallomar-art/contact.png); it never goes into the repository."""

import argparse
import glob
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import board  # noqa: E402
import draw  # noqa: E402
import faces  # noqa: E402
import layouts  # noqa: E402
import sounds  # noqa: E402



def quality(name):
    """The digit font is ANDed and ORed onto the face and the masks cut the pieces out:
    JPEG noise there shows as a tint or a halo, so they are stored nearly lossless.
    The large pictures take a little less than the small ones."""
    if name in ("DIGITS", "DIGITS_") or name.endswith("MASK"):
        return 100
    return 92 if name in ("FACE2D", "F", "F_") else 96


def thumb_bitmap():
    """Resource 145: the 7 x 4 scroll thumb of the move list, a 24-bit .bmp file."""
    rows = [[(250, 228, 150)] * 7, [(226, 190, 96)] * 7, [(196, 158, 70)] * 7, [(120, 92, 36)] * 7]
    for r in rows:
        r[0] = r[-1] = (140, 108, 44)
    w, h = 7, 4
    stride = (w * 3 + 3) & ~3
    data = b""
    for row in reversed(rows):            # bottom-up
        line = b"".join(bytes((b, g, r)) for r, g, b in row)
        data += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


# Where the 72 x 72 icon is cut from the main face: around the knight emblem.
ICON_AT = (34, 18)
ICON_SIZE = 72
# The sizes a desktop's icon theme asks for, scaled from the same cut.
THEME_ICON_SIZES = (48, 64, 128, 256)


def write_icons(root):
    """The program's icon (the desktop entry's and the window's): the emblem of the
    face as the program decodes it, at 72 x 72, and the theme's sizes scaled from it
    (app/icons/NxN/pallomar.png)."""
    from PIL import Image
    emblem = Image.open(os.path.join(root, "resources", "jpeg", "FACE2D.jpg")).convert("RGB")
    icon = emblem.crop(ICON_AT + (ICON_AT[0] + ICON_SIZE, ICON_AT[1] + ICON_SIZE))
    icon.save(os.path.join(root, "app", "pallomar.png"), optimize=False)
    for size in THEME_ICON_SIZES:
        folder = os.path.join(root, "app", "icons", "%dx%d" % (size, size))
        os.makedirs(folder, exist_ok=True)
        icon.resize((size, size), Image.LANCZOS).save(
            os.path.join(folder, "pallomar.png"), optimize=False)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_pictures(folder, pictures):
    """Writes NAME.jpg for each picture and removes pictures no longer drawn."""
    os.makedirs(folder, exist_ok=True)
    for old in glob.glob(os.path.join(folder, "*.jpg")):
        if os.path.basename(old)[:-4] not in pictures:
            os.remove(old)
    for name, img in sorted(pictures.items()):
        draw.save_jpeg(img, os.path.join(folder, name + ".jpg"), quality(name))


def executable_pictures():
    pics = {"FACE2D": faces.main_face(), "EXITDLG": faces.face_exit(),
            "BLACK_WHITE": faces.face_black_white(),
            "LOAD_DLG": faces.face_slots("Load game", "Double-click a slot, or choose it and press Enter"),
            "SAVE_DLG": faces.face_slots("Save game", "Type a title into a slot and press Enter"),
            "PREFERENCES1": faces.face_preferences(), "FSEARCH": faces.face_search(),
            "FSECONDARY": faces.face_secondary(), "MESSAGE": faces.face_message(),
            "PROMOTION": faces.face_promotion(), "FLEVEL": faces.face_level()}
    # Each button is drawn over what lies under it on the first face that places it.
    placements = [("FACE2D", name, x, y) for name, _, x, y in layouts.MAIN_BUTTONS]
    for (face, _, _), elements in layouts.DIALOGS.values():
        for e in elements:
            if e[0] == "jbut":
                words = [w for w in e[1:] if w not in ("check", "radio")]
                placements.append((face.upper(), words[0], words[2], words[3]))
    for face, name, x, y in placements:
        if name not in faces.BACKGROUNDS and face in pics:
            w, h = faces.button_size(name)
            faces.BACKGROUNDS[name] = pics[face].crop((x, y, x + w, y + h))
    pics.update(faces.button_pairs())
    pics.update(faces.field_labels(draw.PANEL))
    pics["DIGITS"], pics["DIGITS_"] = faces.digit_font()
    return pics


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    ap.add_argument("--sheet", default="/tmp/pallomar-art/contact.png")
    args = ap.parse_args()
    res = os.path.join(args.root, "resources")
    skin = os.path.join(args.root, "skins", "skin01")

    write_pictures(os.path.join(res, "jpeg"), executable_pictures())
    for name, data in layouts.scripts().items():
        write(os.path.join(res, "txt", name + ".txt"), data)
    for name, data in sounds.make().items():
        write(os.path.join(res, "wave", name + ".wav"), data)
    write(os.path.join(res, "bitmap", "145.bmp"), thumb_bitmap())
    write(os.path.join(res, "accelerators", "141.txt"), layouts.accelerators())
    for name, text in layouts.STRINGS.items():
        write(os.path.join(res, "string", name + ".txt"), text.encode("utf-8"))
    for name, data in layouts.dialog_templates().items():
        write(os.path.join(res, "dialog", name + ".txt"), data)

    write_icons(args.root)

    skin_pictures, skin_texts = board.make()
    write_pictures(os.path.join(skin, "jpeg"), skin_pictures)
    for name, data in skin_texts.items():
        write(os.path.join(skin, "txt", name + ".txt"), data)

    if args.sheet:
        import contact
        contact.make(args.root, args.sheet)
        print("contact sheet:", args.sheet)


if __name__ == "__main__":
    main()
