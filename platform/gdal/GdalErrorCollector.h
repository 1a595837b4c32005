#pragma once
// Collects the messages GDAL reports while it is in scope, so that they reach the user inside our
// error value instead of being printed on standard error.

#include <optional>
#include <string>

namespace tarnwick::gdal {

// The source of the errors this map model raises.
inline constexpr const char* kGdalSource = "GDAL";

class GdalErrorCollector {
public:
    enum class Debug {
        Ignored,
        // Some drivers say only in a debug message that a stored shape could not be read, and
        // give the feature no shape or part of one: while the collector is in scope, this
        // thread's debug messages of those drivers are made and taken, never printed.
        Caught,
    };

    explicit GdalErrorCollector(Debug debug = Debug::Ignored);
    ~GdalErrorCollector();
    GdalErrorCollector(const GdalErrorCollector&) = delete;
    GdalErrorCollector& operator=(const GdalErrorCollector&) = delete;

    // Forgets what was reported so far; the collector stays installed.
    void Reset();

    // Whether a failure (not a warning) was reported.
    bool Failed() const { return failed_; }
    // Whether a warning said that a value read is not the one stored: text in a number field
    // read as 0, an integer too large for its field, text that could not be recoded.
    bool WarnedOfALostValue() const;
    // Whether a caught debug message said that a stored shape could not be read.
    bool ReadADamagedShape() const { return !damage_.empty(); }
    // The failures reported, else the damaged shapes, else the warnings, joined by "; ";
    // "unknown error" when GDAL said nothing; secrets in them masked, control characters
    // escaped.
    std::string Message() const;

private:
    static void Collect(int level, int number, const char* message);
    void Add(int level, const char* message);

    bool failed_ = false;
    std::string failures_;
    std::string warnings_;
    std::string damage_;
    bool debugCaught_ = false;
    // This thread's own debug setting, given back at the end.
    std::optional<std::string> debugBefore_;
};

} // namespace tarnwick::gdal
