#include "export/ExportFormats.h"

#include "export/text/TextStage.h"
#include "export/workbook/WorkbookStage.h"
#include "export/xml/XmlStage.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tarnwick {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The text writer takes the place of every extension no other format lists.
constexpr const char* kFallback = "txt";

} // namespace

const std::vector<ExportFormat>& ExportFormats() {
    static const std::vector<ExportFormat> formats{
        {.name = "excel",
         .aliases = {"xls", "xlsx"},
         .extensions = {".xls", ".xlsx"},
         .defaultExt = ".xls",
         .filter = "MS Excel (*.xls)|*.xls",
         .writerName = "ExportExcell ",
         .dialogOption = {"Excell", 240, 240, 1455, 495},
         .sheetPerLayer = true,
         .layout = {.countsColumns = true, .centroidColumnsOnEveryKind = false},
         .makeStage = MakeWorkbookStage},
        {.name = "xml",
         .aliases = {},
         .extensions = {".xml"},
         .defaultExt = ".xml",
         .filter = "Text (*.xml)|*.xml",
         .writerName = "ExportGoogleMapXML ",
         .dialogOption = {"GoogleMapXML", 240, 600, 1695, 495},
         .layout = {},
         .makeStage = MakeXmlStage},
        {.name = kFallback,
         .aliases = {"text"},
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
    const std::string wanted = Lower(name);
    for (const ExportFormat& format : ExportFormats()) {
        if (wanted == format.name || std::find(format.aliases.begin(), format.aliases.end(),
                                               wanted) != format.aliases.end()) {
            return &format;
        }
    }
    return nullptr;
}

const ExportFormat& ExportFormatForPath(const std::string& path) {
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    for (const ExportFormat& format : ExportFormats()) {
        if (std::find(format.extensions.begin(), format.extensions.end(), extension) !=
            format.extensions.end()) {
            return format;
        }
    }
    return *FindExportFormat(kFallback);
}

std::string ExportFormatNames(std::string_view separator, std::string_view lastSeparator) {
    const std::vector<ExportFormat>& formats = ExportFormats();
    std::string names;
    for (size_t i = 0; i < formats.size(); ++i) {
        if (i > 0) {
            names += i + 1 == formats.size() ? lastSeparator : separator;
        }
        names += formats[i].name;
    }
    return names;
}

} // namespace tarnwick
