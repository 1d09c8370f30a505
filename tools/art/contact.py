"""A contact sheet for looking at the artwork as the program shows it: the pictures are
read back from the written JPEG files and put together the way the layout scripts,
the board view and the digit font put them together. Written outside the tree."""

import os

from PIL import Image, ImageDraw

import draw
import pieces

START = ["rnbqkbnr", "pppppppp", "........", "........", "....P...", "........",
         "PPPP.PPP", "RNBQKBNR"]


class Files:
    def __init__(self, root):
        self.root = root

    def jpeg(self, name, skin=False):
        folder = os.path.join(self.root, "skins/skin01/jpeg" if skin else "resources/jpeg")
        for f in os.listdir(folder):
            if f[:-4].lower() == name.lower():
                return Image.open(os.path.join(folder, f)).convert("RGB")
        raise KeyError(name)

    def script(self, name):
        with open(os.path.join(self.root, "resources/txt", name + ".txt"), "rb") as f:
            return f.read().decode("ascii").split("\r\n")


def digits_draw(files, img, x, y, text):
    glyphs, mask = files.jpeg("digits"), files.jpeg("digits_")
    lines = files.script("DIGITS")[1:]
    chars = [ln.split()[0] for ln in lines]
    offs = [int(ln.split()[1]) for ln in lines] + [glyphs.width]
    for ch in text.upper():
        if ch not in chars:
            continue
        i = chars.index(ch)
        w = offs[i + 1] - offs[i] - 1
        box = (offs[i], 0, offs[i] + w, glyphs.height)
        dest = (x, y, x + w, y + glyphs.height)
        # The mask is ANDed onto the face, then the glyphs are ORed over it.
        under = img.crop(dest).tobytes()
        anded = bytes(a & b for a, b in zip(under, mask.crop(box).tobytes()))
        ored = bytes(a | b for a, b in zip(anded, glyphs.crop(box).tobytes()))
        img.paste(Image.frombytes("RGB", (w, glyphs.height), ored), (x, y))
        x += w


def piece_pair(files, code):
    name = ("W" if code.isupper() else "B") + code.upper()
    return files.jpeg(name, True), files.jpeg(name + "_MASK", True).convert("L")


def paste_piece(files, img, code, box):
    colour, mask = piece_pair(files, code)
    w, h = box[2] - box[0], box[3] - box[1]
    if (w, h) != colour.size:
        colour = colour.resize((w, h), Image.NEAREST)
        mask = mask.resize((w, h), Image.NEAREST)
    img.paste(colour, box[:2], mask)


def parse_elements(lines):
    out = []
    for ln in lines[1:]:
        words = ln.split()
        if words:
            out.append(words)
    return out


def place_buttons(files, img, words_list, origin=(0, 0), lit=(), skip=()):
    ox, oy = origin
    for words in words_list:
        if words[0] != "jbut":
            continue
        rest = words[1:]
        if rest[0] in ("check", "radio"):
            rest = rest[1:]
        name, x, y = rest[0], int(rest[2]), int(rest[3])
        if name in skip:
            continue
        pic = files.jpeg(name if name in lit else name + "_")
        img.paste(pic, (ox + x, oy + y))


