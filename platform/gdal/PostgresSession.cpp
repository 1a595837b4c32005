#include "platform/gdal/PostgresSession.h"

#include "platform/gdal/GdalErrorCollector.h"

#include <cstring>
#include <gdal_priv.h>

namespace tarnwick::gdal {

void PreparePostgresSession(GDALDataset& dataset) {
    const char* driver = dataset.GetDriverName();
    if (driver == nullptr || std::strcmp(driver, "PostgreSQL") != 0) {
        return;
    }
    // Outside any transaction, so that it holds for the session.
    GdalErrorCollector ignored;
    dataset.ExecuteSQL("SET synchronize_seqscans = off", nullptr, nullptr);
}

} // namespace tarnwick::gdal
