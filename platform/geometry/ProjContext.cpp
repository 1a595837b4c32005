/*
 * Gives each thread one PROJ context and turns what PROJ logs into text for errors. Log appends to
 * message_ while PROJ calls run, and Describe and the functions built on it read that text back.
 * ClearMessage has to come before the operation to be explained, since messages otherwise pile up
 * from earlier ones.
 */
#include "platform/geometry/ProjContext.h"

#include "platform/geometry/SqliteMemoryCount.h"

#include <memory>

namespace tarnwick::geometry {

ProjContext& ProjContext::ForThisThread() {
    thread_local ProjContext context;
    return context;
}

// The comma operator runs StopSqliteMemoryCount before the context is created. PROJ keeps the this
// pointer handed to it below, so the object must stay at its address.
ProjContext::ProjContext() : context_((StopSqliteMemoryCount(), proj_context_create())) {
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
    // Avoids saying the same thing twice: code text A with message B gives "A (B)", but a message
    // that already contains A is returned alone.
    if (message_.empty() || message_.find(code) != std::string::npos) {
        return message_.empty() ? std::string(code) : message_;
    }
    return std::string(code) + " (" + message_ + ")";
}

PJ* ProjContext::CreateCrs(const std::string& definition) {
    std::unique_ptr<PJ, PjDeleter> object(proj_create(context_, definition.c_str()));
    const bool projString = definition.find("+proj=") != std::string::npos ||
                            definition.find("+init=") != std::string::npos;
    // PROJ reads a string such as +proj=merc without +type=crs as an operation, not a reference,
    // so it is tried again with the suffix. If that fails too, the result is null.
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

std::string ProjContext::DatabaseProblem() {
    // The caller's messages are put aside and restored, so that just the words about the database
    // are gathered here and Describe still finds the original reason afterwards.
    const std::string before = message_;
    message_.clear();
    // Opens the database if it is not open yet; PROJ logs why when it cannot.
    const char* path = proj_context_get_database_path(context_);
    std::string words = message_;
    message_ = before;
    if (path != nullptr) {
        return {};
    }
    return "PROJ cannot open its database of references (proj.db)" +
           (words.empty() ? std::string() : ": " + words) +
           "; check that the proj-data package is installed, what PROJ_DATA names, and the "
           "limit on open files (ulimit -n)";
}

std::string ProjContext::WhyNoReference(const std::string& fallback) {
    std::string problem = DatabaseProblem();
    if (!problem.empty()) {
        return "cannot be read: " + problem;
    }
    // The context's error code may be left from an earlier call; what PROJ logged is not.
    std::string reason = Describe(0);
    return "is not understood: " + (reason.empty() ? fallback : reason);
}

std::string ProjContext::Reason(const std::string& fallback) {
    std::string problem = DatabaseProblem();
    if (!problem.empty()) {
        return problem;
    }
    std::string reason = Describe(0);
    return reason.empty() ? fallback : reason;
}

} // namespace tarnwick::geometry
