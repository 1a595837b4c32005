/*
 * Finds a pair of columns that look like coordinates and writes the command-line options that
 * would turn them into points. CoordinateColumnsOptions walks kPairs in order and looks both names
 * up among the layer's fields; the first pair found whole decides the answer. For the CSV driver
 * the column names go into open options, for other drivers into an SQL statement. Quoted guards
 * names inside the SQL, then ShellWord guards the finished text for the shell, so the two quotings
 * nest in that order.
 */
#include "platform/gdal/CoordinateColumns.h"

#include "platform/IFeatureClass.h"
#include "platform/gdal/GdalFeatureLayer.h"

#include <array>
#include <cpl_string.h>
#include <utility>

namespace tarnwick::gdal {

namespace {

// The names of coordinate columns people give, in pairs, the most telling first.
constexpr std::array<std::pair<const char*, const char*>, 9> kPairs = {{{"x", "y"},
                                                                        {"lon", "lat"},
                                                                        {"lng", "lat"},
                                                                        {"long", "lat"},
                                                                        {"longitude", "latitude"},
                                                                        {"easting", "northing"},
                                                                        {"east", "north"},
                                                                        {"x_coord", "y_coord"},
                                                                        {"xcoord", "ycoord"}}};

// SQL's quoted identifier: the name whole, a quote doubled.
std::string Quoted(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + '"';
}

// A shell word for the user to paste: in single quotes unless it is plain.
std::string ShellWord(const std::string& text) {
    // The equals sign, underscore and dot count as plain, so X_POSSIBLE_NAMES=lon stays unquoted,
    // while an SQL statement, with its spaces, is quoted.
    if (text.find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_=.") ==
        std::string::npos) {
        return text;
    }
    std::string word = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so the word is closed, an escaped quote
        // added and the word reopened: it's becomes 'it'\''s'.
        word += c == '\'' ? "'\\''" : std::string(1, c);
    }
    return word + "'";
}

std::string Number(const std::string& column, int32_t type) {
    // MakePoint wants numbers, so a text column is cast; columns of other types go in as they are.
    return type == field_type::kString ? "CAST(" + Quoted(column) + " AS REAL)" : Quoted(column);
}

} // namespace

std::string CoordinateColumnsOptions(IFeatureLayer& featureLayer) {
    auto* gdalLayer = dynamic_cast<GdalFeatureLayer*>(&featureLayer);
    if (gdalLayer == nullptr) {
        return "";
    }
    GdalFeatureLayer& layer = *gdalLayer;
    auto fields = layer.FeatureClass()->Fields();
    auto find = [&](const char* wanted, std::string& name, int32_t& type) {
        for (int32_t i = 0; i < fields->FieldCount(); ++i) {
            auto field = fields->Field(i);
            // Letter case is ignored in the match, but the layer's own spelling is handed back, so
            // a column LON appears as LON in the options.
            if (EQUAL(field->Name().c_str(), wanted)) {
                name = field->Name();
                type = field->Type();
                return true;
            }
        }
        return false;
    };
    for (const auto& [xWanted, yWanted] : kPairs) {
        std::string x, y;
        int32_t xType = 0, yType = 0;
        // Half a pair is not enough: a table with x, lon and lat but no y passes over the first
        // pair and settles on lon and lat.
        if (!find(xWanted, x, xType) || !find(yWanted, y, yType)) {
            continue;
        }
        const GdalLayerInfo& info = layer.Info();
        if (info.driver == "CSV") {
            return "--oo " + ShellWord("X_POSSIBLE_NAMES=" + x) + " --oo " +
                   ShellWord("Y_POSSIBLE_NAMES=" + y);
        }
        const std::string point = "MakePoint(" + Number(x, xType) + ", " + Number(y, yType) + ")";
        return "--sql " +
               ShellWord("SELECT *, " + point + " AS geometry FROM " + Quoted(info.ogrName)) +
               " --dialect SQLITE";
    }
    return "";
}

} // namespace tarnwick::gdal
