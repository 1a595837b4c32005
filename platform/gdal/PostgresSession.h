#pragma once
// What every connection to PostgreSQL that the map opens is told before it reads.

class GDALDataset;

namespace tarnwick::gdal {

// On a PostgreSQL dataset, turns synchronized scans off for the connection's session: a walk
// of a large table then begins at its first block, not where another session's scan of it has
// got to, so one connection gives the rows in the order ranges of blocks give them, whatever
// else the server runs. Anything else is left as it is; a server that does not know the
// setting is read as it is.
void PreparePostgresSession(GDALDataset& dataset);

} // namespace tarnwick::gdal
