"""The pictures of the executable: the main face, the dialog faces, every button in its
two looks (NAME lit or pressed, NAME_ normal), the edit-field labels and the digit font."""

from PIL import Image, ImageDraw, ImageFilter

import board
import draw
import layouts
import pieces

BUTTON_FONT = ("DejaVuSans-Bold", 10)
TITLE_FONT = ("DejaVuSerif-Bold", 17)
LABEL_FONT = ("DejaVuSans-Bold", 11)


# ---------------------------------------------------------------- buttons

# What lies under each button where its layout places it (filled in by art.py from the
# faces), so that the rounded corners of a button blend into its face.
BACKGROUNDS = {}


def _background(name, size, default):
    under = BACKGROUNDS.get(name)
    if under is not None and under.size == size:
        return under.copy()
    return Image.new("RGB", size, default)

def _button_base(name, size, lit, radius=3):
    """A rounded plate: dark green at rest, a brighter green with a gold rim when lit."""
    w, h = size
    if lit:
        top, bottom, rim, hi = (84, 168, 122), (28, 104, 70), draw.GOLD_LIGHT, (170, 230, 190)
    else:
        top, bottom, rim, hi = (30, 86, 64), (8, 46, 34), (86, 140, 110), (60, 118, 90)
    img = _background(name, size, draw.PANEL)
    plate = draw.vertical_gradient(size, top, bottom)
    d = ImageDraw.Draw(plate)
    d.line([(2, 1), (w - 3, 1)], fill=hi)
    img.paste(plate, (0, 0), draw.rounded_mask(size, radius))
    ring = Image.new("L", (w * 4, h * 4), 0)
    ImageDraw.Draw(ring).rounded_rectangle([0, 0, w * 4 - 1, h * 4 - 1], radius * 4, outline=255, width=4)
    img.paste(Image.new("RGB", size, rim), (0, 0), ring.resize(size, Image.LANCZOS))
    return img


def text_button(name, size, label, lit, font_spec=BUTTON_FONT):
    img = _button_base(name, size, lit)
    f = draw.font(*font_spec)
    colour = (255, 255, 240) if lit else draw.LABEL
    draw.centred_text(img, (0, 0) + size, label, f, colour, shadow=(0, 20, 12) if not lit else (10, 60, 36))
    return img


def check_box(name, lit):
    img = _background(name, (19, 18), draw.PANEL)
    d = ImageDraw.Draw(img)
    box = (2, 1, 17, 16)
    draw.inset(d, box, fill=(0, 16, 12) if not lit else (10, 60, 40))
    d.rectangle([box[0], box[1], box[2] - 1, box[3] - 1], outline=draw.GOLD if lit else draw.LINE)
    if lit:
        big = Image.new("L", (19 * 4, 18 * 4), 0)
        ImageDraw.Draw(big).line([(5 * 4, 9 * 4), (8 * 4, 12 * 4), (14 * 4, 4 * 4)], fill=255,
                                 width=9, joint="curve")
        img.paste(Image.new("RGB", (19, 18), (250, 236, 150)), (0, 0), big.resize((19, 18), Image.LANCZOS))
    return img


def radio_button(name, lit):
    size = (17, 18)
    img = _background(name, size, draw.PANEL)
    big = Image.new("L", (17 * 4, 18 * 4), 0)
    bd = ImageDraw.Draw(big)
    bd.ellipse([1 * 4, 2 * 4, 16 * 4 - 1, 17 * 4 - 1], fill=255)
    img.paste(Image.new("RGB", size, draw.GOLD if lit else draw.LINE), (0, 0), big.resize(size, Image.LANCZOS))
    inner = Image.new("L", (17 * 4, 18 * 4), 0)
    ImageDraw.Draw(inner).ellipse([2 * 4 + 2, 3 * 4 + 2, 15 * 4 - 3, 16 * 4 - 3], fill=255)
    img.paste(Image.new("RGB", size, (10, 60, 40) if lit else (0, 16, 12)), (0, 0), inner.resize(size, Image.LANCZOS))
    if lit:
        dot = Image.new("L", (17 * 4, 18 * 4), 0)
        ImageDraw.Draw(dot).ellipse([5 * 4, 6 * 4, 12 * 4 - 1, 13 * 4 - 1], fill=255)
        img.paste(Image.new("RGB", size, (250, 236, 150)), (0, 0), dot.resize(size, Image.LANCZOS))
    return img


