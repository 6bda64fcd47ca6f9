"""A terminal screen read back cell by cell with its colours, from the
output of `tmux capture-pane -p -e`, and the checks of rows against the
text and colours they should show.

Colours are numbered as the terminal numbers them: SGR 30-37 / 40-47 give
0-7 in ANSI order, 90-97 / 100-107 give 8-15; 38/48;5;N give N and 38/48;2
("rgb", r, g, b). None is the terminal's default colour. pc_colours() gives
a cell's colours as a PC text screen numbers them.
"""

import re
import unicodedata

BLACK, BLUE, LIGHT_GREY = 0, 4, 7
DEFAULT = None

# ANSI colour order (black red green yellow blue magenta cyan white) to the
# PC's (black blue green cyan red magenta brown white).
PC_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


class Cell:
    __slots__ = ("ch", "fg", "bg", "attrs")

    def __init__(self, ch=" ", fg=DEFAULT, bg=DEFAULT, attrs=frozenset()):
        self.ch = ch
        self.fg = fg
        self.bg = bg
        self.attrs = attrs

    def __repr__(self):
        return f"Cell({self.ch!r}, fg={self.fg}, bg={self.bg}, {set(self.attrs) or ''})"


_SGR = re.compile(r"\x1b\[([0-9;:]*)m")
_ATTRIBUTES = {1: "bold", 2: "dim", 3: "italic", 4: "underline", 5: "blink",
               7: "reverse", 8: "hidden", 9: "strike"}


def _apply_sgr(params, state):
    codes = [int(p) if p else 0 for p in re.split("[;:]", params)] or [0]
    i = 0
    while i < len(codes):
        code = codes[i]
        if code == 0:
            state.update(fg=DEFAULT, bg=DEFAULT, attrs=frozenset())
        elif code in _ATTRIBUTES:
            state["attrs"] = state["attrs"] | {_ATTRIBUTES[code]}
        elif 21 <= code <= 29:
            gone = {22: {"bold", "dim"}, 23: {"italic"}, 24: {"underline"},
                    25: {"blink"}, 27: {"reverse"}, 28: {"hidden"},
                    29: {"strike"}, 21: {"underline"}}.get(code, set())
            state["attrs"] = state["attrs"] - gone
        elif 30 <= code <= 37:
            state["fg"] = code - 30
        elif 40 <= code <= 47:
            state["bg"] = code - 40
        elif 90 <= code <= 97:
            state["fg"] = code - 90 + 8
        elif 100 <= code <= 107:
            state["bg"] = code - 100 + 8
        elif code == 39:
            state["fg"] = DEFAULT
        elif code == 49:
            state["bg"] = DEFAULT
        elif code in (38, 48):
            key = "fg" if code == 38 else "bg"
            if codes[i + 1:i + 2] == [5] and i + 2 < len(codes):
                state[key] = codes[i + 2]
                i += 2
            elif codes[i + 1:i + 2] == [2]:
                state[key] = ("rgb",) + tuple(codes[i + 2:i + 5])
                i += 4
        i += 1


class Screen:
    """A terminal screen read back as a grid of cells (rows and columns from 1)."""

    def __init__(self, capture, width, height):
        self.width = width
        self.height = height
        self.rows = [[Cell() for _ in range(width)] for _ in range(height)]
        state = {"fg": DEFAULT, "bg": DEFAULT, "attrs": frozenset()}
        row = col = 0
        pos = 0
        while pos < len(capture) and row < height:
            match = _SGR.match(capture, pos)
            if match:
                _apply_sgr(match.group(1), state)
                pos = match.end()
                continue
            ch = capture[pos]
            pos += 1
            if ch == "\n":
                row += 1
                col = 0
                continue
            if unicodedata.combining(ch) and col > 0:
                self.rows[row][col - 1].ch += ch
                continue
            if col < width:
                self.rows[row][col] = Cell(ch, state["fg"], state["bg"],
                                           state["attrs"])
                col += 1
                if unicodedata.east_asian_width(ch) in "WF" and col < width:
                    self.rows[row][col] = Cell("", state["fg"], state["bg"],
                                               state["attrs"])
                    col += 1

    def cell(self, row, col):
        return self.rows[row - 1][col - 1]

    def text(self, row, first=1, last=None):
        last = self.width if last is None else last
        return "".join(c.ch for c in self.rows[row - 1][first - 1:last])

    def find(self, needle):
        """(row, column) of the first occurrence of a text, or None."""
        for r in range(1, self.height + 1):
            col = self.text(r).find(needle)
            if col >= 0:
                return r, col + 1
        return None

    def dump(self):
        """The screen as text, each row followed by its background colours
        ('.' for the default, '?' for anything past 15)."""
        def colour(c):
            if c.bg is DEFAULT:
                return "."
            if isinstance(c.bg, int) and c.bg < 16:
                return "0123456789abcdef"[c.bg]
            return "?"

        lines = []
        for r in range(1, self.height + 1):
            lines.append(f"{r:2} |{self.text(r)}|")
            lines.append(f"   bg {''.join(colour(c) for c in self.rows[r - 1])}")
        return "\n".join(lines)


def row_problems(screen, row, text, fg, bg, columns=80):
    """Differences between a screen row (columns 1 to columns) and the text
    that should be there, padded with blanks, in colours fg on bg. A blank's
    foreground cannot be seen, so only its background is compared."""
    problems = []
    wanted = text.ljust(columns)
    for col in range(1, columns + 1):
        cell = screen.cell(row, col)
        ch = wanted[col - 1]
        if cell.ch != ch:
            problems.append(f"row {row} col {col}: {cell.ch!r}, wanted {ch!r}"
                            f" (row is {screen.text(row, 1, columns)!r})")
            break
        if cell.bg != bg or (ch != " " and cell.fg != fg) or (
                ch != " " and cell.attrs):
            problems.append(f"row {row} col {col} {ch!r}: {cell!r}, wanted "
                            f"fg={fg if ch != ' ' else 'any'} bg={bg}")
            break
    return problems


def outside_problems(screen, columns=80, rows=25):
    """Cells outside the top-left columns x rows area that are not plain
    blanks in the default colours."""
    problems = []
    for r in range(1, screen.height + 1):
        for c in range(1, screen.width + 1):
            if r <= rows and c <= columns:
                continue
            cell = screen.cell(r, c)
            if cell.ch != " " or cell.bg is not DEFAULT:
                problems.append(f"row {r} col {c}: {cell!r} outside the "
                                f"{columns}x{rows} area")
                return problems
    return problems


def pc_colour(colour, default):
    """A colour as the PC text screen numbers it (0-15); default for the
    terminal's default colour and anything past 15."""
    if not isinstance(colour, int) or colour >= 16:
        return default
    return PC_OF_ANSI[colour % 8] + (8 if colour >= 8 else 0)


def pc_colours(cell, foreground=7, background=0):
    """(foreground, background) of a cell in PC colours, as a PC shows
    bold (a bright foreground) and reverse (the two swapped)."""
    fg = pc_colour(cell.fg, foreground)
    bg = pc_colour(cell.bg, background)
    if "bold" in cell.attrs and fg < 8:
        fg += 8
    if "reverse" in cell.attrs:
        fg, bg = bg, fg
    return fg, bg
