#pragma once
// Turns a caught error into a call-stack report. A nested procedure passes the error on with its
// own entry in front; the top-level one shows the report or hands it to the call-stack recorder.

#include <cstdint>
#include <string>

namespace tarnwick {

inline constexpr int32_t kReportModeRecorder = 4;

// The entry's line part: "Line : n", or the empty text for line 0.
std::string FormatErrorLine(int32_t line);

// Reports (topLevel) or raises again with the entry in front (nested). The four trailing
// inputs are accepted and not read.
void ReportError(bool topLevel, const std::string& entry, int32_t number, const std::string& source,
                 const std::string& description, int32_t mode, int32_t unused1 = 0,
                 int16_t unused2 = 0, int16_t unused3 = 0, int16_t unused4 = 0);

// Whether the next description already holds the error block; one per run context.
bool DescriptionFormatted();

// Forgets the recorder and the flag of the bound run context, as a fresh load of the module
// would.
void ResetErrorHandlingForTests();

} // namespace tarnwick
