#pragma once
// Error numbers used across the system. The small ones are the conventional run-time error
// numbers that users of desktop GIS scripting know; the negative ones are our platform's own.

#include <cstdint>

namespace tarnwick::errors {

inline constexpr int32_t kInvalidProcedureCall = 5;
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kOutOfMemory = 7;
inline constexpr int32_t kSubscriptOutOfRange = 9;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kBadFileName = 52;
inline constexpr int32_t kFileNotFound = 53;
inline constexpr int32_t kDeviceIoError = 57;
inline constexpr int32_t kFileAlreadyExists = 58;
inline constexpr int32_t kDiskFull = 61;
inline constexpr int32_t kPermissionDenied = 70;
inline constexpr int32_t kPathFileAccessError = 75;
inline constexpr int32_t kPathNotFound = 76;
inline constexpr int32_t kObjectNotSet = 91;
inline constexpr int32_t kInvalidUseOfNull = 94;
inline constexpr int32_t kNotBuiltYet = 445; // "Object doesn't support this action"

// Platform failures, in the style of interface-specific HRESULTs (0x8004xxxx).
inline constexpr int32_t kMapDataError = static_cast<int32_t>(0x80040201u);    // reading data
inline constexpr int32_t kFieldNotFound = static_cast<int32_t>(0x80040202u);   // no such field
inline constexpr int32_t kProjectionError = static_cast<int32_t>(0x80040203u); // PROJ failure
inline constexpr int32_t kDatasetOpenError = static_cast<int32_t>(0x80040204u);
inline constexpr int32_t kSpreadsheetError = static_cast<int32_t>(0x800A03ECu); // refused call
inline constexpr int32_t kRecorderError = static_cast<int32_t>(0x80040205u);

// Conventional descriptions for the small numbers.
inline constexpr const char* kOverflowText = "Overflow";
inline constexpr const char* kObjectNotSetText = "Object variable or With block variable not set";
inline constexpr const char* kInvalidUseOfNullText = "Invalid use of Null";
inline constexpr const char* kTypeMismatchText = "Type mismatch";
inline constexpr const char* kSubscriptOutOfRangeText = "Subscript out of range";

} // namespace tarnwick::errors
