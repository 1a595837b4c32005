#include "platform/gdal/PostgresBlocks.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/gdal/GdalErrorCollector.h"
#include "platform/gdal/GdalFeature.h"

#include <algorithm>
#include <cmath>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace tarnwick::gdal {

namespace {

// Reads a range of blocks without a walk of the whole table.
constexpr int kTidRangeScanVersion = 140000;
// When the table was never analysed: rows of a few columns.
constexpr double kRowsPerBlockUnknown = 50;

// An escape string literal: its meaning does not hang on standard_conforming_strings.
std::string Literal(const std::string& text) {
    std::string quoted = "E'";
    for (char c : text) {
        // Quotes and backslashes are doubled, as both are special in an escape string: it's
        // becomes E'it''s'.
        if (c == '\'' || c == '\\') {
            quoted += c;
        }
        quoted += c;
    }
    return quoted + "'";
}

// Row positions in a block start at 1, so position 0 sorts before all its rows and makes a clean
// border between blocks.
std::string Tid(int64_t block) {
    return "'(" + std::to_string(block) + ",0)'::tid";
}

} // namespace

int64_t PostgresBlocks::RangeCount() const {
    // Rounds up: 1000 blocks at 256 per range give 1255 / 256 = 4 ranges. An empty table still
    // gets one, so rows in blocks added later have a range. blocksPerRange must be at least 1.
    return std::max<int64_t>(1, (blocks + blocksPerRange - 1) / blocksPerRange);
}

std::string PostgresBlocks::Filter(int64_t index) const {
    // With 1000 blocks at 256 per range, index 1 covers blocks 256 to 511 and index 3 starts at
    // 768 with no upper bound. Each upper bound is the next range's lower one, so ranges neither
    // overlap nor leave gaps.
    const std::string from = "ctid >= " + Tid(index * blocksPerRange);
    if (index + 1 >= RangeCount()) {
        return from;
    }
    return from + " AND ctid < " + Tid((index + 1) * blocksPerRange);
}

std::optional<PostgresBlocks> ExportSnapshot(GDALDataset& dataset, OGRLayer& layer,
                                             int64_t featuresPerRange) {
    const char* driver = dataset.GetDriverName();
    // Without a key the driver numbers the rows of each cursor from 0: a range would not give
    // the identifiers a walk gives.
    if (driver == nullptr || std::string(driver) != "PostgreSQL" ||
        std::string(layer.GetFIDColumn()).empty()) {
        return std::nullopt;
    }
    // The driver names a table of another schema than the current one "schema.table".
    const std::string name = layer.GetName();
    const size_t dot = name.find('.');
    const std::string schema =
        dot == std::string::npos ? "current_schema()" : Literal(name.substr(0, dot));
    const std::string table = dot == std::string::npos ? name : name.substr(dot + 1);

    GdalErrorCollector errors;
    if (dataset.StartTransaction() != OGRERR_NONE) {
        return std::nullopt;
    }
    OGRLayer* result = nullptr;
    if (dataset.ExecuteSQL("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ", nullptr, nullptr) ==
            nullptr &&
        !errors.Failed()) {
        // The first query of the transaction takes its snapshot; the same query exports it.
        // The table with its children, if it has any, and theirs: a range of blocks matches
        // rows of each, so ranges give a walk's order only where one of them holds every row.
        const std::string sql =
            "SELECT c.relkind::text, t.blocks, t.tuples, "
            "current_setting('server_version_num')::int, pg_export_snapshot(), t.filled, t.plain "
            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace CROSS JOIN LATERAL ("
            "WITH RECURSIVE tree(oid) AS (SELECT c.oid UNION SELECT i.inhrelid FROM pg_inherits i "
            "JOIN tree ON i.inhparent = tree.oid) "
            "SELECT (sum(pg_relation_size(k.oid)) / current_setting('block_size')::int)::int8 "
            "AS blocks, sum(greatest(k.reltuples, 0))::float8 AS tuples, "
            "count(*) FILTER (WHERE pg_relation_size(k.oid) > 0)::int AS filled, "
            "bool_and(k.relkind IN ('r', 'm'))::int AS plain "
            "FROM tree JOIN pg_class k ON k.oid = tree.oid) t "
            "WHERE c.relname = " +
            Literal(table) + " AND n.nspname = " + schema;
        result = dataset.ExecuteSQL(sql.c_str(), nullptr, nullptr);
    }
    std::optional<PostgresBlocks> split;
    if (result != nullptr) {
        OgrFeaturePtr row(result->GetNextFeature());
        OgrFeaturePtr another(row ? result->GetNextFeature() : nullptr);
        if (row && !another && row->IsFieldSetAndNotNull(4) &&
            (std::string(row->GetFieldAsString(0)) == "r" ||
             std::string(row->GetFieldAsString(0)) == "m") &&
            row->GetFieldAsInteger(3) >= kTidRangeScanVersion && row->GetFieldAsInteger(5) <= 1 &&
            row->GetFieldAsInteger(6) == 1) {
            PostgresBlocks blocks;
            blocks.snapshot = row->GetFieldAsString(4);
            blocks.blocks = std::max<int64_t>(0, row->GetFieldAsInteger64(1));
            const double tuples = row->GetFieldAsDouble(2);
            const double perBlock = tuples > 0 && blocks.blocks > 0
                                        ? tuples / static_cast<double>(blocks.blocks)
                                        : kRowsPerBlockUnknown;
            blocks.blocksPerRange = std::max<int64_t>(
                1, static_cast<int64_t>(std::floor(static_cast<double>(featuresPerRange) /
                                                   std::max(perBlock, 1.0))));
            split = blocks;
        }
        row.reset();
        another.reset();
        dataset.ReleaseResultSet(result);
    }
    if (!split || errors.Failed()) {
        dataset.RollbackTransaction();
        return std::nullopt;
    }
    return split;
}

void JoinSnapshot(GDALDataset& dataset, const std::string& snapshot, const std::string& shown) {
    GdalErrorCollector errors;
    const std::string join = "SET TRANSACTION SNAPSHOT " + Literal(snapshot);
    // The order is fixed: PostgreSQL takes a snapshot only in a transaction of at least REPEATABLE
    // READ that has run no query yet. Each step runs only if those before it succeeded, and a
    // result set from either SET counts as failure.
    if (dataset.StartTransaction() != OGRERR_NONE ||
        dataset.ExecuteSQL("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ", nullptr, nullptr) !=
            nullptr ||
        errors.Failed() || dataset.ExecuteSQL(join.c_str(), nullptr, nullptr) != nullptr ||
        errors.Failed()) {
        Raise(errors::kMapDataError, kGdalSource,
              "Cannot read " + shown +
                  " on another connection in the same snapshot: " + errors.Message());
    }
}

} // namespace tarnwick::gdal
