"""Prints what Debian's openpyxl reads from an .xlsx file, in the lines read_xls.py prints.

Usage: read_xlsx.py FILE values|styles|summary|sheets
"""
import datetime
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def value_text(cell):
    v = cell.value
    if v is None:
        return "empty"
    if isinstance(v, str):
        return "text " + json.dumps(v, ensure_ascii=False)
    if isinstance(v, datetime.datetime):
        return "date " + v.isoformat()
    if isinstance(v, (int, float)):
        return "number " + repr(float(v))
    return "other " + repr(v)


def main():
    path, mode = sys.argv[1], sys.argv[2]
    book = openpyxl.load_workbook(path, read_only=(mode == "summary"))
    if mode == "sheets":
        for sheet in book.worksheets:
            print("sheet %s%s" % (json.dumps(sheet.title, ensure_ascii=False),
                                  " selected" if sheet.sheet_view.tabSelected else ""))
            dump(sheet, "values")
    else:
        dump(book.worksheets[0], mode)


def dump(sheet, mode):
    rows = sheet.max_row
    print("size %d %d" % (rows, sheet.max_column))
    for r, row in enumerate(sheet.iter_rows(), start=1):
        if mode == "summary" and r not in (1, rows):
            continue
        for c, cell in enumerate(row, start=1):
            if mode == "styles":
                if cell.style_id == 0:
                    continue
                font, b, fill = cell.font, cell.border, cell.fill
                colour = font.color.rgb if font.color is not None and font.color.type == "rgb" else "auto"
                print("%d,%d: format=%s bold=%d colour=%s borders=%s,%s,%s,%s fill=%s/%s" % (
                    r, c, cell.number_format, bool(font.b), colour, b.left.style, b.right.style,
                    b.top.style, b.bottom.style, fill.fill_type, fill.fgColor.rgb))
            elif cell.value is not None:
                marker = " @" if cell.number_format == "@" else ""
                print("%d,%d: %s%s" % (r, c, value_text(cell), marker))
    if mode == "styles":
        for c in range(1, sheet.max_column + 1):
            dim = sheet.column_dimensions.get(get_column_letter(c))
            if dim is not None and dim.customWidth:
                print("width %d: %.2f" % (c, dim.width))


main()
