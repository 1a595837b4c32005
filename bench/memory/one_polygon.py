"""Writes a shapefile of one polygon of N vertices (a circle of radius 1000), without a .dbf:
    one_polygon.py BASE N
makes BASE.shp and BASE.shx. Written straight in the file's format, as GDAL through Python
would take minutes for ten million vertices."""
import struct
import sys

import numpy

base, n = sys.argv[1], int(sys.argv[2])
angles = numpy.linspace(0, 2 * numpy.pi, n - 1, endpoint=False)
xy = numpy.empty((n, 2))
xy[:-1, 0] = 1000 * numpy.cos(angles)
xy[:-1, 1] = 1000 * numpy.sin(angles)
xy[-1] = xy[0]
box = (-1000.0, -1000.0, 1000.0, 1000.0)
content = 4 + 32 + 4 + 4 + 4 + 16 * n  # type, box, parts, points, the part's start, the points


def header(words):
    return (struct.pack(">7i", 9994, 0, 0, 0, 0, 0, words) + struct.pack("<2i", 1000, 5) +
            struct.pack("<8d", *box, 0, 0, 0, 0))


with open(base + ".shp", "wb") as shp:
    shp.write(header((100 + 8 + content) // 2))
    shp.write(struct.pack(">2i", 1, content // 2))
    shp.write(struct.pack("<i4d3i", 5, *box, 1, n, 0))
    xy.astype("<f8").tofile(shp)
with open(base + ".shx", "wb") as shx:
    shx.write(header((100 + 8) // 2))
    shx.write(struct.pack(">2i", 50, content // 2))
