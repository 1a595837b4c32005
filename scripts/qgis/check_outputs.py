"""Judges what the plug-in wrote inside QGIS with independent readers: xlrd reads the workbook,
GDAL's Python bindings give the reference figures (the parcels projected into EPSG:3857 by
GDAL/PROJ, with GEOS's area, boundary length and centroid). Run with /usr/bin/python3:
check_outputs.py PARCELS.gpkg WORKBOOK.xls TEXT.txt CODE...
"""
import math
import sys

import xlrd
from osgeo import ogr, osr

osr.UseExceptions()
ogr.UseExceptions()


def reference_figures(parcels, codes):
    target = osr.SpatialReference()
    target.ImportFromEPSG(3857)
    target.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    figures = {}
    dataset = ogr.Open(parcels)
    for feature in dataset.GetLayer(0):
        code = feature.GetField("code")
        if code not in codes:
            continue
        geometry = feature.GetGeometryRef().Clone()
        geometry.TransformTo(target)
        centroid = geometry.Centroid()
        figures[code] = (geometry.GetArea(), geometry.Boundary().Length(), centroid.GetX(),
                         centroid.GetY())
    return figures


def rows_of_text(path):
    with open(path, encoding="windows-1252", newline="") as text:
        lines = text.read().split("\r\n")
    return [line.split("\t") for line in lines if line]


def rows_of_workbook(path):
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    return [[str(v) if not isinstance(v, float) else repr(v) for v in sheet.row_values(r)]
            for r in range(sheet.nrows)]


def check(rows, what, figures):
    failures = []
    header = rows[0]
    columns = [header.index(name) for name in ("Area", "Perimeter", "Centroid_X", "Centroid_Y")]
    # The first row of each feature carries the measures; the rows after it hold its other
    # vertices alone (and in the workbook the identifier as the spreadsheet reads it in).
    firsts = {row[0]: row for row in rows[1:] if row[columns[0]] != ""}
    if sorted(firsts) != sorted(figures):
        failures.append(f"{what}: features {sorted(firsts)}, expected {sorted(figures)}")
    for code, row in firsts.items():
        for column, expected in zip(columns, figures.get(code, ())):
            actual = float(row[column])
            if not math.isclose(actual, expected, rel_tol=1e-9):
                failures.append(f"{what}: {code} {header[column]} {actual} != {expected}")
    return failures


def main(parcels, workbook, text, *codes):
    figures = reference_figures(parcels, set(codes))
    failures = check(rows_of_workbook(workbook), "workbook", figures)
    failures += check(rows_of_text(text), "text file", figures)
    for failure in failures:
        print(failure)
    if failures:
        sys.exit(1)
    print(f"the workbook and the text file agree with GDAL and GEOS for {len(figures)} parcels")


if __name__ == "__main__":
    main(*sys.argv[1:])
