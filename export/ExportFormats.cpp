/*
 * Holds the table of output formats and the lookups over it. The table is built on the first call
 * and shared from then on, and the lookups walk it in order, so the first matching entry wins.
 * FindExportFormat reports an unknown text as null, while ExportFormatForPath falls back to the
 * text format.
 */
#include "export/ExportFormats.h"

#include "export/text/TextStage.h"
#include "export/workbook/WorkbookStage.h"
#include "export/xml/XmlStage.h"
#include "platform/AsciiCase.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tarnwick {

namespace {

// The text writer takes the place of every extension no other format lists.
constexpr const char* kFallback = "txt";

} // namespace

const std::vector<ExportFormat>& ExportFormats() {
    // Lives until the program ends and is not changed, so callers may keep pointers and references
    // to its entries, as ExportRun does.
    static const std::vector<ExportFormat> formats{
        {.name = "excel",
         .extensions = {".xls", ".xlsx"},
         .defaultExt = ".xls",
         .filter = "MS Excel (*.xls)|*.xls",
         .writerName = "ExportExcell ",
         .dialogOption = {"Excell", 240, 240, 1455, 495},
         .sheetPerLayer = true,
         .layout = {.countsColumns = true, .centroidColumnsOnEveryKind = false},
         .makeStage = MakeWorkbookStage},
        {.name = "xml",
         .extensions = {".xml"},
         .defaultExt = ".xml",
         .filter = "Text (*.xml)|*.xml",
         .writerName = "ExportGoogleMapXML ",
         .dialogOption = {"GoogleMapXML", 240, 600, 1695, 495},
         .tabular = false,
         .layout = {},
         .makeStage = MakeXmlStage},
        {.name = kFallback,
         .extensions = {".txt"},
         .defaultExt = ".txt",
         .filter = "Text (*.txt)|*.txt",
         .writerName = "ExportTXT ",
         .dialogOption = {"TabDelimitedText.txt ", 240, 960, 1935, 495},
         .layout = {.countsColumns = true,
                    .centroidColumnsOnEveryKind = true,
                    .nullIdentifierFails = true},
         .makeStage = MakeTextStage},
    };
    return formats;
}

const ExportFormat* FindExportFormat(std::string_view name) {
    // Only the wanted text is lowered, so names and extensions in the table must be written in
    // lower case.
    const std::string wanted = AsciiLower(name);
    for (const ExportFormat& format : ExportFormats()) {
        if (wanted == format.name) {
            return &format;
        }
        for (const std::string& extension : format.extensions) {
            // Takes the extension with or without its dot: XLSX becomes xlsx, which matches .xlsx
            // once the dot is added. An empty text matches nothing.
            if (wanted == extension || "." + wanted == extension) {
                return &format;
            }
        }
    }
    return nullptr;
}

const ExportFormat& ExportFormatForPath(const std::string& path) {
    // Roads.XLS gives .xls and so the workbook format; roads.csv, or a path without an extension,
    // falls through to the last line.
    const std::string extension = AsciiLower(std::filesystem::path(path).extension().string());
    for (const ExportFormat& format : ExportFormats()) {
        if (std::find(format.extensions.begin(), format.extensions.end(), extension) !=
            format.extensions.end()) {
            return format;
        }
    }
    // Dereferenced without a test, so the table must keep an entry under the fallback name.
    return *FindExportFormat(kFallback);
}

std::vector<std::string> ExportFormatValues() {
    std::vector<std::string> values;
    for (const ExportFormat& format : ExportFormats()) {
        for (const std::string& extension : format.extensions) {
            // Drops the leading dot, which each extension in the table must have.
            values.push_back(extension.substr(1));
        }
    }
    // A second pass, so that names follow all extensions; xml and txt are already there, and only
    // excel is added.
    for (const ExportFormat& format : ExportFormats()) {
        if (std::find(values.begin(), values.end(), format.name) == values.end()) {
            values.push_back(format.name);
        }
    }
    return values;
}

} // namespace tarnwick
