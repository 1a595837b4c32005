#pragma once
// A check that an .xlsx file libxlsxwriter wrote holds every part in full. libxlsxwriter builds
// each part in a temporary file and does not check those writes, so a full temporary folder or a
// file size limit gives a workbook with truncated parts while workbook_close reports success.

#include <string>

namespace tarnwick::sheet {

// Reads every XML part of the file at `path` and raises tarnwick::Error naming `target` when the
// archive cannot be read or a part does not end with its root element's end tag.
void CheckXlsxComplete(const std::string& path, const std::string& target);

} // namespace tarnwick::sheet
