#include "platform/geometry/ProjContext.h"

#include <memory>

namespace tarnwick::geometry {

ProjContext& ProjContext::ForThisThread() {
    thread_local ProjContext context;
    return context;
}

ProjContext::ProjContext() : context_(proj_context_create()) {
    // Keep PROJ's messages for our errors instead of letting it print them.
    proj_log_func(context_, this, &ProjContext::Log);
    proj_log_level(context_, PJ_LOG_ERROR);
}

ProjContext::~ProjContext() {
    proj_context_destroy(context_);
}

void ProjContext::Log(void* self, int level, const char* message) {
    if (level > PJ_LOG_ERROR || message == nullptr) {
        return;
    }
    auto& context = *static_cast<ProjContext*>(self);
    if (!context.message_.empty()) {
        context.message_ += "; ";
    }
    context.message_ += message;
}

std::string ProjContext::Describe(int errorCode) const {
    const char* code = errorCode != 0 ? proj_context_errno_string(context_, errorCode) : nullptr;
    if (code == nullptr || *code == 0) {
        return message_;
    }
    if (message_.empty() || message_.find(code) != std::string::npos) {
        return message_.empty() ? std::string(code) : message_;
    }
    return std::string(code) + " (" + message_ + ")";
}

PJ* ProjContext::CreateCrs(const std::string& definition) {
    std::unique_ptr<PJ, PjDeleter> object(proj_create(context_, definition.c_str()));
    const bool projString = definition.find("+proj=") != std::string::npos ||
                            definition.find("+init=") != std::string::npos;
    if ((!object || !proj_is_crs(object.get())) && projString &&
        definition.find("+type=crs") == std::string::npos) {
        std::unique_ptr<PJ, PjDeleter> crs(
            proj_create(context_, (definition + " +type=crs").c_str()));
        if (crs && proj_is_crs(crs.get())) {
            // The first attempt's complaint no longer applies.
            message_.clear();
            return crs.release();
        }
    }
    if (object && !proj_is_crs(object.get())) {
        return nullptr;
    }
    return object.release();
}

} // namespace tarnwick::geometry
