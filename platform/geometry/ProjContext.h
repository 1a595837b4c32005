#pragma once
// This thread's PROJ context, which keeps what PROJ logs so that errors can carry its words.
// PROJ objects made with it belong to this thread.

#include <proj.h>
#include <string>

namespace tarnwick::geometry {

class ProjContext {
public:
    static ProjContext& ForThisThread();

    ProjContext(const ProjContext&) = delete;
    ProjContext& operator=(const ProjContext&) = delete;
    ~ProjContext();

    PJ_CONTEXT* Get() const noexcept { return context_; }
    // Forgets what PROJ logged so far, before a call whose failure is to be described.
    void ClearMessage() noexcept { message_.clear(); }
    // PROJ's words for a failure: the text of the error code, when one is given, and what PROJ
    // logged since ClearMessage. Empty when PROJ said nothing.
    std::string Describe(int errorCode) const;
    // A coordinate reference system from a definition, or null; a PROJ string without
    // +type=crs is taken as one, as cs2cs does.
    PJ* CreateCrs(const std::string& definition);
    // Empty while PROJ can open its database of references; else what stops it, which no
    // reference could mend (a missing proj.db, too few file handles).
    std::string DatabaseProblem();
    // Why a definition gave no reference, to follow its quoted text: "cannot be read: " and the
    // database's problem if there is one, else "is not understood: " and what PROJ logged since
    // ClearMessage, or the fallback when it logged nothing.
    std::string WhyNoReference(const std::string& fallback);
    // What PROJ logged since ClearMessage, or the database's problem, or the fallback.
    std::string Reason(const std::string& fallback);

private:
    ProjContext();
    static void Log(void* self, int level, const char* message);

    PJ_CONTEXT* context_ = nullptr;
    std::string message_;
};

// Owns a PJ made with this thread's context.
struct PjDeleter {
    void operator()(PJ* pj) const noexcept { proj_destroy(pj); }
};

} // namespace tarnwick::geometry
