"""Prints what Debian's independent readers find in a file the tool wrote, one value a line, so
that the reliability tests can compare it with what went in.

Usage: read_back.py xml|xls|xlsx|libreoffice FILE

xml:       INDEX<TAB>NAME<TAB>VALUE for each attribute of each element under the root, INDEX
           counting those elements from 0, NAME with the _xHHHH_ escapes decoded; the text of a
           <point> element (a single point's) comes as the attribute "#text".
xls, xlsx: ROW<TAB>COLUMN<TAB>VALUE for each cell that is not empty, from 1.
libreoffice: the same for either workbook format as LibreOffice converts it to tab-separated
           UTF-8 text, every value then a text as LibreOffice shows it. LibreOffice's profile is
           kept in the file's folder.
VALUE is t:HEX (text, UTF-8 in hex, lone surrogates kept), n:REPR (a number) or d:ISO (a date);
.xlsx texts have their _xHHHH_ escapes decoded, as Excel and LibreOffice read them.
"""
import datetime
import re
import sys


def text(value):
    return "t:" + value.encode("utf-8", "surrogatepass").hex()


def value_of(v):
    if isinstance(v, str):
        return text(v)
    if isinstance(v, datetime.datetime):
        return "d:" + v.isoformat()
    return "n:" + repr(float(v))


def xml(path):
    import xml.etree.ElementTree as ET

    root = ET.parse(path).getroot()
    name_escape = re.compile(r"_x([0-9A-F]{4}|[0-9A-F]{8})_")
    for index, element in enumerate(root):
        for name, value in element.attrib.items():
            decoded = name_escape.sub(lambda m: chr(int(m.group(1), 16)), name)
            print("%d\t%s\t%s" % (index, text(decoded), text(value)))
        if element.tag == "point" and len(element) == 0 and element.text is not None:
            print("%d\t%s\t%s" % (index, text("#text"), text(element.text)))


def xls(path):
    import xlrd

    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    for r in range(sheet.nrows):
        for c in range(sheet.row_len(r)):
            cell = sheet.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            if cell.ctype == xlrd.XL_CELL_DATE:
                value = xlrd.xldate_as_datetime(cell.value, book.datemode)
            else:
                value = cell.value
            print("%d\t%d\t%s" % (r + 1, c + 1, value_of(value)))


def xlsx(path):
    import openpyxl

    # openpyxl leaves the _xHHHH_ escapes of Office Open XML strings as they are; Excel and
    # LibreOffice read each as its character.
    escape = re.compile(r"_x([0-9A-Fa-f]{4})_")
    sheet = openpyxl.load_workbook(path, read_only=True).worksheets[0]
    for r, row in enumerate(sheet.iter_rows(values_only=True), start=1):
        for c, value in enumerate(row, start=1):
            if isinstance(value, str):
                value = escape.sub(lambda m: chr(int(m.group(1), 16)), value)
            if value is not None and value != "":
                print("%d\t%d\t%s" % (r, c, value_of(value)))


def libreoffice(path):
    import csv
    import os
    import subprocess

    folder = os.path.dirname(os.path.abspath(path))
    out = os.path.join(folder, "libreoffice")
    subprocess.run(["soffice", "-env:UserInstallation=file://" + folder + "/profile", "--headless",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):9,34,76,1,,0,false,true,false,false",
                    "--outdir", out, path], check=True, capture_output=True,
                   env=dict(os.environ, HOME=folder))
    name = os.path.splitext(os.path.basename(path))[0] + ".csv"
    with open(os.path.join(out, name), encoding="utf-8", newline="") as f:
        for r, row in enumerate(csv.reader(f, delimiter="\t", quotechar='"'), start=1):
            for c, value in enumerate(row, start=1):
                if value != "":
                    print("%d\t%d\t%s" % (r, c, text(value)))


{"xml": xml, "xls": xls, "xlsx": xlsx, "libreoffice": libreoffice}[sys.argv[1]](sys.argv[2])
