/*
 * Works out which file on disk a GDAL name leads to, and lists the paths that may belong to it.
 * The name is peeled one wrapper at a time, a virtual file system or a driver's prefix, until a
 * plain path is left, which is then cut back to the part that is a file. The list is built from
 * the text of the paths, without looking whether they exist. When no local file is found the
 * result is empty and adds nothing to the list.
 */
#include "platform/gdal/GdalInputFiles.h"

#include <cctype>
#include <sys/stat.h>

namespace tarnwick::gdal {

namespace {

// False for folders as well as for missing paths; stat follows symbolic links, so a link to a file
// counts as one.
bool IsOrdinaryFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool Exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// The inside of "{...}" at the start, braces nested; the text itself without them.
std::string Unbraced(const std::string& text) {
    if (!text.starts_with('{')) {
        return text;
    }
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
        if (depth == 0) {
            return text.substr(1, i - 1);
        }
    }
    // The brace is never closed: all that follows it is taken.
    return text.substr(1);
}

// The longest start of the path, ending before a "/" or ":" or at its end, that is a file: the
// archive of "/a/b.zip/inner/x.shp", the database of "/a/b.gpkg:table".
std::string LeadingFile(const std::string& path) {
    for (std::size_t end = path.size(); end > 0; --end) {
        // With "data/a.zip/in/x.shp", the whole path and "data/a.zip/in" are no files on disk, so
        // the third try, "data/a.zip", is the answer.
        if (end == path.size() || path[end] == '/' || path[end] == ':') {
            const std::string candidate = path.substr(0, end);
            if (IsOrdinaryFile(candidate)) {
                return candidate;
            }
        }
    }
    return "";
}

// "CSV:", "GPKG:", "SQLite:": a driver's name and a colon before the file.
bool HasDriverPrefix(const std::string& name, std::size_t& length) {
    const std::size_t colon = name.find(':');
    // A single letter before the colon is no driver, which leaves "C:" alone; nor is there a
    // prefix in a name that exists as it stands, since file names may hold colons. The length is
    // set only when the result is true.
    if (colon == std::string::npos || colon < 2 || Exists(name)) {
        return false;
    }
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && c != '_') {
            return false;
        }
    }
    length = colon + 1;
    return true;
}

std::string WithoutExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot in a folder's name, as in "data.d/roads", or at the start of the file's name, as in
    // ".roads", begins no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1)) {
        return path;
    }
    return path.substr(0, dot);
}

} // namespace

std::string RealFileBehind(const std::string& given) {
    std::string name = given;
    // Each turn peels one wrapper; a name still wrapped after 16 turns gives the empty text.
    for (int depth = 0; depth < 16; ++depth) {
        std::size_t prefix = 0;
        if (name.starts_with("/vsi")) {
            const std::size_t slash = name.find('/', 1);
            if (slash == std::string::npos) {
                return "";
            }
            const std::string system = name.substr(0, slash + 1);
            // Most are matched by their start, which takes in variants such as
            // "/vsicurl_streaming/".
            if (system == "/vsimem/" || system.starts_with("/vsicurl") ||
                system.starts_with("/vsis3") || system.starts_with("/vsigs") ||
                system.starts_with("/vsiaz") || system.starts_with("/vsiadls") ||
                system.starts_with("/vsioss") || system.starts_with("/vsiswift") ||
                system.starts_with("/vsiwebhdfs") || system.starts_with("/vsihdfs") ||
                system == "/vsistdin/" || system == "/vsistdout/") {
                return "";
            }
            std::string rest = name.substr(slash + 1);
            if (system == "/vsisubfile/") {
                // The byte range comes before the file: "0_100,data/x.bin" leaves "data/x.bin".
                const std::size_t comma = rest.find(',');
                rest = comma == std::string::npos ? rest : rest.substr(comma + 1);
            } else if (system == "/vsicrypt/") {
                // Options first ("key=...,"), the file last.
                const std::size_t file = rest.starts_with("file=") ? 0 : rest.find(",file=");
                rest = file == std::string::npos ? rest : rest.substr(rest.find('=', file) + 1);
            }
            name = Unbraced(rest);
            // A plain path may still end in the path inside the archive, which LeadingFile cuts
            // off; another "/vsi" name goes round again.
            if (!name.starts_with("/vsi")) {
                const std::string file = LeadingFile(name);
                return file;
            }
            continue;
        }
        if (HasDriverPrefix(name, prefix)) {
            name = name.substr(prefix);
            continue;
        }
        // A folder that exists is returned whole, as a dataset can be one. Otherwise a table name
        // may trail: "GPKG:data/m.gpkg:roads" lost its prefix a turn earlier, and
        // "data/m.gpkg:roads" is cut to "data/m.gpkg".
        if (IsOrdinaryFile(name) || Exists(name)) {
            return name;
        }
        return LeadingFile(name);
    }
    return "";
}

std::vector<std::string> InputFilesBehind(const std::string& name) {
    std::vector<std::string> files;
    const std::string real = RealFileBehind(name);
    // Paths repeat when the name is itself the real file.
    for (const std::string& file : {name, real}) {
        if (file.empty() || file.starts_with("/vsi")) {
            continue;
        }
        files.push_back(file);
        for (const char* suffix : {"-wal", "-shm", "-journal", ".aux.xml"}) {
            files.push_back(file + suffix);
        }
        // These replace the extension, "data/roads.shp" giving "data/roads.dbf", while the
        // suffixes above follow the whole name, as in "data/m.gpkg-wal".
        const std::string stem = WithoutExtension(file);
        for (const char* extension :
             {".shp", ".shx", ".dbf", ".prj", ".cpg", ".qix", ".sbn", ".sbx", ".csvt", ".SHP",
              ".SHX", ".DBF", ".PRJ", ".CPG", ".QIX", ".SBN", ".SBX", ".CSVT"}) {
            files.push_back(stem + extension);
        }
    }
    return files;
}

} // namespace tarnwick::gdal
