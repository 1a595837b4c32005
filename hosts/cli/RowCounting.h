#pragma once
// The rows an export wrote, counted on the way to the file, so that the host can say how many
// without reading the file back: lines of text files, and the last row a worksheet's cells
// were asked for.

#include "hosts/cli/CliOptions.h"
#include "platform/IFileSystem.h"
#include "platform/excel/ExcelApplication.h"

#include <cstdint>
#include <memory>

namespace tarnwick::cli {

struct RowCount {
    int64_t lines = 0;   // lines written to text files, header included
    int32_t lastRow = 0; // the last worksheet row touched, header included
};

// The rows a workbook's sheet or the lines a text file holds below its header; of an XML file, the
// lines inside its root element.
int64_t RowsBelowHeader(OutputFormat format, const RowCount& count);

std::shared_ptr<IFileSystem> CountingFileSystem(std::shared_ptr<IFileSystem> inner,
                                                std::shared_ptr<RowCount> count);
std::shared_ptr<excel::IApplication> CountingApplication(std::shared_ptr<excel::IApplication> inner,
                                                         std::shared_ptr<RowCount> count);

} // namespace tarnwick::cli
