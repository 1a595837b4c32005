#include "GdalTestData.h"

#include "platform/IMap.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace tarnwick::gdal::testing {

namespace {
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}
} // namespace

ScratchFolder::ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tarnwick-gdal-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    root_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string ScratchFolder::Path(const std::string& name) const {
    return root_ + "/" + name;
}

std::string ScratchFolder::Write(const std::string& name, const std::string& text) const {
    const std::string path = Path(name);
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

void RunTool(const std::string& program, const std::vector<std::string>& arguments) {
    std::string command = program + " -q";
    for (const std::string& argument : arguments) {
        command += " " + Quoted(argument);
    }
    command += " 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
}

std::string FromGeoJson(const ScratchFolder& folder, const std::string& name,
                        const std::string& driver, const std::string& geojson,
                        const std::vector<std::string>& extra) {
    const std::string source = folder.Write(name + ".source.geojson", geojson);
    const std::string target = folder.Path(name);
    std::vector<std::string> arguments{"-f", driver, target, source};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    RunTool("ogr2ogr", arguments);
    return target;
}

std::string Collection(const std::vector<std::string>& features) {
    std::string text = R"({"type":"FeatureCollection","features":[)";
    for (size_t i = 0; i < features.size(); ++i) {
        text += (i == 0 ? "" : ",") + features[i];
    }
    return text + "]}";
}

std::shared_ptr<GdalFeatureLayer> OpenOnlyLayer(const std::string& path) {
    auto map = OpenDatasets({path}, "")->FocusMap();
    return QueryInterface<GdalFeatureLayer>(map->Layer(0));
}

} // namespace tarnwick::gdal::testing
