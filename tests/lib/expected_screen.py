"""The console's rules for the screen, for building the screens a test
expects: printing with the deferred wrap after the last column, the line end
first for a text longer than the columns left, and scrolling of the text
window (rows top to bottom).

The same model serves the terminal tests (characters, colours as (fg, bg))
and the DOS tests (CP437 bytes, attribute bytes): a glyph is whatever the
printed texts are made of, an attribute whatever the caller passes.
"""

COLUMNS = 80
ROWS = 25


class ExpectedScreen:
    """A screen of ROWS x COLUMNS cells, printed to as the console prints."""

    def __init__(self, attribute, blank=" ", columns=COLUMNS, rows=ROWS):
        self.columns, self.rows_count = columns, rows
        self.blank = blank
        self.glyphs = [blank] * (rows * columns)
        self.attributes = [attribute] * (rows * columns)
        # How far each row was written: a row's text is that much of it.
        self.written = [0] * rows
        self.attribute = attribute
        self.row, self.column = 1, 1
        self.wrap_pending = False
        self.top, self.bottom = 1, rows - 1

    def box(self, lines):
        """Prints the title box from the top row, each line ended."""
        for text in lines:
            self.print(text, True)
        return self

    def open_window(self, top):
        """The text window becomes rows top to the last; the cursor goes to
        its first row."""
        self.top, self.bottom = top, self.rows_count
        self.row, self.column = top, 1
        return self

    def on_last_row(self):
        """Whether a line end here scrolls the window."""
        return self.row == self.bottom or self.row >= self.rows_count

    def _advance_row(self):
        if not self.on_last_row():
            self.row += 1
            return
        columns = self.columns
        start = (self.top - 1) * columns
        end = self.bottom * columns
        self.glyphs[start:end - columns] = self.glyphs[start + columns:end]
        self.attributes[start:end - columns] = self.attributes[
            start + columns:end]
        self.glyphs[end - columns:end] = [self.blank] * columns
        self.attributes[end - columns:end] = [self.attribute] * columns
        self.written[self.top - 1:self.bottom - 1] = self.written[
            self.top:self.bottom]
        self.written[self.bottom - 1] = 0

    def line_end(self):
        self._advance_row()
        self.column = 1
        self.wrap_pending = False

    def print(self, text, line_end=False):
        if self.column != 1 and len(text) > self.columns - self.column + 1:
            self.line_end()
        if self.wrap_pending and text:
            self.line_end()
        for glyph in text:
            if self.wrap_pending:
                self.line_end()
            cell = (self.row - 1) * self.columns + self.column - 1
            self.glyphs[cell] = glyph
            self.attributes[cell] = self.attribute
            self.written[self.row - 1] = max(self.written[self.row - 1],
                                             self.column)
            if self.column == self.columns:
                self.wrap_pending = True
            else:
                self.column += 1
        if line_end:
            self.line_end()
        return self

    def phrase(self, prompt, typed, echo_prefix=None, echo=None):
        """An empty line, the prompt with what was typed, and the echo."""
        self.print(typed[:0], True)
        self.print(prompt + typed, True)
        if echo is not None:
            self.print(echo_prefix)
            self.print(echo, True)
        return self

    def cursor(self):
        return (self.row, self.column)

    def row_text(self, row):
        """What was written to a row (glyphs joined as the texts were)."""
        start = (row - 1) * self.columns
        cells = self.glyphs[start:start + self.written[row - 1]]
        if isinstance(self.blank, int):
            return bytes(cells)
        return "".join(cells)

    def rows(self, first=1, last=None):
        """{row: (text, *attribute)} for rows first to last, the attribute
        of each row's first cell (a row is printed in one attribute)."""
        last = self.rows_count if last is None else last
        found = {}
        for row in range(first, last + 1):
            attribute = self.attributes[(row - 1) * self.columns]
            if not isinstance(attribute, tuple):
                attribute = (attribute,)
            found[row] = (self.row_text(row), *attribute)
        return found