def king_button(name, white, lit):
    size = (63, 97)
    img = _button_base(name, size, lit, radius=6)
    colour, mask = pieces.draw_piece("king", white, 56)
    img.paste(colour, (4, 8), mask)
    f = draw.font("DejaVuSans-Bold", 11)
    draw.centred_text(img, (0, 70, 63, 90), "White" if white else "Black", f,
                      (255, 255, 240) if lit else draw.LABEL)
    return img


def url_button(name, size, label, lit):
    return text_button(name, size, label, lit, ("DejaVuSans-Bold", 12 if size[1] > 30 else 10))


BUTTONS = {
    # name: (size, label); a check box or radio button has no label of its own.
    "URL1": ((145, 46), "Visit the website"), "URL2": ((140, 14), "More games"),
    "URL3": ((140, 14), "Tell a friend"), "URL4": ((140, 24), "Subscribe"),
    "NEW_GAME": ((99, 14), "New game"), "LOAD_GAME": ((99, 14), "Load game"),
    "SAVE_GAME": ((99, 14), "Save game"), "EXIT": ((99, 14), "Exit"),
    "UNDO_MOVE": ((99, 14), "Take back"), "REDO_MOVE": ((99, 14), "Forward"),
    "HINT": ((99, 14), "Hint"),
    "PREFERENCES": ((102, 14), "Preferences"), "SEARCH": ((102, 14), "Search limits"),
    "SOUND_FX": ((102, 14), "Sound on / off"), "HILIGHT": ((102, 14), "Highlight"),
    "VISUAL_FX": ((102, 14), "Effects"), "ROTATE_BOARD": ((102, 14), "Rotate board"),
    "PAUSE": ((102, 14), "Pause clock"), "LEVEL": ((102, 14), "Level"),
    "OK_EXIT": ((44, 29), "OK"), "CANCEL_EXIT": ((45, 29), "Cancel"),
    "NEW_CANCEL": ((61, 24), "Cancel"), "SAVE_CANCEL": ((67, 22), "Cancel"),
    "PREF_OK": ((31, 20), "OK"), "PREF_CANCEL": ((53, 20), "Cancel"),
    "SOK": ((31, 20), "OK"), "SCANCEL": ((53, 20), "Cancel"),
    "SECONDARY": ((130, 18), "Secondary control"),
    "SECONDARY_OK": ((31, 20), "OK"), "SECONDARY_CANCEL": ((53, 20), "Cancel"),
}


def button_size(name):
    if name.startswith("CHECK_BOX_"):
        return 19, 18
    if name.startswith("RADIO_BUTT_"):
        return 17, 18
    if name in ("WHITE", "BLACK"):
        return 63, 97
    return BUTTONS[name][0]


def button_pairs():
    """{NAME: lit picture, NAME_: normal picture} of every button."""
    out = {}
    for name, (size, label) in BUTTONS.items():
        for lit in (True, False):
            maker = url_button if name.startswith("URL") else text_button
            out[name + ("" if lit else "_")] = maker(name, size, label, lit)
    for i in range(1, 7):
        name = "CHECK_BOX_%d" % i
        out[name], out[name + "_"] = check_box(name, True), check_box(name, False)
    for i in range(1, 9):
        name = "RADIO_BUTT_%d" % i
        out[name], out[name + "_"] = radio_button(name, True), radio_button(name, False)
    for white, name in ((True, "WHITE"), (False, "BLACK")):
        out[name], out[name + "_"] = king_button(name, white, True), king_button(name, white, False)
    return out


# ---------------------------------------------------------------- dialog faces

def dialog_face(size, title, subtitle=None):
    """Flat panel (so labels drawn on it fit anywhere), a title bar and a double rim."""
    w, h = size
    img = Image.new("RGB", size, draw.PANEL)
    d = ImageDraw.Draw(img)
    bar = draw.vertical_gradient((w, 34), (20, 74, 56), draw.PANEL)
    img.paste(bar, (0, 0))
    d.rectangle([0, 0, w - 1, h - 1], outline=(0, 8, 6))
    d.rectangle([1, 1, w - 2, h - 2], outline=draw.GOLD)
    d.rectangle([2, 2, w - 3, h - 3], outline=(0, 30, 22))
    draw.bevel(d, (3, 3, w - 3, h - 3), (48, 104, 80), (0, 14, 10))
    f = draw.font(*TITLE_FONT)
    draw.draw_text(img, (w / 2, 18), title, f, draw.GOLD_LIGHT, anchor="mm", shadow=(0, 0, 0))
    d.line([(14, 33), (w - 15, 33)], fill=(0, 14, 10))
    d.line([(14, 34), (w - 15, 34)], fill=draw.LINE)
    if subtitle:
        sf = draw.font("DejaVuSans", 10)
        draw.draw_text(img, (w / 2, 45), subtitle, sf, draw.LABEL_DIM, anchor="mm", shadow=None)
    return img


