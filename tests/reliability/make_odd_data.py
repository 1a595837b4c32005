"""Writes the odd but valid datasets of the reliability tests with Debian's GDAL.

Usage: make_odd_data.py odd|big|points FILE
  odd:    polygons in EPSG:4326: a null and an empty geometry, a self-intersecting ring, duplicate
          vertices, coordinates of 1e300, a NaN ordinate; 64-bit identifiers, dates before 1900,
          field names with blanks, quotes and non-ASCII letters.
  big:    one polygon of 1,000,000 vertices (999,999 and the closing one), EPSG:3857.
  points: EPSG:4326 points given as NAME=LON,LAT arguments after FILE, field "code".
"""
import math
import sys

from osgeo import ogr, osr

ogr.UseExceptions()


def reference(epsg):
    sr = osr.SpatialReference()
    sr.ImportFromEPSG(epsg)
    return sr


def polygon(points):
    ring = ogr.Geometry(ogr.wkbLinearRing)
    for x, y in points:
        ring.AddPoint_2D(x, y)
    shape = ogr.Geometry(ogr.wkbPolygon)
    shape.AddGeometry(ring)
    return shape


ODD_FIELDS = [("big id", ogr.OFTInteger64), ("name", ogr.OFTString), ('say "hi"', ogr.OFTString),
              ("Ünïcödé ключ", ogr.OFTString), ("born", ogr.OFTDate)]
NAN = float("nan")
ODD_ROWS = [
    (9007199254740993, "no geometry", "a", "б", (1850, 7, 4), None),
    (-9223372036854775808, "empty", "b", "в", (1899, 12, 31), ogr.Geometry(ogr.wkbPolygon)),
    (9223372036854775807, "bow-tie", "c", "г", (1066, 10, 14),
     polygon([(0, 0), (2, 2), (2, 0), (0, 2), (0, 0)])),
    (4503599627370497, "duplicates", "d", "д", (1900, 1, 1),
     polygon([(0, 0), (0, 0), (1, 0), (1, 0), (1, 1), (1, 1), (0, 0), (0, 0)])),
    (123, "huge", "e", "е", (1, 1, 1),
     polygon([(0, 0), (1e300, 0), (1e300, 1e300), (0, 1e300), (0, 0)])),
    (-1, "nan", "f", "ж", (1899, 12, 29), polygon([(0, 0), (NAN, 0), (1, 1), (0, 0)])),
]


def odd(path):
    ds = ogr.GetDriverByName("GPKG").CreateDataSource(path)
    layer = ds.CreateLayer("parcels", reference(4326), ogr.wkbPolygon)
    for name, kind in ODD_FIELDS:
        layer.CreateField(ogr.FieldDefn(name, kind))
    for big, name, quoted, letters, born, shape in ODD_ROWS:
        feature = ogr.Feature(layer.GetLayerDefn())
        for field, value in zip(("big id", "name", 'say "hi"', "Ünïcödé ключ"),
                                (big, name, quoted, letters)):
            feature.SetField(field, value)
        feature.SetField("born", born[0], born[1], born[2], 0, 0, 0, 0)
        if shape is not None:
            feature.SetGeometry(shape)
        layer.CreateFeature(feature)


def big(path):
    ds = ogr.GetDriverByName("GPKG").CreateDataSource(path)
    layer = ds.CreateLayer("coast", reference(3857), ogr.wkbPolygon)
    n = 999999
    points = [(1000 * math.cos(2 * math.pi * i / n), 1000 * math.sin(2 * math.pi * i / n))
              for i in range(n)]
    feature = ogr.Feature(layer.GetLayerDefn())
    feature.SetGeometry(polygon(points + [points[0]]))
    layer.CreateFeature(feature)


def points(path, entries):
    ds = ogr.GetDriverByName("GPKG").CreateDataSource(path)
    layer = ds.CreateLayer("pts", reference(4326), ogr.wkbPoint)
    layer.CreateField(ogr.FieldDefn("code", ogr.OFTString))
    for entry in entries:
        name, coordinates = entry.split("=")
        lon, lat = (float(v) for v in coordinates.split(","))
        feature = ogr.Feature(layer.GetLayerDefn())
        feature.SetField("code", name)
        point = ogr.Geometry(ogr.wkbPoint)
        point.AddPoint_2D(lon, lat)
        feature.SetGeometry(point)
        layer.CreateFeature(feature)


kind, target = sys.argv[1], sys.argv[2]
if kind == "odd":
    odd(target)
elif kind == "big":
    big(target)
else:
    points(target, sys.argv[3:])
