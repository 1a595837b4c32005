#include "platform/geometry/Projection.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/geometry/AreaOfUse.h"
#include "platform/geometry/LeanPipeline.h"
#include "platform/geometry/ProjContext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace tarnwick::geometry {
namespace {

// A known pair of references; pj is null when they are equivalent.
struct Operation {
    std::string source;
    std::string target;
    std::unique_ptr<PJ, PjDeleter> pj;
    // The same steps without their unit conversions, for X and Y alone; pj describes failures.
    LeanPipeline lean;
    // Null when the target is meant for the whole Earth or states no area.
    std::unique_ptr<AreaOfUse> areaOfUse;
};

constexpr size_t kLargestBackupKept = size_t{1} << 20;

std::string Number(double value) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

class OperationCache {
public:
    OperationCache() : context_(ProjContext::ForThisThread()) {}

    // The operation for the pair, or null when nothing is to be done.
    const Operation* Find(const std::shared_ptr<ISpatialReference>& source,
                          const std::shared_ptr<ISpatialReference>& target) {
        if (!source || !target || source == target) {
            return nullptr;
        }
        // Most shapes of a run share the layer's and the map's reference objects. Weak
        // pointers keep the addresses from being reused by other objects while remembered.
        if (source.get() == lastSourceAddress_ && target.get() == lastTargetAddress_ &&
            SameOwner(lastSource_, source) && SameOwner(lastTarget_, target)) {
            // This path relies on a reference object keeping its definition, which is not read
            // again here. A null answer is remembered too.
            return last_;
        }
        const Operation* found =
            Lookup(source->Definition(), target->Definition(), *source, *target);
        // Remembered after Lookup has returned, because Lookup may call Forget or raise, and the
        // pair must match last_.
        lastSource_ = source;
        lastTarget_ = target;
        lastSourceAddress_ = source.get();
        lastTargetAddress_ = target.get();
        last_ = found;
        return found;
    }

    ProjContext& Context() { return context_; }
    // Kept between calls so that projecting a shape allocates nothing once warmed up.
    std::vector<PointZM>& Backup() { return backup_; }

private:
    static bool SameOwner(const std::weak_ptr<ISpatialReference>& remembered,
                          const std::shared_ptr<ISpatialReference>& current) {
        // Neither ordered before the other means the same control block, so an object newly made
        // at an old address is not mistaken for the remembered one. This works on expired pointers
        // without locking them.
        return !remembered.owner_before(current) && !current.owner_before(remembered);
    }

    const Operation* Lookup(const std::string& source, const std::string& target,
                            ISpatialReference& sourceReference,
                            ISpatialReference& targetReference) {
        // A reference without a definition cannot be projected, so the vertices are left as they
        // are.
        if (source.empty() || target.empty() || source == target) {
            return nullptr;
        }
        for (const auto& operation : operations_) {
            if (operation->source == source && operation->target == target) {
                return operation.get();
            }
        }
        if (operations_.size() >= kMaxOperations) {
            // The 33rd distinct pair empties the cache rather than evicting one entry. Forget must
            // go with it, or last_ would point at a destroyed operation, even if Create then
            // raises.
            operations_.clear();
            Forget();
        }
        operations_.push_back(Create(source, target, sourceReference, targetReference));
        return operations_.back().get();
    }

    std::unique_ptr<Operation> Create(const std::string& source, const std::string& target,
                                      ISpatialReference& sourceReference,
                                      ISpatialReference& targetReference) {
        PJ_CONTEXT* ctx = context_.Get();
        context_.ClearMessage();
        std::unique_ptr<PJ, PjDeleter> from(context_.CreateCrs(source));
        std::unique_ptr<PJ, PjDeleter> to(from ? context_.CreateCrs(target) : nullptr);
        if (!from || !to) {
            const std::string& bad = from ? target : source;
            Raise(errors::kProjectionError, "PROJ",
                  "The spatial reference '" + bad + "' " +
                      context_.WhyNoReference("it is not a coordinate reference system"));
        }
        auto operation = std::make_unique<Operation>();
        operation->source = source;
        operation->target = target;
        // Axis order does not matter to us: X and Y are normalised below.
        if (proj_is_equivalent_to_with_ctx(ctx, from.get(), to.get(),
                                           PJ_COMP_EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS)) {
            return operation;
        }
        std::unique_ptr<PJ, PjDeleter> declared(
            proj_create_crs_to_crs_from_pj(ctx, from.get(), to.get(), nullptr, nullptr));
        std::unique_ptr<PJ, PjDeleter> normalised(
            declared ? proj_normalize_for_visualization(ctx, declared.get()) : nullptr);
        if (!normalised) {
            Raise(errors::kProjectionError, "PROJ",
                  "PROJ finds no way to transform from '" + sourceReference.Name() + "' to '" +
                      targetReference.Name() + "': " + context_.Reason("no operation"));
        }
        operation->lean = MakeLeanPipeline(ctx, normalised.get());
        operation->pj = std::move(normalised);
        operation->areaOfUse = AreaOfUse::Of(ctx, from.get(), to.get());
        return operation;
    }

    void Forget() {
        lastSource_.reset();
        lastTarget_.reset();
        lastSourceAddress_ = nullptr;
        lastTargetAddress_ = nullptr;
        last_ = nullptr;
    }

    static constexpr size_t kMaxOperations = 32;