def label_right_of(img, x, y, h, text, size=11):
    f = draw.font("DejaVuSans-Bold", size)
    draw.draw_text(img, (x, y + h / 2), text, f, draw.LABEL, anchor="lm")


def face_exit():
    img = dialog_face((269, 158), "Quit the game?")
    f = draw.font("DejaVuSans", 11)
    draw.draw_text(img, (134, 55), "The game in progress will be lost.", f, draw.LABEL_DIM,
                   anchor="mm", shadow=None)
    return img


def face_black_white():
    img = dialog_face((269, 277), "New game")
    f = draw.font("DejaVuSans", 11)
    draw.draw_text(img, (134, 52), "Choose your colour", f, draw.LABEL, anchor="mm", shadow=None)
    f2 = draw.font("DejaVuSans", 10)
    draw.draw_text(img, (134, 190), "White moves first.", f2, draw.LABEL_DIM, anchor="mm", shadow=None)
    return img


def face_slots(title, hint):
    img = dialog_face((383, 305), title)
    d = ImageDraw.Draw(img)
    f = draw.font("DejaVuSans", 10)
    draw.draw_text(img, (191, 50), hint, f, draw.LABEL_DIM, anchor="mm", shadow=None)
    nf = draw.font("DejaVuSans-Bold", 12)
    for i, (l, t, r, b) in enumerate(layouts.SLOT_RECTS):
        draw.inset(d, (l - 3, t - 3, r + 3, b + 3), fill=draw.EDIT_BACK)
        d.rectangle([l - 2, t - 2, r + 1, b + 1], outline=(0, 40, 30))
        d.rectangle([l - 1, t - 1, r, b], fill=draw.EDIT_BACK)
        draw.draw_text(img, (l - 14, (t + b) / 2), str(i + 1), nf, draw.GOLD, anchor="mm")
    return img


def face_preferences():
    img = dialog_face((472, 206), "Preferences")
    texts = ["Show the computer's move", "Computer may resign", "Use the opening book",
             "Think on my time", "Randomize moves", "Resume the last game at start"]
    elements = layouts.DIALOGS["PREFERENCES"][1]
    for e, text in zip(elements[:6], texts):
        label_right_of(img, e[4] + 27, e[5], 18, text)
    return img


def face_search():
    img = dialog_face((472, 206), "Search limits")
    d = ImageDraw.Draw(img)
    texts = ["Fixed depth", "Fixed time per move", "Game in fixed time", "Tournament"]
    for e, text in zip(layouts.RADIOS, texts):
        label_right_of(img, e[4] + 25, e[5], 18, text)
    draw.bevel(d, (276, 42, 430, 164), (0, 14, 10), draw.LINE)
    return img


def face_secondary():
    img = dialog_face((360, 190), "Secondary control")
    d = ImageDraw.Draw(img)
    texts = ["None", "Game in fixed time", "Tournament"]
    for e, text in zip(layouts.SECONDARY_RADIOS, texts):
        label_right_of(img, e[4] + 25, e[5], 18, text)
    draw.bevel(d, (190, 40, 344, 136), (0, 14, 10), draw.LINE)
    return img


def face_promotion():
    """The pawn's new piece: a radio button a kind, each named and shown beside it in
    both colours."""
    img = dialog_face((269, 210), "Promotion")
    texts = ["Queen", "Rook", "Bishop", "Knight"]
    for e, text, kind in zip(layouts.PROMOTION_RADIOS, texts, ("queen", "rook", "bishop", "knight")):
        x, y = e[4], e[5]
        label_right_of(img, x + 25, y, 18, text)
        for i, white in enumerate((True, False)):
            colour, mask = pieces.draw_piece(kind, white, 28)
            img.paste(colour, (x - 68 + 28 * i, y - 5), mask)
    return img


