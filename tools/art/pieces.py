"""The twelve flat pieces: Staunton-style silhouettes drawn at eight times their size
from simple parts, each part with its own outline, then reduced to the size they are
shown at. Every piece gives a colour picture and a greyscale mask of the same size."""

from PIL import Image, ImageChops, ImageDraw, ImageFilter

SS = 8  # supersampling factor

# Sprite order of the skin library: Black pawn ... king, then White.
KINDS = ("pawn", "knight", "bishop", "rook", "queen", "king")
LETTERS = {"pawn": "P", "knight": "N", "bishop": "B", "rook": "R", "queen": "Q", "king": "K"}

WHITE = {"fill_light": (255, 253, 244), "fill_dark": (208, 198, 178),
         "line": (28, 24, 20), "detail": (28, 24, 20), "outline": 1.45}
# Black pieces have a thin dark rim outside their light edge, so that they keep their
# outline on the light squares as well as on the dark ones.
BLACK = {"fill_light": (96, 90, 84), "fill_dark": (20, 19, 19),
         "line": (232, 226, 210), "detail": (214, 206, 188), "outline": 1.05,
         "rim": (14, 13, 12), "rim_width": 0.75}


def _hermite(points):
    """Closed outline through the points; a point with a third element is a corner."""
    n = len(points)
    pts = [(p[0], p[1]) for p in points]
    sharp = [len(p) > 2 for p in points]
    tangents = []
    for i in range(n):
        if sharp[i]:
            tangents.append((0.0, 0.0))
        else:
            a, b = pts[i - 1], pts[(i + 1) % n]
            tangents.append(((b[0] - a[0]) / 2, (b[1] - a[1]) / 2))
    out = []
    steps = 24
    for i in range(n):
        p0, p1 = pts[i], pts[(i + 1) % n]
        m0, m1 = tangents[i], tangents[(i + 1) % n]
        for k in range(steps):
            t = k / steps
            h00 = 2 * t ** 3 - 3 * t ** 2 + 1
            h10 = t ** 3 - 2 * t ** 2 + t
            h01 = -2 * t ** 3 + 3 * t ** 2
            h11 = t ** 3 - t ** 2
            out.append((h00 * p0[0] + h10 * m0[0] + h01 * p1[0] + h11 * m1[0],
                        h00 * p0[1] + h10 * m0[1] + h01 * p1[1] + h11 * m1[1]))
    return out


class Canvas:
    """Unit coordinates (0..1 across the piece's square) on a supersampled layer."""

    def __init__(self, size):
        self.size = size
        self.big = size * SS

    def px(self, v):
        return v * self.big

    def new(self):
        return Image.new("L", (self.big, self.big), 0)

    def poly(self, points, smooth=False):
        img = self.new()
        pts = _hermite(points) if smooth else [(p[0], p[1]) for p in points]
        ImageDraw.Draw(img).polygon([(self.px(x), self.px(y)) for x, y in pts], fill=255)
        return img

    def rect(self, l, t, r, b, radius=0.02):
        img = self.new()
        ImageDraw.Draw(img).rounded_rectangle(
            [self.px(l), self.px(t), self.px(r), self.px(b)], self.px(radius), fill=255)
        return img

    def circle(self, cx, cy, r):
        img = self.new()
        ImageDraw.Draw(img).ellipse(
            [self.px(cx - r), self.px(cy - r), self.px(cx + r), self.px(cy + r)], fill=255)
        return img

    def ellipse(self, l, t, r, b):
        img = self.new()
        ImageDraw.Draw(img).ellipse([self.px(l), self.px(t), self.px(r), self.px(b)], fill=255)
        return img


def _base(c, top=0.765, width=0.56):
    """The two-step foot every piece stands on."""
    half = width / 2
    return [c.rect(0.5 - half, top, 0.5 + half, top + 0.075, 0.025),
            c.rect(0.5 - half - 0.045, top + 0.065, 0.5 + half + 0.045, 0.905, 0.03)]


