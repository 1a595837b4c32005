#pragma once
// SQLite reads PROJ's database and GDAL's GeoPackage and SQLite layers. Unless told otherwise
// before its first use, it counts every allocation under one lock for the whole process, so that
// readers on several threads wait on each other at every statement they prepare.

namespace tarnwick::geometry {

// Turns the count off when SQLite has not started yet; afterwards it changes nothing. Call it
// before anything that may open PROJ's database or a dataset; calling it again is harmless.
void StopSqliteMemoryCount();

} // namespace tarnwick::geometry
