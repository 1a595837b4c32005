#pragma once
// What the end-to-end reliability tests share: a scratch folder per test, the real executable run
// under `timeout 60`, datasets made by Debian's GDAL tools, and the independent readers.

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarnwick::reliability {

struct Outcome {
    int status = -1;       // the exit status; -1 when the process did not exit
    int signal = 0;        // the signal that ended it, if one did
    bool timedOut = false; // `timeout` stopped it
    std::string out;
    std::string err;
};

std::string Quote(const std::string& text);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

// Runs a shell command with standard error kept apart; no input.
Outcome Shell(const std::string& command, const std::string& errFile);

// Debian's interpreter, whose modules (osgeo, xlrd, openpyxl) the tests use; the python3 on PATH
// may be another.
inline constexpr const char* kPython = "/usr/bin/python3";

// A readable account of an outcome for failure messages.
std::string Describe(const Outcome& outcome);

// Whether the run exited by itself with one of the statuses: no signal, no timeout, nothing from a
// sanitizer (whose own exit status the runs set apart).
::testing::AssertionResult EndedWith(const Outcome& outcome, std::vector<int> statuses);

// Its helpers are public, for the functions in tables of cases.
class EndToEnd : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return folder + "/" + name; }

    // The tool on the arguments, under `timeout 60`, after `prefix` (another program that runs
    // it, such as prlimit). Standard output and error are kept apart.
    Outcome Run(const std::vector<std::string>& arguments, const std::string& prefix = "");
    // The tool started on the arguments without waiting for it, standard output and error into
    // files of the folder; Wait gives its outcome, stopping it after 60 s.
    int Start(const std::vector<std::string>& arguments);
    Outcome Wait(int pid);
    // A dataset made with ogr2ogr from GeoJSON text; its path.
    std::string FromGeoJson(const std::string& name, const std::string& geojson,
                            const std::string& layer, const std::string& options = "");
    // Runs a Python program with Debian's interpreter, the arguments after it; asserts success.
    std::string Python(const std::string& program, const std::vector<std::string>& arguments = {});
    // Exports the source to the output (a name in the folder) with -q --force and the options,
    // and expects success; the output's path. Standard error goes to `error` when asked for.
    std::string Exported(const std::string& source, const std::string& output,
                         const std::vector<std::string>& options, std::string* error = nullptr);
    // What an independent reader makes of an output, one value a line; the bytes themselves
    // for "txt".
    std::string Content(const std::string& format, const std::string& path);
    // What read_back.py prints for the file: "xml", "xls" or "xlsx".
    std::vector<std::string> ReadBack(const std::string& format, const std::string& path);

    std::string folder;
};

// "t:" and the hex of the UTF-8 bytes: how read_back.py gives a text value.
std::string TextValue(const std::string& utf8);

} // namespace tarnwick::reliability
