/*
 * Recognises the options that say how GDAL opens and reads datasets, for a host that adds
 * GdalOptionSpecs to its own table. The host passes each scanned argument to TakeGdalArgument,
 * which checks that value alone and stores it, and afterwards calls CheckedSourceOptions for the
 * rules that span several options. Those wait until the end because options come in any order:
 * --spat-srs may precede the --spat box it belongs to and is held apart until then. Refusals are
 * raised as OptionError.
 */
#include "hosts/options/GdalArguments.h"

#include <charconv>
#include <cmath>

namespace tarnwick::hostopts {

const char* const kGdalArgumentsUsage =
    "  --oo, --open-option NAME=VALUE\n"
    "                          an open option of GDAL's driver (repeatable), given to every\n"
    "                          dataset; a driver ignores one it does not take, one that no\n"
    "                          dataset's driver takes is refused. CSV X/Y columns as points:\n"
    "                          --oo X_POSSIBLE_NAMES=lon --oo Y_POSSIBLE_NAMES=lat\n"
    "  --config KEY VALUE      a GDAL configuration option (repeatable; or --config=KEY=VALUE),\n"
    "                          set before anything is opened; a secret in it is never shown\n"
    "  --sql STATEMENT         the layer is the statement's result on the one dataset\n"
    "  --dialect NAME          with --sql: OGRSQL, SQLITE or INDIRECT_SQLITE (default: the\n"
    "                          driver's own SQL)\n"
    "  --spat XMIN YMIN XMAX YMAX\n"
    "                          only the features whose shape meets the box, in each layer's\n"
    "                          reference unless --spat-srs names one (sent to the server\n"
    "                          where the driver can)\n"
    "  --spat-srs CRS          the reference of --spat's box\n"
    "  --geom-field NAME       the geometry column to export where a layer has several (each\n"
    "                          is otherwise a layer of its own, listed as TABLE(COLUMN))\n";

namespace {

// The last number is how many values follow the option: two for --config, four for --spat. Written
// after '=', they arrive as a single value, which Config and Box take apart.
constexpr OptionSpec kSpecs[] = {
    {"oo", 0, true},      {"open-option", 0, true}, {"config", 0, true, 2}, {"sql", 0, true},
    {"dialect", 0, true}, {"spat", 0, true, 4},     {"spat-srs", 0, true},  {"geom-field", 0, true},
};

// The whole text must be a number: for "12abc" from_chars reads 12 and stops at the a, so the end
// check refuses it. It also accepts "inf" and "nan", which isfinite rejects. The decimal sign is a
// point in any locale.
double Number(const std::string& text) {
    double value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() ||
        !std::isfinite(value)) {
        throw OptionError("--spat takes four numbers, not '" + text + "'");
    }
    return value;
}

// XMIN YMIN XMAX YMAX as four arguments, or in one after '=', blanks or commas between them.
gdal::SpatialFilterBox Box(const std::vector<std::string>& values) {
    std::vector<std::string> numbers = values;
    if (values.size() == 1) {
        numbers.clear();
        std::string word;
        // The added blank ends the last word, which would otherwise never be stored. In "1, 2,3 4"
        // the comma stores 1 and the blank after it finds an empty word and adds nothing, leaving
        // four numbers.
        for (char c : values.front() + " ") {
            if (c == ' ' || c == ',') {
                if (!word.empty()) {
                    numbers.push_back(word);
                }
                word.clear();
            } else {
                word += c;
            }
        }
    }
    if (numbers.size() != 4) {
        throw OptionError("--spat needs four numbers: XMIN YMIN XMAX YMAX");
    }
    gdal::SpatialFilterBox box;
    box.minX = Number(numbers[0]);
    box.minY = Number(numbers[1]);
    box.maxX = Number(numbers[2]);
    box.maxY = Number(numbers[3]);
    // Equal bounds pass, so 5 5 5 5 is a valid box. One that crosses the 180th meridian, such as
    // 170 to -170, is refused.
    if (box.minX > box.maxX || box.minY > box.maxY) {
        throw OptionError("--spat takes XMIN YMIN XMAX YMAX, each minimum at most its maximum");
    }
    return box;
}

// KEY VALUE apart, or KEY=VALUE after '='.
gdal::ConfigOption Config(const std::vector<std::string>& values) {
    if (values.size() == 2 && !values[0].empty()) {
        return {values[0], values[1]};
    }
    // Splits at the first '=', so KEY=a=b gives the key KEY and the value a=b. An empty key is
    // refused in both forms, while an empty value is allowed.
    const size_t equals = values.front().find('=');
    if (values.size() == 1 && equals != std::string::npos && equals > 0) {
        return {values.front().substr(0, equals), values.front().substr(equals + 1)};
    }
    // Not echoed: what was typed may be a password.
    throw OptionError("--config takes KEY VALUE, or KEY=VALUE after '='");
}

} // namespace

// The span views a static array and stays valid for the whole run. Separate calls give the same
// range, so begin() from one and end() from another may be paired.
std::span<const OptionSpec> GdalOptionSpecs() {
    return kSpecs;
}

// Returns false, with nothing stored, for a name that is not GDAL's. --oo and --config add to
// their lists when repeated; for the others the last one given wins.
bool TakeGdalArgument(const ScannedArgument& argument, GdalArguments& into) {
    const std::string_view name = argument.name;
    const std::string& value = argument.value;
    if (name == "oo" || name == "open-option") {
        const size_t equals = value.find('=');
        if (equals == std::string::npos || equals == 0) {
            // Not echoed: a value mistyped may be a password.
            throw OptionError(argument.given + " takes NAME=VALUE, and what follows it has no "
                                               "NAME=");
        }
        into.source.openOptions.push_back(value);
    } else if (name == "config") {
        into.config.push_back(Config(argument.values));
    } else if (name == "sql") {
        // An empty sql later means that no statement was given, so a blank one is refused here
        // instead of being silently dropped.
        if (value.find_first_not_of(" \t\r\n") == std::string::npos) {
            throw OptionError("--sql needs a statement");
        }
        into.source.sql = value;
    } else if (name == "dialect") {
        into.source.dialect = value;
    } else if (name == "spat") {
        into.source.spatialFilter = Box(argument.values);
    } else if (name == "spat-srs") {
        into.spatialFilterSrs = value;
    } else if (name == "geom-field") {
        into.source.geometryField = value;
    } else {
        return false;
    }
    return true;
}

// Works on a copy and leaves the collected arguments as they were.
gdal::GdalSourceOptions CheckedSourceOptions(const GdalArguments& arguments, size_t datasetCount) {
    gdal::GdalSourceOptions source = arguments.source;
    if (!source.dialect.empty() && source.sql.empty()) {
        throw OptionError("--dialect goes with --sql");
    }
    if (!arguments.spatialFilterSrs.empty()) {
        // The reference is a field of the box, so without --spat there is nothing to put it in.
        if (!source.spatialFilter) {
            throw OptionError("--spat-srs goes with --spat");
        }
        source.spatialFilter->srs = arguments.spatialFilterSrs;
    }
    // Zero is refused too, so a host whose dataset is chosen later has to pass 1.
    if (!source.sql.empty() && datasetCount != 1) {
        throw OptionError("--sql runs on one dataset, and " + std::to_string(datasetCount) +
                          " are given");
    }
    return source;
}

} // namespace tarnwick::hostopts