def face_level():
    """The playing level: a radio button a level, weakest at the top."""
    img = dialog_face((269, 284), "Level", "Weakest at the top")
    for e, text in zip(layouts.LEVEL_RADIOS, layouts.LEVEL_NAMES):
        label_right_of(img, e[4] + 25, e[5], 18, text)
    return img


def face_message():
    """Square corners: the message is shown over the board, where rounded corners
    would show the face colour."""
    w, h = 255, 31
    img = draw.vertical_gradient((w, h), (14, 62, 46), (0, 22, 16))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, h - 1], outline=(0, 8, 6))
    d.rectangle([1, 1, w - 2, h - 2], outline=draw.GOLD)
    draw.bevel(d, (2, 2, w - 2, h - 2), (60, 120, 92), (0, 14, 10))
    return img


def field_labels(face_colour):
    """The edit fields' captions, on the colour of the face they sit on."""
    f = draw.font("DejaVuSans-Bold", 11)
    out = {}
    for name, text in (("PLY", "Depth in plies"), ("SECPERMOV", "Seconds per move"),
                       ("MINPERGAME", "Minutes per game"), ("MOVES", "Moves"),
                       ("MINUTES", "Minutes")):
        img = Image.new("RGB", (127, 17), face_colour)
        draw.centred_text(img, (0, 0, 127, 17), text, f, draw.LABEL)
        out[name] = img
    img = Image.new("RGB", (141, 17), face_colour)
    draw.centred_text(img, (0, 0, 141, 17), "Game saved", f, (250, 236, 150))
    out["SAVE_MSG"] = img
    return out


# ---------------------------------------------------------------- digit font

DIGIT_COLOUR = (244, 232, 168)