def _skirt(c, neck_y, neck_half, foot_half, foot_y=0.775):
    """The flared body between a collar and the foot, with softly hollow sides."""
    mid_y = neck_y + (foot_y - neck_y) * 0.55
    mid_half = neck_half + (foot_half - neck_half) * 0.38
    return c.poly([(0.5 - neck_half, neck_y, 1), (0.5 + neck_half, neck_y, 1),
                   (0.5 + mid_half, mid_y), (0.5 + foot_half, foot_y, 1),
                   (0.5 - foot_half, foot_y, 1), (0.5 - mid_half, mid_y)], smooth=True)


def parts_pawn(c):
    return ([_skirt(c, 0.47, 0.09, 0.215),
             c.circle(0.5, 0.285, 0.135),
             c.rect(0.325, 0.43, 0.675, 0.51, 0.038)] + _base(c, width=0.54), [])


def parts_rook(c):
    top = c.poly([(0.27, 0.305, 1), (0.27, 0.12, 1), (0.375, 0.12, 1), (0.375, 0.19, 1),
                  (0.448, 0.19, 1), (0.448, 0.12, 1), (0.552, 0.12, 1), (0.552, 0.19, 1),
                  (0.625, 0.19, 1), (0.625, 0.12, 1), (0.73, 0.12, 1), (0.73, 0.305, 1)])
    body = c.poly([(0.345, 0.33, 1), (0.655, 0.33, 1), (0.69, 0.715, 1), (0.31, 0.715, 1)])
    return ([body, top, c.rect(0.30, 0.285, 0.70, 0.35, 0.012),
             c.rect(0.265, 0.695, 0.735, 0.775, 0.02)] + _base(c, width=0.56), [])


def parts_bishop(c):
    mitre = c.poly([(0.5, 0.165, 1), (0.605, 0.255), (0.665, 0.375), (0.652, 0.49),
                    (0.605, 0.585, 1), (0.395, 0.585, 1), (0.348, 0.49), (0.335, 0.375),
                    (0.395, 0.255)], smooth=True)
    slit = [(0.585, 0.30), (0.49, 0.44)]
    return ([_skirt(c, 0.60, 0.085, 0.19),
             mitre, c.circle(0.5, 0.135, 0.048),
             c.rect(0.345, 0.56, 0.655, 0.635, 0.035)] + _base(c, width=0.52),
            [("line", slit)])


def parts_queen(c):
    tips = [(0.19, 0.27), (0.335, 0.195), (0.5, 0.165), (0.665, 0.195), (0.81, 0.27)]
    crown = c.poly([(0.355, 0.545, 1), tips[0] + (1,), (0.30, 0.405, 1), tips[1] + (1,),
                    (0.425, 0.375, 1), tips[2] + (1,), (0.575, 0.375, 1), tips[3] + (1,),
                    (0.70, 0.405, 1), tips[4] + (1,), (0.645, 0.545, 1)])
    # The balls belong to the crown's outline, so the points read as one coronet.
    for x, y in tips:
        crown = ImageChops.lighter(crown, c.circle(x, y - 0.018, 0.052))
    return ([_skirt(c, 0.53, 0.09, 0.205), crown] +
            [c.rect(0.335, 0.505, 0.665, 0.58, 0.035)] + _base(c, width=0.54), [])


def parts_king(c):
    cross = c.poly([(0.466, 0.055, 1), (0.534, 0.055, 1), (0.534, 0.115, 1), (0.595, 0.115, 1),
                    (0.595, 0.18, 1), (0.534, 0.18, 1), (0.534, 0.30, 1), (0.466, 0.30, 1),
                    (0.466, 0.18, 1), (0.405, 0.18, 1), (0.405, 0.115, 1), (0.466, 0.115, 1)])
    cup = c.poly([(0.34, 0.52, 1), (0.255, 0.40), (0.25, 0.315), (0.30, 0.265), (0.39, 0.26),
                  (0.46, 0.295), (0.5, 0.33, 1), (0.54, 0.295), (0.61, 0.26), (0.70, 0.265),
                  (0.75, 0.315), (0.745, 0.40), (0.66, 0.52, 1)], smooth=True)
    return ([_skirt(c, 0.51, 0.09, 0.21), cross, cup,
             c.rect(0.325, 0.48, 0.675, 0.555, 0.035)] + _base(c, width=0.56),
            [("line", [(0.5, 0.335), (0.5, 0.47)])])


