#pragma once
// Data for the tests over QGIS: scratch folders, datasets made with GDAL's tools, memory layers
// from well-known text, and projects built in the test.

#include <memory>
#include <qgsproject.h>
#include <qgsvectorlayer.h>
#include <string>
#include <vector>

namespace tarnwick::qgis::testing {

// A folder of its own for each test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const;
    // Writes the text to a file of that name and returns its path.
    std::string Write(const std::string& name, const std::string& text) const;
    const std::string& Root() const { return root_; }

private:
    std::string root_;
};

// Runs a program with the arguments, each quoted for the shell; throws when it fails.
void RunTool(const std::string& program, const std::vector<std::string>& arguments);

// Runs a shell command and returns its standard output; throws when it fails.
std::string Output(const std::string& command);

// Quotes a text for the shell.
std::string Quoted(const std::string& text);

// Converts GeoJSON text into a GeoPackage layer of that name, added to the file when it exists.
std::string GeoPackageLayer(const ScratchFolder& folder, const std::string& file,
                            const std::string& layer, const std::string& geojson,
                            const std::vector<std::string>& extra = {});

// A GeoJSON feature collection of the features' text.
std::string Collection(const std::vector<std::string>& features);

// A memory layer of the uri ("Polygon?crs=EPSG:4326&field=name:string") whose features have the
// geometries of the texts ("" for none) and, in order, the attribute values.
struct MemoryFeature {
    std::string wkt;
    std::vector<QVariant> attributes{};
};
std::unique_ptr<QgsVectorLayer> MemoryLayer(const std::string& uri, const std::string& name,
                                            const std::vector<MemoryFeature>& features);

// A layer of the OGR provider, checked to be valid.
std::unique_ptr<QgsVectorLayer> OgrLayer(const std::string& path, const std::string& layer,
                                         const std::string& name);

} // namespace tarnwick::qgis::testing
