/*
 * Runs outside programs through the shell and hands back what they print or write. The workbook
 * and stream readers build a Python command line for RunCommand; the LibreOffice functions convert
 * the file first, then read the result as text or through ReadWorkbook. A command that fails does
 * not throw: its messages come back as text, so they show up in the test's comparison.
 */
#include "ExternalReaders.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <utility>

namespace tarnwick::sheet::testing {

namespace {

// Inside single quotes the shell treats only the single quote as special, so each one closes the
// quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Debian's interpreter, whose modules these are; the python3 on PATH may be another.
constexpr const char* kPython = "/usr/bin/python3";

} // namespace

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        // The status is still its default, -1, when the pipe cannot be opened.
        return result;
    }
    char buffer[65536];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    // pclose gives a wait status, not an exit code. A shell ended by a signal has no exit code and
    // is reported as -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ReadWorkbook(const std::string& path, const std::string& mode) {
    const bool xlsx = std::filesystem::path(path).extension() == ".xlsx";
    const std::string script =
        std::string(SHEET_TEST_DIR) + (xlsx ? "/read_xlsx.py" : "/read_xls.py");
    return RunCommand(std::string(kPython) + " " + Quoted(script) + " " + Quoted(path) + " " + mode)
        .output;
}

CommandResult ExtractCompoundStream(const std::string& path, const std::string& stream,
                                    const std::string& out) {
    // The reader logs to standard output, so its warnings end up in the result's output and an
    // empty output means it had none.
    const std::string program =
        "import sys, xlrd.compdoc as c\n"
        "doc = c.CompDoc(open(sys.argv[1], 'rb').read(), logfile=sys.stdout)\n"
        "open(sys.argv[3], 'wb').write(doc.get_named_stream(sys.argv[2]))\n";
    return RunCommand(std::string(kPython) + " -c " + Quoted(program) + " " + Quoted(path) + " " +
                      Quoted(stream) + " " + Quoted(out));
}

namespace {

// The file LibreOffice converted `path` into, or the reason it wrote none.
std::pair<std::string, std::string> ConvertWith(const std::string& path,
                                                const std::string& workFolder,
                                                const std::string& filter,
                                                const std::string& extension) {
    // A folder for each extension keeps the converted file, which has the same base name, from
    // landing on an .xls source in the work folder.
    const std::string outFolder = workFolder + "/" + extension;
    // Home and profile both lie in the work folder, which keeps the run apart from the user's own
    // LibreOffice settings.
    const CommandResult run =
        RunCommand("HOME=" + Quoted(workFolder) + " soffice -env:UserInstallation=file://" +
                   workFolder + "/profile --headless --convert-to " + Quoted(filter) +
                   " --outdir " + Quoted(outFolder) + " " + Quoted(path));
    const auto out = std::filesystem::path(outFolder) /
                     std::filesystem::path(path).filename().replace_extension("." + extension);
    // The file decides, not the exit status.
    if (!std::filesystem::exists(out)) {
        return {"", "LibreOffice wrote no file: " + run.output};
    }
    return {out.string(), ""};
}

} // namespace

std::string ConvertWithLibreOffice(const std::string& path, const std::string& workFolder) {
    // Tab-separated, UTF-8 (76), texts quoted only when they must be.
    const auto [csv, failure] =
        ConvertWith(path, workFolder,
                    "csv:Text - txt - csv (StarCalc):9,34,76,1,,0,false,true,false,false", "csv");
    return csv.empty() ? failure : ReadFile(csv);
}

std::string ReadThroughLibreOffice(const std::string& path, const std::string& workFolder) {
    const auto [xls, failure] = ConvertWith(path, workFolder, "xls:MS Excel 97", "xls");
    // The converted file ends in .xls whatever came in, so ReadWorkbook reads it with read_xls.py.
    return xls.empty() ? failure : ReadWorkbook(xls, "values");
}

std::string ReadFile(const std::string& path) {
    // Binary keeps every byte as it is. A file that cannot be opened gives an empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tarnwick::sheet::testing