def parts_knight(c):
    head = c.poly([(0.73, 0.785, 1), (0.765, 0.63), (0.76, 0.47), (0.715, 0.335),
                   (0.635, 0.225), (0.56, 0.17), (0.535, 0.085, 1), (0.48, 0.145),
                   (0.43, 0.16), (0.33, 0.205), (0.245, 0.30), (0.175, 0.42), (0.14, 0.50),
                   (0.155, 0.565), (0.215, 0.59), (0.30, 0.555), (0.385, 0.525, 1),
                   (0.445, 0.505, 1), (0.405, 0.585), (0.335, 0.68), (0.30, 0.785, 1)],
                  smooth=True)
    details = [("dot", (0.40, 0.305, 0.028, 0.02)), ("dot", (0.19, 0.505, 0.016, 0.016)),
               ("curve", [(0.585, 0.215), (0.665, 0.31), (0.715, 0.45), (0.725, 0.60),
                          (0.715, 0.74)]),
               ("line", [(0.155, 0.555), (0.235, 0.56)])]
    return ([head] + _base(c, top=0.765, width=0.56), details)


PARTS = {"pawn": parts_pawn, "knight": parts_knight, "bishop": parts_bishop,
         "rook": parts_rook, "queen": parts_queen, "king": parts_king}


def _erode(mask, depth):
    """Shrinks a supersampled silhouette by about depth pixels (round corners)."""
    sigma = depth / 2.05
    return mask.filter(ImageFilter.GaussianBlur(sigma)).point(lambda v: 255 if v >= 250 else 0)


def _fill(c, style):
    """Light from the upper left: a diagonal gradient across the square."""
    n = 64
    small = Image.new("RGB", (n, n))
    a, b = style["fill_light"], style["fill_dark"]
    small.putdata([tuple(int(a[k] + (b[k] - a[k]) * min(1.0, max(0.0, (x * 0.8 + y * 0.35) / (n * 0.9))))
                         for k in range(3)) for y in range(n) for x in range(n)])
    return small.resize((c.big, c.big), Image.BILINEAR)


def draw_piece(kind, white, size):
    """Returns (colour picture, mask) of one piece, both size x size."""
    style = WHITE if white else BLACK
    c = Canvas(size)
    parts, details = PARTS[kind](c)
    line_px = style["outline"] * SS
    rim_px = style.get("rim_width", 0) * SS
    outer = style.get("rim", style["line"])
    colour = Image.new("RGB", (c.big, c.big), outer)
    mask = c.new()
    fill = _fill(c, style)
    rim = Image.new("RGB", (c.big, c.big), outer)
    line = Image.new("RGB", (c.big, c.big), style["line"])
    for part in parts:
        colour.paste(rim, (0, 0), part)
        colour.paste(line, (0, 0), _erode(part, rim_px) if rim_px else part)
        colour.paste(fill, (0, 0), _erode(part, rim_px + line_px))
        mask = ImageChops.lighter(mask, part)
    d = ImageDraw.Draw(colour)
    width = int(round(style["outline"] * 0.9 * SS))
    for kind_, data in details:
        if kind_ == "dot":
            x, y, rx, ry = data
            d.ellipse([c.px(x - rx), c.px(y - ry), c.px(x + rx), c.px(y + ry)], fill=style["detail"])
        elif kind_ == "line":
            d.line([(c.px(x), c.px(y)) for x, y in data], fill=style["detail"], width=width)
        else:
            pts = [(c.px(x), c.px(y)) for x, y in data]
            d.line(pts, fill=style["detail"], width=width, joint="curve")
    colour = colour.resize((size, size), Image.BOX)
    mask = mask.resize((size, size), Image.BOX)
    return colour, mask


def sprite_name(kind, white):
    return ("W" if white else "B") + LETTERS[kind]