def digit_font():
    """DIGITS (light glyphs on black, ORed onto the screen) and DIGITS_ (black glyphs on
    white, ANDed first). Glyphs are hard-edged: ANDing and ORing grey levels would
    tint the face behind them."""
    w, h = layouts.DIGITS_SIZE
    coverage = Image.new("1", (w, h), 0)
    offsets = [o for _, o in layouts.DIGIT_OFFSETS] + [w]

    def render(ch, size):
        cell = Image.new("1", (32, 32), 0)
        cd = ImageDraw.Draw(cell)
        cd.fontmode = "1"
        cd.text((4, 4), ch, font=draw.font("DejaVuSans-Bold", size), fill=1)
        return cell

    # Every glyph shares the baseline of the capitals, whose top lands on row 2.
    cap_top = {size: render("H", size).getbbox()[1] for size in (12, 13)}
    for i, (ch, x0) in enumerate(layouts.DIGIT_OFFSETS):
        width = offsets[i + 1] - x0 - 1
        size = 13
        cell = render(ch, size)
        box = cell.getbbox()
        if box[2] - box[0] > width:
            size = 12
            cell = render(ch, size)
            box = cell.getbbox()
        gw = box[2] - box[0]
        glyph = cell.crop((box[0], cap_top[size] - 2, box[2], cap_top[size] - 2 + h))
        coverage.paste(glyph, (x0 + (width - gw + 1) // 2, 0))
    glyphs = Image.new("RGB", (w, h), (0, 0, 0))
    glyphs.paste(Image.new("RGB", (w, h), DIGIT_COLOUR), (0, 0), coverage.convert("L"))
    mask = Image.new("L", (w, h), 255)
    mask.paste(0, (0, 0), coverage.convert("L"))
    return glyphs, mask


# ---------------------------------------------------------------- main face

def _header(img, x, y, text, anchor="la"):
    f = draw.font("DejaVuSans-Bold", 10)
    d = ImageDraw.Draw(img)
    draw.draw_text(img, (x, y), text.upper(), f, draw.GOLD, anchor=anchor)
    if anchor == "la":
        tw = f.getlength(text.upper())
        d.line([(x + tw + 6, y + 6), (x + 100 - 0, y + 6)], fill=(40, 84, 64))


def _well(img, box, radius=4):
    """A sunken panel the clocks, the move list and the captured pieces sit in."""
    l, t, r, b = box
    d = ImageDraw.Draw(img)
    draw.drop_shadow(img, (l - 1, t - 1, r + 1, b + 1), radius=3, strength=90, offset=(0, 0))
    d.rectangle([l, t, r - 1, b - 1], fill=(0, 16, 12))
    draw.bevel(d, box, (0, 6, 4), (54, 104, 80))


def main_face():
    w, h = 800, 600
    img = draw.vertical_gradient((w, h), (4, 40, 31), draw.SURROUND)
    img = draw.apply_grain(img, seed=7, amount=7)
    # A soft vignette towards the edges of the face.
    vig = Image.new("L", (w, h), 0)
    ImageDraw.Draw(vig).rectangle([0, 0, w - 1, h - 1], outline=255, width=40)
    vig = vig.filter(ImageFilter.GaussianBlur(40)).point(lambda v: v * 2 // 3)
    img.paste(Image.new("RGB", (w, h), (0, 10, 8)), (0, 0), vig)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, h - 1], outline=(0, 8, 6))
    d.rectangle([1, 1, w - 2, h - 2], outline=(60, 110, 84))

    # The board stands a little above the face.
    bx, by = layouts.BOARD_AT
    draw.drop_shadow(img, (bx, by, bx + board.BOARD, by + board.BOARD), radius=7, strength=170)
    img.paste(board.board_picture(False), (bx, by))

    # The emblem in the top-left corner.
    colour, mask = pieces.draw_piece("knight", True, 56)
    big_c = colour.resize((84, 84), Image.LANCZOS)
    big_m = mask.resize((84, 84), Image.LANCZOS)
    glow = big_m.filter(ImageFilter.GaussianBlur(6)).point(lambda v: v // 2)
    img.paste(Image.new("RGB", (84, 84), (70, 150, 110)), (30, 14), glow)
    img.paste(big_c, (30, 14), big_m)
    draw.draw_text(img, (72, 112), "CHESS", draw.font("DejaVuSerif-Bold", 13), draw.GOLD_LIGHT,
                   anchor="mm")

    # The program's name where the link buttons would stand (we ship no shortcut files).
    name_font = draw.font("DejaVuSerif-Bold", 24)
    draw.draw_text(img, (727, 70), "Pallomar", name_font, draw.GOLD_LIGHT, anchor="mm",
                   glow=(40, 110, 80))
    d.line([(672, 89), (782, 89)], fill=draw.GOLD)
    tag = draw.font("DejaVuSans", 10)
    draw.draw_text(img, (730, 522), "You against", tag, draw.LABEL_DIM, anchor="mm", shadow=None)
    draw.draw_text(img, (730, 536), "the computer", tag, draw.LABEL_DIM, anchor="mm", shadow=None)
    draw.draw_text(img, (730, 555), "version 1.2", draw.font("DejaVuSans", 9), (96, 140, 116),
                   anchor="mm", shadow=None)

    # Right-hand column: the game, the move list and stepping through it.
    _header(img, 701, 130, "Game")
    _header(img, 665, 234, "Moves")
    l, t, r, b = layouts.LOG_RECT
    _well(img, (l - 2, t - 2, r + 1, b + 2))
    # Up and down areas and the thumb's track of the move list (panel coordinates).
    d.polygon([(l + 104, t + 3), (l + 99, t + 10), (l + 109, t + 10)], fill=draw.GOLD)
    d.polygon([(r - 10, b - 4), (r - 3, b - 4), (r - 7, b)], fill=draw.GOLD)
    draw.inset(d, (l + 122, t + 8, l + 133, t + 144), fill=(0, 8, 6))

    # Left-hand column: options, the board, the clocks.
    _header(img, 27, 130, "Options")
    _header(img, 27, 231, "Board")
    _header(img, 27, 338, "Clock")
    label = draw.font("DejaVuSans-Bold", 11)
    for (cl, ct, cr, cb), text in zip(layouts.CLOCK_RECTS, ("White", "Black")):
        _well(img, (cl - 5, ct - 5, cr + 5, cb + 5))
        draw.draw_text(img, (cl - 9, (ct + cb) / 2), text, label, draw.LABEL, anchor="rm")
    # The captured pieces: two 20-pixel rows.
    fl, ft, fr, fb = layouts.FIGS_RECT
    _well(img, (fl - 3, ft - 3, fr + 2, fb + 3))
    d.line([(fl, ft + 20), (fr - 1, ft + 20)], fill=(0, 28, 21))
    small = draw.font("DejaVuSans-Bold", 10)
    draw.draw_text(img, (fl - 10, ft + 10), "Black lost", small, draw.LABEL_DIM, anchor="rm")
    draw.draw_text(img, (fl - 10, ft + 30), "White lost", small, draw.LABEL_DIM, anchor="rm")
    return img