    // Declared first so that it outlives the operations made with it.
    ProjContext& context_;
    std::vector<std::unique_ptr<Operation>> operations_;
    std::weak_ptr<ISpatialReference> lastSource_;
    std::weak_ptr<ISpatialReference> lastTarget_;
    const void* lastSourceAddress_ = nullptr;
    const void* lastTargetAddress_ = nullptr;
    const Operation* last_ = nullptr;
    std::vector<PointZM> backup_;
};

OperationCache& CacheForThisThread() {
    // Made after this thread's context, so destroyed before it.
    thread_local OperationCache cache;
    return cache;
}

void Scale(PointZM* vertices, size_t count, double factor) {
    if (factor == 1) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        vertices[i].X *= factor;
        vertices[i].Y *= factor;
    }
}

// PROJ gives HUGE_VAL for a point it cannot transform. Z is judged only when it is projected and
// was finite before, so a missing height does not by itself count as a failure.
bool Transformed(const PointZM& before, const PointZM& after, bool z) {
    return std::isfinite(after.X) && std::isfinite(after.Y) &&
           (!z || !std::isfinite(before.Z) || std::isfinite(after.Z));
}

[[noreturn]] void RaiseVertexError(OperationCache& cache, PJ* pj, const PointZM& original,
                                   size_t index, bool z, ISpatialReference& source,
                                   ISpatialReference& target) {
    std::string reason;
    {
        // Transform the vertex alone again so that PROJ's words are about this one.
        ProjContext& context = cache.Context();
        context.ClearMessage();
        proj_errno_reset(pj);
        PJ_COORD c = proj_coord(original.X, original.Y, z ? original.Z : 0.0, 0.0);
        proj_trans(pj, PJ_FWD, c);
        reason = context.Describe(proj_errno(pj));
        proj_errno_reset(pj);
    }
    if (reason.empty()) {
        reason = "the result is not a finite number";
    }
    std::string where = "(" + Number(original.X) + ", " + Number(original.Y);
    if (z) {
        where += ", " + Number(original.Z);
    }
    where += ")";
    Raise(errors::kProjectionError, "PROJ",
          "Cannot project the vertex at index " + std::to_string(index) + " " + where + " from '" +
              source.Name() + "' to '" + target.Name() + "': " + reason);
}

} // namespace

bool ProjectVertices(PointZM* vertices, size_t count, bool z,
                     const std::shared_ptr<ISpatialReference>& source,
                     const std::shared_ptr<ISpatialReference>& target, size_t* outsideAreaOfUse) {
    if (outsideAreaOfUse != nullptr) {
        *outsideAreaOfUse = 0;
    }
    OperationCache& cache = CacheForThisThread();
    const Operation* operation = cache.Find(source, target);
    if (operation == nullptr) {
        return false;
    }
    PJ* pj = operation->pj.get();
    if (pj == nullptr || count == 0) {
        return true;
    }
    std::vector<PointZM>& backup = cache.Backup();
    backup.assign(vertices, vertices + count);

    constexpr size_t stride = sizeof(PointZM);
    // The error is reset only once set: the calls cost as much as projecting a point. One left
    // set by another call on this thread's context only sends the shape the slow way below,
    // which finds every vertex sound.
    const auto complained = [](PJ* p) {
        if (proj_errno(p) == 0) {
            return false;
        }
        proj_errno_reset(p);
        return true;
    };
    bool failed = false;
    // Through Z a unit conversion also turns a negative zero positive: Z takes every step.
    if (PJ* lean = z ? nullptr : operation->lean.pj.get()) {
        Scale(vertices, count, operation->lean.before);
        proj_trans_generic(lean, PJ_FWD, &vertices->X, stride, count, &vertices->Y, stride, count,
                           nullptr, 0, 0, nullptr, 0, 0);
        failed = complained(lean);
        Scale(vertices, count, operation->lean.after);
    } else {
        proj_trans_generic(pj, PJ_FWD, &vertices->X, stride, count, &vertices->Y, stride, count,
                           z ? &vertices->Z : nullptr, z ? stride : 0, z ? count : 0, nullptr, 0,
                           0);
        failed = complained(pj);
    }
    size_t bad = count;
    for (size_t i = 0; i < count; ++i) {
        if (!Transformed(backup[i], vertices[i], z)) {
            bad = i;
            break;
        }
    }
    if (bad == count && failed) {
        // PROJ complained though every result looks finite: try each vertex by itself.
        for (size_t i = 0; i < count && bad == count; ++i) {
            proj_errno_reset(pj);
            proj_trans(pj, PJ_FWD, proj_coord(backup[i].X, backup[i].Y, z ? backup[i].Z : 0, 0));
            if (proj_errno(pj) != 0) {
                bad = i;
            }
        }
        proj_errno_reset(pj);
    }
    if (bad == count) {
        if (outsideAreaOfUse != nullptr) {
            *outsideAreaOfUse =
                operation->areaOfUse ? operation->areaOfUse->CountOutside(backup.data(), count) : 0;
        }
        if (backup.capacity() > kLargestBackupKept) {
            // One huge shape should not hold its size in memory for the rest of the thread.
            std::vector<PointZM>().swap(backup);
        }
        return true;
    }
    std::copy(backup.begin(), backup.end(), vertices);
    RaiseVertexError(cache, pj, backup[bad], bad, z, *source, *target);
}

} // namespace tarnwick::geometry
