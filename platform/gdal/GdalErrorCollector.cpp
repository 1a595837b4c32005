#include "platform/gdal/GdalErrorCollector.h"

#include "platform/QuotedName.h"
#include "platform/SecretMask.h"
#include "platform/gdal/GdalConfigOptions.h"

#include <cpl_conv.h>
#include <cpl_error.h>

namespace tarnwick::gdal {

namespace {

// The debug categories of the drivers whose only word on an unreadable shape is a debug message:
// the shapefile reader ("OGR") and the GeoJSON family's geometry reader ("GeoJSON").
constexpr const char* kDamageCategories = "OGR GeoJSON";

// GDAL's words for a stored shape it could not read and left out, in whole or in part.
constexpr const char* kDamagePhrases[] = {
    "Unsupported shape type",             // a shapefile record's shape type is none GDAL knows
    "raw point parsing failure",          // a GeoJSON position, ring or line it could not read
    "Invalid coord dimension",            // a GeoJSON position of fewer than two numbers
    "got null object",                    // a GeoJSON position or coordinate that is null
    "Unsupported geometry type detected", // a GeoJSON geometry of no type it knows
};

void Append(std::string& text, const char* message) {
    if (!text.empty()) {
        text += "; ";
    }
    text += message != nullptr ? message : "";
}

bool SaysAShapeIsDamaged(const char* message) {
    if (message == nullptr) {
        return false;
    }
    const std::string_view text(message);
    for (const char* phrase : kDamagePhrases) {
        if (text.find(phrase) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

GdalErrorCollector::GdalErrorCollector(Debug debug) : debugCaught_(debug == Debug::Caught) {
    CPLPushErrorHandlerEx(
        [](CPLErr level, CPLErrorNum number, const char* message) {
            Collect(static_cast<int>(level), number, message);
        },
        this);
    if (debugCaught_) {
        // Thread-local: other threads, and this one once the collector is gone, are as they were.
        if (const char* before = CPLGetThreadLocalConfigOption("CPL_DEBUG", nullptr)) {
            debugBefore_ = before;
        }
        CPLSetThreadLocalConfigOption("CPL_DEBUG", kDamageCategories);
    }
}

GdalErrorCollector::~GdalErrorCollector() {
    if (debugCaught_) {
        CPLSetThreadLocalConfigOption("CPL_DEBUG", debugBefore_ ? debugBefore_->c_str() : nullptr);
    }
    CPLPopErrorHandler();
}

void GdalErrorCollector::Reset() {
    failed_ = false;
    failures_.clear();
    warnings_.clear();
    damage_.clear();
}

void GdalErrorCollector::Collect(int level, int /*number*/, const char* message) {
    auto* self = static_cast<GdalErrorCollector*>(CPLGetErrorHandlerUserData());
    if (self == nullptr || level == CE_None) {
        return;
    }
    self->Add(level, message);
}

void GdalErrorCollector::Add(int level, const char* message) {
    if (level == CE_Debug) {
        if (debugCaught_ && SaysAShapeIsDamaged(message)) {
            Append(damage_, message);
        }
    } else if (level == CE_Failure || level == CE_Fatal) {
        failed_ = true;
        Append(failures_, message);
    } else {
        Append(warnings_, message);
    }
}

bool GdalErrorCollector::WarnedOfALostValue() const {
    if (warnings_.empty()) {
        return false; // every read of a good feature asks
    }
    // GDAL's own words; other warnings (a date in a non-conformant form parsed well) lose nothing.
    for (const char* phrase :
         {"parsed incompletely", "overflow", "couldn't be converted", "Invalid content"}) {
        if (warnings_.find(phrase) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string GdalErrorCollector::Message() const {
    // GDAL's messages may quote the source they failed on, its secrets and any line break or
    // control character of its name.
    for (const std::string* said : {&failures_, &damage_, &warnings_}) {
        if (!said->empty()) {
            return EscapedName(MaskConfiguredSecrets(MaskSecrets(*said)));
        }
    }
    return "unknown error";
}

} // namespace tarnwick::gdal
