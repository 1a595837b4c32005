"""Prints what Debian's xlrd reads from an .xls file, one line a fact, for the sheet tests.

Usage: read_xls.py FILE values|styles|summary|sheets

"sheets" prints each sheet's name, whether it is selected, then its size and values.
"""
import json
import sys

import xlrd


def value_text(book, cell):
    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return "empty"
    if cell.ctype == xlrd.XL_CELL_TEXT:
        return "text " + json.dumps(cell.value, ensure_ascii=False)
    if cell.ctype == xlrd.XL_CELL_DATE:
        return "date " + xlrd.xldate_as_datetime(cell.value, book.datemode).isoformat()
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        return "number " + repr(float(cell.value))
    return "other " + repr(cell.value)


def main():
    path, mode = sys.argv[1], sys.argv[2]
    book = xlrd.open_workbook(path, formatting_info=True)
    if mode == "sheets":
        for sheet in book.sheets():
            print("sheet %s%s" % (json.dumps(sheet.name, ensure_ascii=False),
                                  " selected" if sheet.sheet_selected else ""))
            dump(book, sheet, "values")
    else:
        dump(book, book.sheet_by_index(0), mode)


def dump(book, sheet, mode):
    print("size %d %d" % (sheet.nrows, sheet.ncols))
    rows = range(sheet.nrows)
    if mode == "summary":
        rows = sorted({0, sheet.nrows - 1}) if sheet.nrows else []
    for r in rows:
        for c in range(sheet.row_len(r)):
            cell = sheet.cell(r, c)
            xf = book.xf_list[cell.xf_index]
            if mode == "styles":
                if cell.xf_index == 15:
                    continue
                font = book.font_list[xf.font_index]
                b = xf.border
                print("%d,%d: format=%d bold=%d/%d colour=%d borders=%d,%d,%d,%d fill=%d/%d" % (
                    r + 1, c + 1, xf.format_key, font.bold, font.weight, font.colour_index,
                    b.left_line_style, b.right_line_style, b.top_line_style,
                    b.bottom_line_style, xf.background.fill_pattern,
                    xf.background.pattern_colour_index))
            elif cell.ctype not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                marker = " @" if xf.format_key == 49 else ""
                print("%d,%d: %s%s" % (r + 1, c + 1, value_text(book, cell), marker))
    if mode == "styles":
        for c in sorted(sheet.colinfo_map):
            print("width %d: %.2f" % (c + 1, sheet.colinfo_map[c].width / 256.0))


main()
