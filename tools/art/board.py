"""The default board skin library: the flat board seen from either side, the mark tile
in its three looks, the pieces, and the BOARD and FIGURES texts that name them."""

from PIL import Image, ImageDraw, ImageFilter

import draw
import pieces

FRAME = 28          # frame width around the squares
SQUARE = 56         # whole pixels, so every piece rectangle is whole pixels too
BOARD = 2 * FRAME + 8 * SQUARE   # 504

LIGHT_SQUARE = (234, 230, 204)
DARK_SQUARE = (112, 146, 98)
WOOD = (66, 44, 30)
WOOD_DARK = (34, 22, 15)

MARK_LOOKS = {"MARK1": (226, 56, 44), "MARK2": (86, 222, 104), "MARK3": (246, 196, 62)}


def board_picture(turned):
    """The board as the player sees it: from White, or turned for Black (files h..a
    from the left, ranks 1..8 from the top; the glyphs stay upright)."""
    img = draw.vertical_gradient((BOARD, BOARD), WOOD, WOOD_DARK)
    img = draw.apply_grain(img, seed=11, amount=10)
    d = ImageDraw.Draw(img)
    draw.bevel(d, (0, 0, BOARD, BOARD), (120, 88, 60), (18, 11, 7), 2)
    draw.bevel(d, (FRAME - 4, FRAME - 4, BOARD - FRAME + 4, BOARD - FRAME + 4),
               (18, 11, 7), (110, 80, 54), 1)
    d.rectangle([FRAME - 3, FRAME - 3, BOARD - FRAME + 2, BOARD - FRAME + 2], outline=draw.GOLD)
    d.rectangle([FRAME - 2, FRAME - 2, BOARD - FRAME + 1, BOARD - FRAME + 1], outline=(40, 26, 18))
    d.rectangle([FRAME - 1, FRAME - 1, BOARD - FRAME, BOARD - FRAME], outline=(40, 26, 18))
    squares = Image.new("RGB", (8 * SQUARE, 8 * SQUARE))
    sd = ImageDraw.Draw(squares)
    for r in range(8):
        for c in range(8):
            colour = LIGHT_SQUARE if (r + c) % 2 == 0 else DARK_SQUARE
            sd.rectangle([c * SQUARE, r * SQUARE, (c + 1) * SQUARE - 1, (r + 1) * SQUARE - 1],
                         fill=colour)
    squares = draw.apply_grain(squares, seed=12, amount=5)
    img.paste(squares, (FRAME, FRAME))
    f = draw.font("DejaVuSans-Bold", 13)
    files = "abcdefgh"
    ranks = "87654321"
    if turned:
        files, ranks = files[::-1], ranks[::-1]
    for i in range(8):
        centre = FRAME + i * SQUARE + SQUARE // 2
        for y in (FRAME // 2, BOARD - FRAME // 2):
            draw.draw_text(img, (centre, y), files[i], f, draw.GOLD_LIGHT, anchor="mm",
                           shadow=(10, 6, 4))
        for x in (FRAME // 2, BOARD - FRAME // 2):
            draw.draw_text(img, (x, centre), ranks[i], f, draw.GOLD_LIGHT, anchor="mm",
                           shadow=(10, 6, 4))
    return img


def mark_mask():
    """Opaque ring just inside the square, the square itself left readable beneath."""
    big = SQUARE * 4
    m = Image.new("L", (big, big), 46)
    d = ImageDraw.Draw(m)
    d.rounded_rectangle([2 * 4, 2 * 4, big - 1 - 2 * 4, big - 1 - 2 * 4], 7 * 4, fill=255)
    d.rounded_rectangle([7 * 4, 7 * 4, big - 1 - 7 * 4, big - 1 - 7 * 4], 4 * 4, fill=46)
    m = m.resize((SQUARE, SQUARE), Image.BOX)
    outside = Image.new("L", (big, big), 255)
    ImageDraw.Draw(outside).rounded_rectangle([2 * 4, 2 * 4, big - 1 - 2 * 4, big - 1 - 2 * 4],
                                              7 * 4, fill=0)
    outside = outside.resize((SQUARE, SQUARE), Image.BOX)
    # The corners outside the ring stay only lightly tinted, like the inside.
    return Image.composite(Image.new("L", (SQUARE, SQUARE), 46), m, outside)


def mark_sheet(colour):
    """The ring in one colour, with a thin dark edge so it reads on both square colours."""
    big = SQUARE * 4
    img = Image.new("RGB", (big, big), colour)
    d = ImageDraw.Draw(img)
    dark = draw.scale(colour, 0.35)
    light = draw.lerp(colour, (255, 255, 255), 0.45)
    d.rounded_rectangle([2 * 4, 2 * 4, big - 1 - 2 * 4, big - 1 - 2 * 4], 7 * 4, outline=dark, width=4)
    d.rounded_rectangle([3 * 4, 3 * 4, big - 1 - 3 * 4, big - 1 - 3 * 4], 6 * 4, outline=light, width=3)
    d.rounded_rectangle([7 * 4, 7 * 4, big - 1 - 7 * 4, big - 1 - 7 * 4], 4 * 4, outline=dark, width=4)
    return img.resize((SQUARE, SQUARE), Image.BOX)


def square_name(index):
    return "abcdefgh"[index % 8] + str(8 - index // 8)


def board_text():
    """BOARD: a label word, then the fields of each line; CR LF after every line."""
    lo, hi = FRAME, FRAME + 8 * SQUARE
    corners = "%d %d %d %d %d %d %d %d" % (lo, lo, hi, lo, hi, hi, lo, hi)
    lines = ["volume F %s 1.0 1.0" % corners,
             "flat F %d %d %d %d" % (lo, lo, hi, hi),
             "outline %s" % corners,
             "mark MARK1 MARK2 MARK3 MARKMASK",
             "squares F F F"]
    for s in range(64):
        lines.append("%s SQUARE %d %d" % (square_name(s), lo + SQUARE * (s % 8), lo + SQUARE * (s // 8)))
    return "".join(line + "\r\n" for line in lines)


def sprite_names():
    """(sprite line name, colour picture, mask picture) in sprite order."""
    out = []
    for white in (False, True):
        for kind in pieces.KINDS:
            name = pieces.sprite_name(kind, white)
            out.append((("White" if white else "Black") + kind.capitalize(), name, name + "_MASK"))
    return out


def figures_text():
    lines = ["1.0 1.0"]  # two numbers, no label word
    for line_name, colour, mask in sprite_names():
        # The relief and plain pictures are the same flat piece; its shadow is the
        # black picture under a softened copy of the piece's mask, its shape the mask.
        lines.append("%s %s %s SHADOW %s %s %s %s 0 0 3 3 0 0"
                     % (line_name, colour, mask, shadow_mask_name(colour), colour, mask, mask))
    return "".join(line + "\r\n" for line in lines)


def shadow_mask_name(sprite):
    return sprite + "_SHADOW_MASK"


def shadow_mask(mask):
    """The piece's mask blurred, so that the shadow the effects draw has soft edges
    and shows on both square colours."""
    return mask.filter(ImageFilter.GaussianBlur(2.5)).point(lambda v: min(255, v * 3 // 2))


def make():
    """Returns {picture name: image}, {text name: bytes} of the skin library."""
    jpeg = {"F": board_picture(False), "F_": board_picture(True),
            "MARKMASK": mark_mask(), "SQUARE": Image.new("L", (SQUARE, SQUARE), 255),
            "SHADOW": Image.new("RGB", (SQUARE, SQUARE), (0, 0, 0))}
    for name, colour in MARK_LOOKS.items():
        jpeg[name] = mark_sheet(colour)
    for white in (False, True):
        for kind in pieces.KINDS:
            colour, mask = pieces.draw_piece(kind, white, SQUARE)
            name = pieces.sprite_name(kind, white)
            jpeg[name] = colour
            jpeg[name + "_MASK"] = mask
            jpeg[shadow_mask_name(name)] = shadow_mask(mask)
    txt = {"BOARD": board_text().encode("ascii"), "FIGURES": figures_text().encode("ascii")}
    return jpeg, txt
