#pragma once
// Ranges of a PostgreSQL table's blocks, read on connections of their own that all see one
// snapshot. Read one after another they give the rows a walk of the table gives, in its order
// (a walk reads the blocks in turn), and as the table stood when the first connection took the
// snapshot, however others edit it meanwhile.

#include <cstdint>
#include <optional>
#include <string>

class GDALDataset;
class OGRLayer;

namespace tarnwick::gdal {

struct PostgresBlocks {
    std::string snapshot; // as pg_export_snapshot() names it
    int64_t blocks = 0;
    int64_t blocksPerRange = 1;

    int64_t RangeCount() const;
    // The attribute filter of the range of that index; the last one reaches past the end, so
    // that rows in blocks added since the count are not lost.
    std::string Filter(int64_t index) const;
};

// On a dataset opened for this alone, whose layer is a plain or materialised table with a key
// on a server that reads a range of blocks without a walk (14 and later): starts a REPEATABLE
// READ transaction, exports its snapshot and sizes ranges of about featuresPerRange rows. A
// table with children (inheritance) qualifies only where no more than one of it and its
// descendants holds any block, all of them plain tables: a range of blocks matches rows of each,
// and only then do ranges read one after another give the rows a walk gives, in its order. The
// transaction must stay open until every other connection has joined. None where any of that
// does not hold or fails; the dataset is then of no further use.
std::optional<PostgresBlocks> ExportSnapshot(GDALDataset& dataset, OGRLayer& layer,
                                             int64_t featuresPerRange);

// Puts a connection opened afresh into that snapshot, before it reads anything. Raises
// kMapDataError with GDAL's reason when it cannot.
void JoinSnapshot(GDALDataset& dataset, const std::string& snapshot, const std::string& shown);

} // namespace tarnwick::gdal
