"""The layout scripts, the DIGITS script and the tables of the executable, as data.
The faces are drawn from the same numbers, so a label always sits beside its control."""

# BUTTONS: the main face.
MAIN_BUTTONS = [
    ("URL1", 2070, 655, 49), ("URL2", 2071, 660, 507), ("URL3", 2072, 660, 524),
    ("URL4", 2073, 660, 541),
    ("NEW_GAME", 2010, 701, 146), ("LOAD_GAME", 2008, 701, 162), ("SAVE_GAME", 2012, 701, 178),
    ("EXIT", 2000, 701, 194), ("UNDO_MOVE", 2046, 701, 410), ("REDO_MOVE", 2047, 701, 426),
    ("PREFERENCES", 2051, 27, 146), ("SEARCH", 2042, 27, 162), ("SOUND_FX", 2014, 27, 178),
    ("HILIGHT", 2055, 27, 247), ("VISUAL_FX", 2015, 27, 264), ("ROTATE_BOARD", 2029, 27, 280),
    ("PAUSE", 2052, 27, 354), ("HINT", 2056, 701, 442), ("LEVEL", 2057, 27, 194),
]
BOARD_AT = (148, 11)
LOG_RECT = (665, 250, 799, 399)
CLOCK_RECTS = ((56, 400, 131, 412), (56, 439, 131, 451))
FIGS_RECT = (140, 526, 653, 570)

EDIT_COLOURS = "222 246 14 0 29 23"
SLOT_RECTS = [(59, 69, 349, 89), (56, 99, 346, 119), (53, 129, 343, 149), (50, 159, 340, 179),
              (47, 189, 337, 209), (44, 219, 334, 239)]

# Dialog scripts: (face picture, x, y) and the element lines as tuples of words.
RADIOS = [("jbut", "radio", "RADIO_BUTT_1", 2000, 76, 48), ("jbut", "radio", "RADIO_BUTT_2", 2001, 76, 68),
          ("jbut", "radio", "RADIO_BUTT_3", 2002, 76, 88), ("jbut", "radio", "RADIO_BUTT_4", 2003, 76, 108)]
SEARCH_BUTTONS = [("jbut", "SOK", 2005, 156, 175), ("jbut", "SCANCEL", 2006, 247, 175)]


def _search_simple(picture):
    return (("FSEARCH", 171, 212), RADIOS + [
        ("edit", "PLY", 0, 2007, 315, 85, 390, 100, EDIT_COLOURS)] + SEARCH_BUTTONS + [
        ("image", picture, 289, 65)])


SECONDARY_FACE = ("FSECONDARY", 227, 220)
SECONDARY_RADIOS = [("jbut", "radio", "RADIO_BUTT_1", 2000, 30, 52),
                    ("jbut", "radio", "RADIO_BUTT_2", 2001, 30, 76),
                    ("jbut", "radio", "RADIO_BUTT_3", 2002, 30, 100)]
SECONDARY_BUTTONS = [("jbut", "SECONDARY_OK", 2005, 110, 150),
                     ("jbut", "SECONDARY_CANCEL", 2006, 196, 150)]

PROMOTION_RADIOS = [("jbut", "radio", "RADIO_BUTT_%d" % (i + 1), 2000 + i, 130, 54 + 30 * i)
                    for i in range(4)]

# The playing levels, weakest first; the radio button's order is the level's number.
LEVEL_NAMES = ["Beginner", "Novice", "Casual", "Club", "Strong club", "Original", "Expert", "Master"]
LEVEL_RADIOS = [("jbut", "radio", "RADIO_BUTT_%d" % (i + 1), 2000 + i, 70, 56 + 23 * i)
                for i in range(len(LEVEL_NAMES))]

