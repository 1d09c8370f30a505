"""Drawing helpers shared by the picture makers: fonts, gradients, bevels, text and
the one way every picture is written (baseline JPEG, fixed settings)."""

import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

FONT_DIRS = ("/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation2",
             "/usr/share/fonts/truetype/liberation")

# The look of every window: the surround of the face and the shades built on it.
SURROUND = (0, 26, 20)
PANEL = (6, 44, 34)
PANEL_DARK = (0, 18, 14)
LINE = (74, 122, 96)
GOLD = (214, 184, 110)
GOLD_LIGHT = (246, 226, 160)
LABEL = (222, 234, 214)
LABEL_DIM = (150, 178, 160)
EDIT_BACK = (0, 29, 23)


def font(name, size):
    for folder in FONT_DIRS:
        path = os.path.join(folder, name + ".ttf")
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    raise SystemExit("font %s not found; run tools/art/install.sh" % name)


def save_jpeg(image, path, quality):
    """Baseline JPEG without chroma subsampling, so that edges and masks stay clean."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if image.mode not in ("RGB", "L"):
        image = image.convert("RGB")
    image.save(path, "JPEG", quality=quality, subsampling=0, optimize=False,
               progressive=False)


def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def scale(colour, f):
    return tuple(max(0, min(255, int(round(c * f)))) for c in colour)


def vertical_gradient(size, top, bottom):
    w, h = size
    img = Image.new("RGB", size)
    d = ImageDraw.Draw(img)
    for y in range(h):
        d.line([(0, y), (w - 1, y)], fill=lerp(top, bottom, y / max(1, h - 1)))
    return img


def grain(size, seed, amount):
    """A soft, fixed noise layer (mode L around 128) that gives flat fills some life."""
    import random
    rnd = random.Random(seed)
    w, h = size
    small = Image.new("L", ((w + 3) // 4, (h + 3) // 4))
    small.putdata([128 + int(rnd.gauss(0, amount)) for _ in range(small.width * small.height)])
    return small.resize(size, Image.BICUBIC)


def apply_grain(img, seed, amount=6):
    g = grain(img.size, seed, amount).convert("RGB")
    return ImageChops.overlay(img, g)


def bevel(d, box, light, dark, width=1):
    """A raised (light top-left) frame inside box = (l, t, r, b), right/bottom exclusive."""
    l, t, r, b = box
    for i in range(width):
        d.line([(l + i, b - 1 - i), (l + i, t + i), (r - 1 - i, t + i)], fill=light)
        d.line([(l + i, b - 1 - i), (r - 1 - i, b - 1 - i), (r - 1 - i, t + i)], fill=dark)


def inset(d, box, fill=PANEL_DARK, light=LINE, dark=(0, 8, 6)):
    """A sunken well: dark top-left edge, light bottom-right edge."""
    l, t, r, b = box
    d.rectangle([l, t, r - 1, b - 1], fill=fill)
    bevel(d, box, dark, light)


def draw_text(img, xy, text, f, fill, anchor="la", shadow=(0, 0, 0), glow=None):
    """Text with a one-pixel shadow down and to the right, as the static texts draw."""
    d = ImageDraw.Draw(img)
    x, y = xy
    if glow is not None:
        layer = Image.new("L", img.size, 0)
        ImageDraw.Draw(layer).text((x, y), text, font=f, fill=255, anchor=anchor)
        layer = layer.filter(ImageFilter.GaussianBlur(2.2))
        img.paste(Image.new("RGB", img.size, glow), (0, 0), layer.point(lambda v: min(255, v * 2)))
    if shadow is not None:
        d.text((x + 1, y + 1), text, font=f, fill=shadow, anchor=anchor)
    d.text((x, y), text, font=f, fill=fill, anchor=anchor)


def centred_text(img, box, text, f, fill, shadow=(0, 0, 0), dy=0):
    l, t, r, b = box
    draw_text(img, ((l + r) / 2, (t + b) / 2 + dy), text, f, fill, anchor="mm", shadow=shadow)


def rounded_mask(size, radius, scale_up=4):
    w, h = size
    big = Image.new("L", (w * scale_up, h * scale_up), 0)
    ImageDraw.Draw(big).rounded_rectangle([0, 0, w * scale_up - 1, h * scale_up - 1],
                                          radius * scale_up, fill=255)
    return big.resize(size, Image.LANCZOS)


def drop_shadow(img, box, radius=6, strength=150, offset=(3, 4)):
    """Darkens the face around a box as if the box stood a little above it."""
    l, t, r, b = box
    m = Image.new("L", img.size, 0)
    ImageDraw.Draw(m).rectangle([l + offset[0], t + offset[1], r - 1 + offset[0], b - 1 + offset[1]],
                                fill=strength)
    m = m.filter(ImageFilter.GaussianBlur(radius))
    img.paste(Image.new("RGB", img.size, (0, 0, 0)), (0, 0), m)
