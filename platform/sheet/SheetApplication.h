#pragma once
// The spreadsheet automation stand-in: an application that keeps its workbooks in memory and
// writes a workbook to an .xls or .xlsx file only when it is saved.

#include "platform/excel/ExcelApplication.h"
#include "platform/sheet/SaveFormat.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnwick::sheet {

// What a host may want to hear from the application.
struct SheetEvents {
    // After a successful SaveAs, with the path as given.
    std::function<void(const std::string& path)> saved;
};

// How the application works, as distinct from what it does.
struct SheetSettings {
    SheetSettings() = default;
    explicit SheetSettings(unsigned threads, std::optional<SaveFormat> saveFormat = {})
        : deflateThreads(threads), format(saveFormat) {}

    // Threads that deflate a workbook's parts; 0: the cores available, at most 8. The file is
    // the same whatever the number.
    unsigned deflateThreads = 0;
    // The format of every save, whatever the name's extension; none: as the extension says.
    std::optional<SaveFormat> format;
};

std::shared_ptr<excel::IApplication> CreateSheetApplication();
std::shared_ptr<excel::IApplication> CreateSheetApplication(SheetEvents events);
std::shared_ptr<excel::IApplication> CreateSheetApplication(SheetEvents events,
                                                            SheetSettings settings);

} // namespace tarnwick::sheet