DIALOGS = {
    "EXIT": (("EXITDLG", 280, 140), [("jbut", "OK_EXIT", 2000, 57, 74),
                                     ("jbut", "CANCEL_EXIT", 2001, 160, 74)]),
    "NEW_GAME": (("BLACK_WHITE", 280, 140), [("jbut", "BLACK", 2000, 159, 74),
                                             ("jbut", "WHITE", 2001, 44, 74),
                                             ("jbut", "NEW_CANCEL", 2002, 106, 246)]),
    "PREFERENCES": (("PREFERENCES1", 171, 212), [
        ("jbut", "check", "CHECK_BOX_1", 2007, 134, 47), ("jbut", "check", "CHECK_BOX_2", 2003, 134, 67),
        ("jbut", "check", "CHECK_BOX_3", 2004, 134, 87), ("jbut", "check", "CHECK_BOX_4", 2005, 134, 107),
        ("jbut", "check", "CHECK_BOX_5", 2006, 134, 127),
        # Resume the last game: 2008 and 2009 are the dialog's buttons.
        ("jbut", "check", "CHECK_BOX_6", 2010, 134, 147),
        ("jbut", "PREF_OK", 2008, 159, 175), ("jbut", "PREF_CANCEL", 2009, 252, 175)]),
    "LOAD": (("LOAD_DLG", 215, 165), [("jbut", "SAVE_CANCEL", 2000, 158, 272)] + [
        ("edit", "EDIT%d" % (i + 1), 0, 2001 + i) + r + (EDIT_COLOURS,) for i, r in enumerate(SLOT_RECTS)]),
    "SAVE": (("SAVE_DLG", 215, 165), [("jbut", "SAVE_CANCEL", 2000, 158, 272)] + [
        ("edit", "EDIT%d" % (i + 1), 0, 2001 + i) + r + (EDIT_COLOURS,) for i, r in enumerate(SLOT_RECTS)] + [
        ("image", "SAVE_MSG", 130, 245)]),
    "SEARCH1": _search_simple("ply"),
    "SEARCH2": _search_simple("secpermov"),
    "SEARCH3": _search_simple("minpergame"),
    "SEARCH4": (("FSEARCH", 171, 212), RADIOS + [
        ("edit", "PLY", 0, 2007, 315, 69, 390, 85, EDIT_COLOURS),
        ("edit", "MINUTES", 0, 2007, 315, 109, 390, 125, EDIT_COLOURS),
        ("jbut", "SECONDARY", 2004, 287, 136)] + SEARCH_BUTTONS + [
        ("image", "moves", 289, 50), ("image", "minutes", 289, 90)]),
    # The secondary control: None, Game in fixed time, Tournament.
    "SECONDARY1": (SECONDARY_FACE, SECONDARY_RADIOS + SECONDARY_BUTTONS),
    "SECONDARY2": (SECONDARY_FACE, SECONDARY_RADIOS + [
        ("edit", "PLY", 0, 2007, 230, 79, 305, 94, EDIT_COLOURS)] + SECONDARY_BUTTONS + [
        ("image", "minpergame", 204, 60)]),
    "SECONDARY3": (SECONDARY_FACE, SECONDARY_RADIOS + [
        ("edit", "PLY", 0, 2007, 230, 63, 305, 79, EDIT_COLOURS),
        ("edit", "MINUTES", 0, 2007, 230, 103, 305, 119, EDIT_COLOURS)] + SECONDARY_BUTTONS + [
        ("image", "moves", 204, 44), ("image", "minutes", 204, 84)]),
    "MESSAGE": (("message", 275, 250), [("static", "msg", 35, 3, 240, 10, 45, 255, 0)]),
    # The promotion choice: queen, rook, bishop, knight; the radio button's order is
    # the choice's.
    "PROMOTION": (("PROMOTION", 265, 190), PROMOTION_RADIOS + [
        ("jbut", "SOK", 2004, 85, 178), ("jbut", "SCANCEL", 2005, 130, 178)]),
    # The playing level: eight radio buttons, OK and Cancel.
    "LEVEL": (("FLEVEL", 265, 120), LEVEL_RADIOS + [
        ("jbut", "SOK", 2008, 85, 250), ("jbut", "SCANCEL", 2009, 130, 250)]),
}

DIGIT_OFFSETS = [("A", 0), ("B", 10), ("C", 19), ("D", 29), ("E", 39), ("F", 48), ("G", 55),
                 ("H", 66), ("1", 76), ("2", 84), ("3", 93), ("4", 102), ("5", 111), ("6", 120),
                 ("7", 129), ("8", 138), ("9", 147), ("0", 156), ("-", 165), (":", 172), ("O", 176)]
DIGITS_SIZE = (186, 12)

ACCELERATORS = [("Ctrl+F", 1031), ("Ctrl+G", 2045), ("Ctrl+T", 1030), ("Ctrl+S", 1035),
                ("Ctrl+R", 1034), ("Ctrl+N", 1036), ("Ctrl+W", 1042), ("Ctrl+B", 1042),
                ("Ctrl+H", 2056)]

STRINGS = {"141": "chess\n\nChess\n\n\nChess.Document\nChess Document"}

DIALOG_TEMPLATES = {
    # The promotion choice: the index of the checked radio button is the piece.
    "124": ['dialog 125 96 "Замена" "System" 8',
            'button 1 88 7 28 14 "Ok" default',
            'button 2 88 28 28 14 "Cancel"',
            'groupbox -1 14 4 59 85 "Заменить на:"',
            'radio 113 21 19 34 12 "Ферзь" group',
            'radio 119 21 36 34 12 "Ладья"',
            'radio 125 21 53 34 12 "Слон"',
            'radio 128 21 70 34 12 "Конь"'],
    "133": ['dialog 127 111 "Game Moves" "MS Sans Serif" 8',
            'button 1 52 91 24 14 "Ok" default',
            'listbox 105 10 11 108 71 border tabstops notify vscroll'],
}


def _words(element):
    return " ".join(str(w) for w in element)


def dialog_script(name):
    (face, x, y), elements = DIALOGS[name]
    lines = ["face %s %d %d" % (face, x, y)] + [_words(e) for e in elements]
    return _crlf(lines)


def buttons_script():
    lines = ["face FACE2D"] + ["jbut %s %d %d %d" % b for b in MAIN_BUTTONS]
    lines += ["display %d %d 1 board" % BOARD_AT,
              "log %d %d %d %d digits" % LOG_RECT,
              "clock %d %d %d %d %d %d %d %d digits" % (CLOCK_RECTS[0] + CLOCK_RECTS[1]),
              "figs %d %d %d %d" % FIGS_RECT]
    return _crlf(lines)


def digits_script():
    return _crlf(["digits digits_"] + ["%s %d" % e for e in DIGIT_OFFSETS])


def _crlf(lines):
    """Scripts are single-byte text, lines ending in CR LF, the last line without one."""
    return "\r\n".join(lines).encode("ascii")


def scripts():
    out = {"BUTTONS": buttons_script(), "DIGITS": digits_script()}
    for name in DIALOGS:
        out[name] = dialog_script(name)
    return out


def accelerators():
    lines = ["# The main frame's keyboard accelerators: key, command id, in table order."]
    lines += ["%s %d" % a for a in ACCELERATORS]
    return ("\n".join(lines) + "\n").encode("ascii")


def dialog_templates():
    return {k: ("\n".join(v) + "\n").encode("utf-8") for k, v in DIALOG_TEMPLATES.items()}