def dialog(files, script, lit=(), edits=None, static=None):
    lines = files.script(script)
    face_words = lines[0].split()
    img = files.jpeg(face_words[1]).copy()
    elements = parse_elements(lines)
    place_buttons(files, img, elements, lit=lit)
    d = ImageDraw.Draw(img)
    f = draw.font("LiberationSerif-Regular", 13)
    for words in elements:
        if words[0] == "edit":
            l, t, r, b = map(int, words[4:8])
            colour, back = tuple(map(int, words[8:11])), tuple(map(int, words[11:14]))
            d.rectangle([l, t, r - 1, b - 1], fill=back)
            text = (edits or {}).get(words[1], "")
            d.text((l + 3, t + (b - t) // 2), text, font=f, fill=colour, anchor="lm")
        elif words[0] == "image":
            img.paste(files.jpeg(words[1]), (int(words[2]), int(words[3])))
        elif words[0] == "static" and static:
            l, t, r = int(words[2]), int(words[3]), int(words[4])
            colour = tuple(map(int, words[6:9]))
            sf = draw.font("DejaVuSans", 12)
            cx = l + (r - l) // 2
            d.text((cx + 1, t + 6), static, font=sf, fill=(0, 0, 0), anchor="ma")
            d.text((cx, t + 5), static, font=sf, fill=colour, anchor="ma")
    return img


def main_window(files):
    img = files.jpeg("FACE2D").copy()
    lines = files.script("BUTTONS")
    elements = parse_elements(lines)
    place_buttons(files, img, elements, lit=("NEW_GAME", "HILIGHT"),
                  skip=("URL1", "URL2", "URL3", "URL4"))
    bx, by = 148, 11
    boardpic = files.jpeg("F", True)
    tile = [files.jpeg("MARK%d" % k, True) for k in (1, 2, 3)]
    tmask = files.jpeg("MARKMASK", True).convert("L")
    img.paste(boardpic, (bx, by))
    marks = {(6, 4): 2, (4, 4): 1, (1, 3): 3}
    for (r, c), look in marks.items():
        img.paste(tile[look - 1], (bx + 28 + 56 * c, by + 28 + 56 * r), tmask)
    for r, row in enumerate(START):
        for c, code in enumerate(row):
            if code != ".":
                paste_piece(files, img, code, (bx + 28 + 56 * c, by + 28 + 56 * r,
                                               bx + 84 + 56 * c, by + 84 + 56 * r))
    digits_draw(files, img, 56, 400, "00:04:37")
    digits_draw(files, img, 56, 439, "01:02:03")
    moves = [("P", "e2-e4"), ("p", "e7-e5"), ("N", "g1-f3"), ("n", "b8-c6"), ("B", "f1-b5"),
             ("p", "a7-a6"), ("B", "b5xc6"), ("p", "d7xc6"), ("K", "o-o"), ("q", "d8-f6")]
    lx, ly = 665, 250
    lh = 13
    for i, (code, text) in enumerate(moves):
        y = ly + i * lh + 5
        paste_piece(files, img, code, (lx + 20, y, lx + lh + 20, y + lh - 1))
        digits_draw(files, img, lx + lh + 24, y, text)
    thumb = Image.open(os.path.join(files.root, "resources/bitmap/145.bmp")).convert("RGB")
    img.paste(thumb, (lx + 123, ly + 9 + 100))
    for i, code in enumerate("ppn"):
        paste_piece(files, img, code, (140 + 20 * i, 526, 160 + 20 * i, 546))
    paste_piece(files, img, "B", (140, 546, 160, 566))
    return img


def pieces_row(files):
    img = Image.new("RGB", (12 * 60 + 10, 2 * 60 + 60), draw.SURROUND)
    squares = ((234, 230, 204), (112, 146, 98))
    for i, white in enumerate((False, True)):
        for k, kind in enumerate(pieces.KINDS):
            code = pieces.LETTERS[kind]
            code = code if white else code.lower()
            for s, sq in enumerate(squares):
                x, y = 5 + (k * 2 + s) * 60, 5 + i * 60
                tile = Image.new("RGB", (56, 56), sq)
                img.paste(tile, (x, y))
                paste_piece(files, img, code, (x, y, x + 56, y + 56))
                small = Image.new("RGB", (20, 20), (0, 16, 12))
                img.paste(small, (x, 125 + i * 24))
                paste_piece(files, img, code, (x, 125 + i * 24, x + 20, 145 + i * 24))
    return img


def buttons_sheet(files):
    names = sorted({f[:-5] for f in os.listdir(os.path.join(files.root, "resources/jpeg"))
                    if f.endswith("_.jpg") and f != "DIGITS_.jpg"})
    x, y, row_h = 5, 5, 0
    img = Image.new("RGB", (1600, 420), (40, 40, 40))
    for name in names:
        lit, normal = files.jpeg(name), files.jpeg(name + "_")
        if x + lit.width > 1595:
            x, y, row_h = 5, y + row_h + 8, 0
        img.paste(normal, (x, y))
        img.paste(lit, (x, y + normal.height + 2))
        x += lit.width + 8
        row_h = max(row_h, 2 * lit.height + 2)
    return img.crop((0, 0, 1600, y + row_h + 8))


def make(root, path):
    files = Files(root)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    main = main_window(files)
    panels = [
        dialog(files, "EXIT", lit=("OK_EXIT",)),
        dialog(files, "NEW_GAME", lit=("WHITE",)),
        dialog(files, "PREFERENCES", lit=("CHECK_BOX_1", "CHECK_BOX_3", "PREF_OK")),
        dialog(files, "SEARCH1", lit=("RADIO_BUTT_1",), edits={"PLY": "6"}),
        dialog(files, "SEARCH4", lit=("RADIO_BUTT_4",), edits={"PLY": "40", "MINUTES": "120"}),
        dialog(files, "SECONDARY3", lit=("RADIO_BUTT_3",), edits={"PLY": "20", "MINUTES": "60"}),
        dialog(files, "SECONDARY2", lit=("RADIO_BUTT_2",), edits={"PLY": "30"}),
        dialog(files, "LOAD", edits={"EDIT1": "Friday evening", "EDIT3": "Sicilian, move 12"}),
        dialog(files, "SAVE", edits={"EDIT1": "Friday evening"}),
        dialog(files, "LEVEL", lit=("RADIO_BUTT_6",)),
        dialog(files, "MESSAGE", static="Шах!"),
        dialog(files, "PROMOTION", lit=("RADIO_BUTT_1",)),
    ]
    sheet_w = 800 + 20 + 2 * 480
    col_y = [10, 10]
    placed = []
    for p in panels:
        col = 0 if col_y[0] <= col_y[1] else 1
        placed.append((p, 820 + col * 485, col_y[col]))
        col_y[col] += p.height + 10
    rows = pieces_row(files)
    buttons = buttons_sheet(files)
    height = max(610, max(col_y)) + rows.height + buttons.height + 30
    sheet = Image.new("RGB", (sheet_w, height), (24, 24, 24))
    sheet.paste(main, (10, 10))
    for p, x, py in placed:
        sheet.paste(p, (x, py))
    base = max(610, max(col_y)) + 10
    sheet.paste(rows, (10, base))
    sheet.paste(buttons, (10, base + rows.height + 10))
    sheet.save(path)
    main.save(os.path.join(os.path.dirname(path), "face.png"))
    for p, name in zip(panels, ["exit", "new_game", "preferences", "search1", "search4", "secondary3",
                                "secondary2", "load", "save", "level", "message", "promotion"]):
        p.save(os.path.join(os.path.dirname(path), name + ".png"))
    rows.save(os.path.join(os.path.dirname(path), "pieces.png"))
    buttons.save(os.path.join(os.path.dirname(path), "buttons.png"))
