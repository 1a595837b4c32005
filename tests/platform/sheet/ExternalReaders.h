#pragma once
// The independent readers that judge the files the stand-in writes: Debian's xlrd for .xls,
// openpyxl for .xlsx, xlrd's compound document reader, and LibreOffice for both formats.

#include <string>

namespace tarnwick::sheet::testing {

struct CommandResult {
    int status = -1;
    std::string output; // standard output and standard error, in order
};

CommandResult RunCommand(const std::string& command);

// What read_xls.py or read_xlsx.py prints for `mode` (values, styles or summary), chosen by the
// file's extension; a failed read comes back as its error text.
std::string ReadWorkbook(const std::string& path, const std::string& mode);

// The named stream of a compound document as xlrd's reader finds it, written to `out`.
CommandResult ExtractCompoundStream(const std::string& path, const std::string& stream,
                                    const std::string& out);

// The sheet as LibreOffice exports it to tab-separated UTF-8 text, with a profile kept in
// `workFolder`.
std::string ConvertWithLibreOffice(const std::string& path, const std::string& workFolder);

// The values xlrd reads from the .xls file LibreOffice makes of the file: doubles as LibreOffice
// read them, every bit kept.
std::string ReadThroughLibreOffice(const std::string& path, const std::string& workFolder);

std::string ReadFile(const std::string& path);

} // namespace tarnwick::sheet::testing
