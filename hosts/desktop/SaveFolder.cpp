#include "hosts/desktop/SaveFolder.h"

#include <filesystem>
#include <system_error>

namespace tarnwick::desktop {

namespace {

// GDAL's readers of local archives and compressed files: the file is under the prefix.
constexpr const char* kArchivePrefixes[] = {"/vsizip/", "/vsigzip/", "/vsitar/", "/vsi7z/",
                                            "/vsirar/"};

} // namespace

std::string DataFolder(const std::vector<std::string>& datasets) {
    namespace fs = std::filesystem;
    if (datasets.empty()) {
        return {};
    }
    std::string text = datasets.front();
    bool inArchive = false;
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const char* prefix : kArchivePrefixes) {
            if (text.rfind(prefix, 0) == 0) {
                text.erase(0, std::char_traits<char>::length(prefix) - 1);
                stripped = inArchive = true;
            }
        }
    }
    if (text.rfind("/vsi", 0) == 0) {
        return {}; // a network or memory file system
    }
    std::error_code error;
    fs::path path = fs::absolute(text, error);
    if (error) {
        return {};
    }
    // Inside an archive the names below the archive itself are not on the disk.
    for (; !path.empty() && path != path.root_path(); path = path.parent_path()) {
        const fs::file_status status = fs::status(path, error);
        if (fs::is_directory(status)) {
            return path.lexically_normal().string();
        }
        if (fs::exists(status)) {
            return path.parent_path().lexically_normal().string();
        }
        if (!inArchive) {
            break;
        }
    }
    return {};
}

} // namespace tarnwick::desktop
