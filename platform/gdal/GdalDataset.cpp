#include "platform/gdal/GdalDataset.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/SecretMask.h"
#include "platform/gdal/GdalErrorCollector.h"

#include <filesystem>
#include <gdal_priv.h>
#include <mutex>

namespace tarnwick::gdal {

namespace {

DatasetPtr Adopt(GDALDataset* dataset) {
    return DatasetPtr(dataset, [](GDALDataset* d) {
        GdalErrorCollector closing;
        GDALClose(d);
    });
}

// None when GDAL cannot open it so; GDAL says why to the collector in scope.
DatasetPtr TryOpen(const std::string& path, unsigned int kind) {
    static std::once_flag registered;
    std::call_once(registered, [] { GDALAllRegister(); });
    auto* dataset =
        GDALDataset::Open(path.c_str(), kind | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR);
    return dataset != nullptr ? Adopt(dataset) : nullptr;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    return EQUALN(text.c_str(), prefix, static_cast<int>(strlen(prefix)));
}

// The value of `dbname=` in a libpq key=value connection string, or "".
std::string DatabaseNameOf(const std::string& connection) {
    char** words =
        CSLTokenizeString2(connection.c_str() + 3, " ", CSLT_HONOURSTRINGS | CSLT_STRIPLEADSPACES);
    std::string name;
    for (char** word = words; word != nullptr && *word != nullptr; ++word) {
        if (StartsWithNoCase(*word, "dbname=")) {
            name = *word + 7;
        }
    }
    CSLDestroy(words);
    return name;
}

} // namespace

DatasetPtr OpenDataset(const std::string& path) {
    DatasetPtr vector;
    std::string reason;
    {
        GdalErrorCollector errors;
        vector = TryOpen(path, GDAL_OF_VECTOR);
        reason = errors.Message();
    }
    if (vector && vector->GetLayerCount() > 0) {
        return vector;
    }
    {
        GdalErrorCollector rasterErrors; // a raster driver's reasons are not the user's
        if (DatasetPtr raster = TryOpen(path, GDAL_OF_RASTER)) {
            return raster;
        }
    }
    if (vector) {
        return vector; // without layers: the caller says so
    }
    Raise(errors::kDatasetOpenError, kGdalSource,
          "Cannot open dataset '" + MaskSecrets(path) + "': " + reason);
}

DatasetPtr OpenVectorDataset(const std::string& path) {
    GdalErrorCollector errors;
    if (DatasetPtr dataset = TryOpen(path, GDAL_OF_VECTOR)) {
        return dataset;
    }
    Raise(errors::kDatasetOpenError, kGdalSource,
          "Cannot open dataset '" + MaskSecrets(path) + "': " + errors.Message());
}

std::string DatasetName(const std::string& path) {
    if (StartsWithNoCase(path, "PG:")) {
        const std::string name = DatabaseNameOf(path);
        return name.empty() ? MaskSecrets(path) : name;
    }
    // A URL's query string and fragment are no part of its file's name.
    std::string location = path;
    if (location.find("://") != std::string::npos) {
        location = location.substr(0, location.find_first_of("?#"));
    }
    std::filesystem::path p(location);
    if (!p.has_filename()) {
        p = p.parent_path(); // a folder given with a trailing separator
    }
    return MaskSecrets(p.stem().string());
}

} // namespace tarnwick::gdal
