#include "platform/gdal/GdalDataset.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/QuotedName.h"
#include "platform/SecretMask.h"
#include "platform/gdal/GdalErrorCollector.h"
#include "platform/gdal/PostgresSession.h"
#include "platform/gdal/ShapeDamage.h"
#include "platform/geometry/SqliteMemoryCount.h"

#include <gdal_priv.h>
#include <mutex>
#include <set>

namespace tarnwick::gdal {

namespace {

DatasetPtr Adopt(GDALDataset* dataset) {
    return DatasetPtr(dataset, [](GDALDataset* d) {
        GdalErrorCollector closing;
        GDALClose(d);
    });
}

// The open options that keep a driver from writing beside the dataset: GML, opened without its
// schema, writes the layout it found into NAME.gfs beside it. Asked of the GML driver alone, which
// tells it by the file's first bytes: other drivers warn of options they do not know.
const char* const* ReadOnlyOptions(const std::string& path, unsigned int kind) {
    static const char* const kGml[] = {"WRITE_GFS=NO", nullptr};
    const char* const gmlOnly[] = {"GML", nullptr};
    if ((kind & GDAL_OF_VECTOR) == 0) {
        return nullptr;
    }
    GdalErrorCollector quiet;
    return GDALIdentifyDriverEx(path.c_str(), GDAL_OF_VECTOR, gmlOnly, nullptr) != nullptr
               ? kGml
               : nullptr;
}

// None when GDAL cannot open it so; GDAL says why to the collector in scope.
DatasetPtr TryOpen(const std::string& path, unsigned int kind,
                   const std::vector<std::string>& openOptions = {}) {
    static std::once_flag registered;
    std::call_once(registered, [] {
        geometry::StopSqliteMemoryCount();
        // Reading a .gz archive out of order makes GDAL leave a .properties file beside it:
        // reading a dataset must change nothing in the user's folders.
        if (CPLGetConfigOption("CPL_VSIL_GZIP_WRITE_PROPERTIES", nullptr) == nullptr) {
            CPLSetConfigOption("CPL_VSIL_GZIP_WRITE_PROPERTIES", "NO");
        }
        GDALAllRegister();
    });
    // The options that keep the driver from writing beside the dataset come first: GDAL takes
    // the first of a name, so no open option given can undo them.
    CPLStringList options(CSLDuplicate(const_cast<char**>(ReadOnlyOptions(path, kind))));
    for (const std::string& option : openOptions) {
        options.AddString(option.c_str());
    }
    auto* dataset = GDALDataset::Open(path.c_str(), kind | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
                                      nullptr, options.List());
    if (dataset != nullptr) {
        PreparePostgresSession(*dataset);
    }
    return dataset != nullptr ? Adopt(dataset) : nullptr;
}

// GDAL opens a shapefile whose .dbf it cannot read (a header cut short or damaged) as one
// without attributes, and says nothing: every attribute column would vanish from the export.
void RefuseUnreadAttributeTables(GDALDataset& dataset, const std::string& path) {
    GDALDriver* driver = dataset.GetDriver();
    if (driver == nullptr || !EQUAL(driver->GetDescription(), "ESRI Shapefile")) {
        return;
    }
    char** files = dataset.GetFileList();
    std::set<std::string> read;
    for (char** file = files; file != nullptr && *file != nullptr; ++file) {
        read.insert(*file);
    }
    CSLDestroy(files);
    for (const std::string& file : read) {
        if (!EQUAL(CPLGetExtension(file.c_str()), "shp")) {
            continue;
        }
        for (const char* extension : {"dbf", "DBF"}) {
            const std::string table = CPLResetExtension(file.c_str(), extension);
            VSIStatBufL status;
            if (read.count(table) == 0 && VSIStatL(table.c_str(), &status) == 0) {
                Raise(errors::kDatasetOpenError, kGdalSource,
                      "Cannot open dataset " + QuotedName(MaskSecrets(path)) +
                          ": its attribute table " + QuotedName(MaskSecrets(table)) +
                          " cannot be read (its header is damaged or cut short), and every "
                          "attribute would be lost");
            }
        }
    }
}

// GML read without its schema is read once as it is opened; where its XML breaks (a file cut
// short) the reading stops, GDAL says why as a failure and opens the part before as the whole.
void RefuseBrokenXml(const std::string& path, const GdalErrorCollector& opening) {
    const std::string said = opening.Failed() ? opening.Message() : std::string();
    if (said.find("XML parsing of GML file failed") != std::string::npos) {
        Raise(errors::kDatasetOpenError, kGdalSource,
              "Cannot open dataset " + QuotedName(MaskSecrets(path)) + ": " + said);
    }
}

} // namespace

DatasetPtr OpenDataset(const std::string& path, const std::vector<std::string>& openOptions) {
    DatasetPtr vector;
    std::string reason;
    {
        GdalErrorCollector errors(GdalErrorCollector::Debug::Caught);
        vector = TryOpen(path, GDAL_OF_VECTOR, openOptions);
        reason = errors.Message();
        if (vector) {
            RefuseBrokenXml(path, errors);
            NoteShapeDamageAtOpen(*vector, errors);
        }
    }
    if (vector && vector->GetLayerCount() > 0) {
        RefuseUnreadAttributeTables(*vector, path);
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
          "Cannot open dataset " + QuotedName(MaskSecrets(path)) + ": " + reason);
}

DatasetPtr OpenVectorDataset(const std::string& path, const std::vector<std::string>& openOptions) {
    GdalErrorCollector errors(GdalErrorCollector::Debug::Caught);
    if (DatasetPtr dataset = TryOpen(path, GDAL_OF_VECTOR, openOptions)) {
        RefuseBrokenXml(path, errors);
        NoteShapeDamageAtOpen(*dataset, errors);
        return dataset;
    }
    Raise(errors::kDatasetOpenError, kGdalSource,
          "Cannot open dataset " + QuotedName(MaskSecrets(path)) + ": " + errors.Message());
}

} // namespace tarnwick::gdal
