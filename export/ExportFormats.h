#pragma once
// The output formats, one entry each: what the request, the command line, the extension rule,
// the dialog, its window and the shell's completion know a format by, and the stage that writes
// it. A new format is a folder with its stage and an entry here.

#include "export/ExportPlan.h"
#include "export/WriterStage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// An option button of the dialog's output frame, in twips within the frame.
struct DialogOption {
    const char* caption = nullptr;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct ExportFormat {
    // ExportRequest::format, and a value of --format as each extension without its dot is.
    const char* name;
    // A target whose extension is one of these (any letter case) is written in this format.
    std::vector<std::string> extensions;
    // The Save As dialog's default extension and filter.
    const char* defaultExt;
    const char* filter;
    // The error route's name for the writer, which ends in a blank.
    const char* writerName;
    // Its button in the dialog; no caption: not offered there.
    DialogOption dialogOption;
    // Several layers share one output, a sheet each, rather than having a file each.
    bool sheetPerLayer = false;
    // A row or line a feature, or a vertex with vertices, below a header: what a host counts as
    // the rows it wrote.
    bool tabular = true;
    // How the writer lays out its columns.
    PlanSettings layout;
    std::unique_ptr<WriterStage> (*makeStage)();
};

// In the dialog's order.
const std::vector<ExportFormat>& ExportFormats();

// By name or by one of its extensions with or without the dot, any letter case; none for another
// text.
const ExportFormat* FindExportFormat(std::string_view name);

// The format a path's extension asks for: the one that lists it, else tab-delimited text.
const ExportFormat& ExportFormatForPath(const std::string& path);

// What FindExportFormat takes, in the registry's order: every extension without its dot, then
// the names no extension spells: "xls", "xlsx", "xml", "txt", "excel".
std::vector<std::string> ExportFormatValues();

} // namespace tarnwick
