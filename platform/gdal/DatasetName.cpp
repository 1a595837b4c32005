/*
 * Makes a short name for a dataset out of the path or connection string that opens it. Label looks
 * at the prefix and hands the text to the reader for that kind of source: PostgresLabel,
 * ServiceLabel, the short branches for other databases, or FileLabel when nothing else fits.
 * Labelled then adds the words that narrow the layers, so that two selections from one database
 * can be told apart. An empty label means that no name was found, and DatasetName falls back on
 * the whole path; either text passes through MaskSecrets last.
 */
#include "platform/AsciiCase.h"
#include "platform/SecretMask.h"
#include "platform/gdal/GdalDataset.h"
#include "platform/libpq/Conninfo.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

namespace tarnwick::gdal {

namespace {

bool HasPrefix(std::string_view text, std::string_view prefix) {
    // Only the text is lowered, so the prefix has to be given in lower case; the size test comes
    // first so that a shorter text fails.
    return text.size() >= prefix.size() && AsciiLower(text.substr(0, prefix.size())) == prefix;
}

// "gis tables=a,b": what names the source, then the words that narrow its layers, as given.
std::string Labelled(std::string name, const std::vector<std::string>& layerSet) {
    for (const std::string& words : layerSet) {
        name += (name.empty() ? "" : " ") + words;
    }
    return name;
}

// The value of the first `key=` (letter case aside) among the separated items, or "".
std::string ItemValue(std::string_view text, char separator, std::string_view key) {
    // Running up to and including the text's size lets an empty text, or one ending in the
    // separator, yield a last empty item, after which from passes the size and the loop ends.
    for (size_t from = 0; from <= text.size();) {
        size_t end = text.find(separator, from);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view item = text.substr(from, end - from);
        const size_t equals = item.find('=');
        // The item is cut at its first equals sign, so the value may hold others. The key must be
        // given in lower case. In "a;database=gis" the item "a" has no equals sign and is passed
        // over, and "database" gives "gis".
        if (equals != std::string_view::npos && AsciiLower(item.substr(0, equals)) == key) {
            return std::string(item.substr(equals + 1));
        }
        from = end + 1;
    }
    return "";
}

// A PostgreSQL connection as libpq reads it: its database, else its service, else its host;
// then GDAL's own tables= and schemas=, which libpq never sees.
std::string PostgresLabel(const std::string& conninfo) {
    std::map<std::string, std::string> values;
    std::vector<std::string> layerSet;
    if (libpq::UriPrefixLength(conninfo) > 0) {
        const libpq::UriParts parts = libpq::ReadUri(conninfo, 0);
        // The URI is rebuilt without GDAL's own parameters before it is parsed. One ending in
        // gis?tables=a&sslmode=require becomes gis?sslmode=require, with "tables=a" set aside for
        // the label.
        std::string known = conninfo.substr(0, conninfo.find('?'));
        char separator = '?';
        for (const libpq::ConninfoWord& parameter : parts.parameters) {
            // The parameter is copied as written, not from its parsed value, because the rebuilt
            // URI is parsed once more.
            const std::string raw = conninfo.substr(parameter.keywordBegin,
                                                    parameter.valueEnd - parameter.keywordBegin);
            if (parameter.keyword == "tables" || parameter.keyword == "schemas") {
                layerSet.push_back(parameter.keyword + "=" + parameter.value);
            } else if (libpq::IsKeyword(parameter.keyword)) {
                known += separator + raw;
                // The first parameter kept follows a question mark and later ones an ampersand,
                // whichever were left out before them.
                separator = '&';
            }
        }
        // A string that does not parse leaves values empty, so the function ends with "" and the
        // caller shows the path instead.
        values = libpq::Parse(known).value_or(values);
    } else {
        size_t end = 0;
        std::string known;
        for (const libpq::ConninfoWord& word : libpq::ReadKeywordValues(conninfo, 0, end)) {
            const std::string keyword = AsciiLower(word.keyword);
            if (keyword == "tables" || keyword == "schemas") {
                layerSet.push_back(keyword + "=" + word.value);
            } else if (libpq::IsKeyword(word.keyword)) {
                // The space keeps neighbouring words apart when the rest is put together again;
                // quotes around a value stay if they lie within the copied span.
                known +=
                    conninfo.substr(word.keywordBegin, word.valueEnd - word.keywordBegin) + " ";
            }
        }
        values = libpq::Parse(known).value_or(values);
    }
    for (const char* keyword : {"dbname", "service", "host"}) {
        const auto found = values.find(keyword);
        // A keyword given with an empty value counts as missing, and the next one is tried.
        if (found != values.end() && !found->second.empty()) {
            return Labelled(found->second, layerSet);
        }
    }
    return "";
}

// A web service: its host and path, and the feature types asked for.
std::string ServiceLabel(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return "";
    }
    std::string_view rest = url.substr(scheme + 3);
    const size_t queryStart = rest.find_first_of("?#");
    const std::string_view query =
        queryStart == std::string_view::npos ? "" : rest.substr(queryStart + 1);
    // Without a query, queryStart is npos and substr keeps the whole text.
    rest = rest.substr(0, queryStart);
    // The search stops at the first slash, so an at sign in the path is left alone. Taking the
    // last one before it drops the user info whole, even where a password holds an at sign:
    // "u:p@q@host/wfs" becomes "host/wfs".
    const size_t at = rest.substr(0, rest.find('/')).rfind('@');
    if (at != std::string_view::npos) {
        rest = rest.substr(at + 1); // user info is no part of the name
    }
    while (!rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    std::vector<std::string> layerSet;
    for (std::string_view key : {"typename", "typenames"}) {
        // Decoding comes after the split at ampersands, so an encoded ampersand inside a value
        // does not end it. With typeName=a in the query, "host/wfs/" is labelled "host/wfs a".
        const std::string types = libpq::PercentDecoded(ItemValue(query, '&', key));
        if (!types.empty()) {
            layerSet.push_back(types);
        }
    }
    return Labelled(std::string(rest), layerSet);
}

// Whether the last part of a URL's path names a file: "a.gpkg", not "wfs" or "".
bool NamesAFile(std::string_view url) {
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = path.find("://");
    path = scheme == std::string_view::npos ? path : path.substr(scheme + 3);
    const size_t slash = path.find('/');
    // With no slash after the host there is no path, and the dots of a host name must not pass for
    // a file's extension.
    if (slash == std::string_view::npos) {
        return false;
    }
    const std::string_view last = path.substr(path.rfind('/') + 1);
    return last.find('.') != std::string_view::npos;
}

std::string FileLabel(const std::string& path) {
    // A URL's query string and fragment are no part of its file's name.
    std::string location = path;
    // Only a URL is cut here: in a local path a hash sign may belong to the file's name.
    if (location.find("://") != std::string::npos) {
        location = location.substr(0, location.find_first_of("?#"));
    }
    std::filesystem::path p(location);
    // For "data/roads/" the filename is empty, so the parent "data/roads" is taken and the label
    // is "roads".
    if (!p.has_filename()) {
        p = p.parent_path(); // a folder given with a trailing separator
    }
    // stem drops the last extension alone: "a.shp.zip" gives "a.shp".
    return p.stem().string();
}

std::string Label(const std::string& path) {
    if (HasPrefix(path, "pg:")) {
        // What follows the prefix may be keyword=value words or a URI; PostgresLabel tells them
        // apart.
        return PostgresLabel(path.substr(3));
    }
    if (libpq::UriPrefixLength(path) > 0) {
        return PostgresLabel(path);
    }
    if (HasPrefix(path, "mysql:")) {
        // MYSQL:database,key=value,...
        const std::string_view rest = std::string_view(path).substr(6);
        const std::string tables = ItemValue(rest, ',', "tables");
        // The database is whatever stands before the first comma, or everything when there is
        // none.
        return Labelled(std::string(rest.substr(0, rest.find(','))),
                        tables.empty() ? std::vector<std::string>{}
                                       : std::vector<std::string>{"tables=" + tables});
    }
    if (HasPrefix(path, "mssql:")) {
        const std::string_view rest = std::string_view(path).substr(6);
        const std::string tables = ItemValue(rest, ';', "tables");
        return Labelled(ItemValue(rest, ';', "database"),
                        tables.empty() ? std::vector<std::string>{}
                                       : std::vector<std::string>{"tables=" + tables});
    }
    if (HasPrefix(path, "odbc:")) {
        // ODBC:user/password@source,table,...
        std::string_view rest = std::string_view(path).substr(5);
        // Cutting at the first comma comes before the search for the at sign, so one in a table's
        // name cannot move the start of the source. "me/pw@src,roads" gives "src".
        rest = rest.substr(0, rest.find(','));
        return std::string(
            rest.substr(rest.rfind('@') == std::string_view::npos ? 0 : rest.rfind('@') + 1));
    }
    for (std::string_view prefix : {"wfs:", "oapif:", "wfs3:"}) {
        if (HasPrefix(path, prefix)) {
            return ServiceLabel(std::string_view(path).substr(prefix.size()));
        }
    }
    // A web address whose last part has a dot goes on to FileLabel and is named like a file; the
    // others are named as services.
    if ((HasPrefix(path, "http://") || HasPrefix(path, "https://")) && !NamesAFile(path)) {
        return ServiceLabel(path);
    }
    return FileLabel(path);
}

} // namespace

std::string DatasetName(const std::string& path) {
    const std::string label = Label(path);
    // The mask covers the fallback too, which is the whole path with all the connection details in
    // it.
    return MaskSecrets(label.empty() ? path : label);
}

} // namespace tarnwick::gdal
