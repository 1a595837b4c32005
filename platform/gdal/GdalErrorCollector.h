#pragma once
// Collects the messages GDAL reports while it is in scope, so that they reach the user inside our
// error value instead of being printed on standard error.

#include <string>

namespace tarnwick::gdal {

// The source of the errors this map model raises.
inline constexpr const char* kGdalSource = "GDAL";

class GdalErrorCollector {
public:
    GdalErrorCollector();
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
    // The failures reported, or the warnings when there was none, joined by "; "; "unknown error"
    // when GDAL said nothing; secrets in them masked.
    std::string Message() const;

private:
    static void Collect(int level, int number, const char* message);
    void Add(bool failure, const char* message);

    bool failed_ = false;
    std::string failures_;
    std::string warnings_;
};

} // namespace tarnwick::gdal
