/*
 * Puts a handler on GDAL's per-thread stack at construction and takes it off at destruction, so
 * collectors nest and the innermost one gets the messages. Each message is sorted into failures or
 * warnings, which the query methods read later. Collectors must therefore end in reverse order, on
 * the thread that made them.
 */
#include "platform/gdal/GdalErrorCollector.h"

#include "platform/SecretMask.h"

#include <cpl_error.h>

namespace tarnwick::gdal {

namespace {
void Append(std::string& text, const char* message) {
    if (!text.empty()) {
        text += "; ";
    }
    text += message != nullptr ? message : "";
}
} // namespace

GdalErrorCollector::GdalErrorCollector() {
    // The lambda captures nothing because GDAL takes a plain function pointer; the object travels
    // as user data instead, so its address must not change.
    CPLPushErrorHandlerEx(
        [](CPLErr level, CPLErrorNum number, const char* message) {
            Collect(static_cast<int>(level), number, message);
        },
        this);
}

GdalErrorCollector::~GdalErrorCollector() {
    CPLPopErrorHandler();
}

void GdalErrorCollector::Reset() {
    failed_ = false;
    failures_.clear();
    warnings_.clear();
}

void GdalErrorCollector::Collect(int level, int /*number*/, const char* message) {
    auto* self = static_cast<GdalErrorCollector*>(CPLGetErrorHandlerUserData());
    if (self == nullptr || level == CE_Debug || level == CE_None) {
        return;
    }
    self->Add(level == CE_Failure || level == CE_Fatal, message);
}

void GdalErrorCollector::Add(bool failure, const char* message) {
    if (failure) {
        // Kept apart from the text: a failure with an empty message leaves failures_ empty, yet
        // Failed() must still say true.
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
    // GDAL's messages may quote the source they failed on.
    if (!failures_.empty()) {
        return MaskSecrets(failures_);
    }
    if (!warnings_.empty()) {
        return MaskSecrets(warnings_);
    }
    return "unknown error";
}

} // namespace tarnwick::gdal
