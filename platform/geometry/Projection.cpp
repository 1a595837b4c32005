#include "platform/geometry/Projection.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/geometry/ProjContext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::geometry {
namespace {

// Where the target reference is meant to be used, in its own coordinates: the rectangle its area
// of use covers.
struct Domain {
    double minX, minY, maxX, maxY;
    std::string area;

    bool Holds(const PointZM& p, double widenedBy) const {
        const double w = (maxX - minX) * widenedBy;
        const double h = (maxY - minY) * widenedBy;
        return p.X >= minX - w && p.X <= maxX + w && p.Y >= minY - h && p.Y <= maxY + h;
    }
};

// A known pair of references; pj is null when they are equivalent.
struct Operation {
    std::string source;
    std::string target;
    std::unique_ptr<PJ, PjDeleter> pj;
    std::optional<Domain> domain;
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
            return last_;
        }
        const Operation* found =
            Lookup(source->Definition(), target->Definition(), *source, *target);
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
        return !remembered.owner_before(current) && !current.owner_before(remembered);
    }

    const Operation* Lookup(const std::string& source, const std::string& target,
                            ISpatialReference& sourceReference,
                            ISpatialReference& targetReference) {
        if (source.empty() || target.empty() || source == target) {
            return nullptr;
        }
        for (const auto& operation : operations_) {
            if (operation->source == source && operation->target == target) {
                return operation.get();
            }
        }
        if (operations_.size() >= kMaxOperations) {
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
        operation->pj = std::move(normalised);
        operation->domain = DomainOf(to.get());
        return operation;
    }

    // The projected rectangle of a projected reference's area of use; none for other
    // references, and for those that state no area.
    std::optional<Domain> DomainOf(PJ* crs) {
        PJ_CONTEXT* ctx = context_.Get();
        std::unique_ptr<PJ, PjDeleter> horizontal;
        if (proj_get_type(crs) == PJ_TYPE_BOUND_CRS) {
            horizontal.reset(proj_get_source_crs(ctx, crs));
            crs = horizontal.get();
        }
        std::unique_ptr<PJ, PjDeleter> part;
        if (crs != nullptr && proj_get_type(crs) == PJ_TYPE_COMPOUND_CRS) {
            part.reset(proj_crs_get_sub_crs(ctx, crs, 0));
            crs = part.get();
        }
        double west = 0, south = 0, east = 0, north = 0;
        const char* area = nullptr;
        if (crs == nullptr || proj_get_type(crs) != PJ_TYPE_PROJECTED_CRS ||
            !proj_get_area_of_use(ctx, crs, &west, &south, &east, &north, &area) || west < -180.5 ||
            south < -90.5) {
            return std::nullopt;
        }
        std::unique_ptr<PJ, PjDeleter> lonLat(proj_create(ctx, "OGC:CRS84"));
        std::unique_ptr<PJ, PjDeleter> declared(
            lonLat ? proj_create_crs_to_crs_from_pj(ctx, lonLat.get(), crs, nullptr, nullptr)
                   : nullptr);
        std::unique_ptr<PJ, PjDeleter> toCrs(
            declared ? proj_normalize_for_visualization(ctx, declared.get()) : nullptr);
        Domain domain{};
        if (!toCrs ||
            !proj_trans_bounds(ctx, toCrs.get(), PJ_FWD, west, south, east, north, &domain.minX,
                               &domain.minY, &domain.maxX, &domain.maxY, 21) ||
            !(domain.minX < domain.maxX && domain.minY < domain.maxY)) {
            return std::nullopt;
        }
        domain.area = area != nullptr ? area : "";
        return domain;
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

bool Transformed(const PointZM& before, const PointZM& after, bool z) {
    return std::isfinite(after.X) && std::isfinite(after.Y) &&
           (!z || !std::isfinite(before.Z) || std::isfinite(after.Z));
}

// Whether a vertex the target shows outside its area of use is still one the projection can
// show: not far outside it, and with north still up. Mercator's Y runs away towards the poles, and
// a transverse Mercator maps the far side of the globe beyond the pole, upside down, without any
// complaint from PROJ.
bool InDomain(PJ* pj, const Domain& domain, const PointZM& original, const PointZM& projected,
              bool z) {
    if (domain.Holds(projected, 0)) {
        return true;
    }
    if (!domain.Holds(projected, 1)) {
        return false;
    }
    // A small step towards the source's origin along its Y axis must move the same way there.
    const double step = std::max(std::abs(original.Y), 1.0) * 1e-6;
    const double dy = original.Y > 0 ? -step : step;
    const PJ_COORD moved =
        proj_trans(pj, PJ_FWD, proj_coord(original.X, original.Y + dy, z ? original.Z : 0, 0));
    proj_errno_reset(pj);
    return std::isfinite(moved.xy.y) && (moved.xy.y - projected.Y) * dy > 0;
}

[[noreturn]] void RaiseVertexError(OperationCache& cache, PJ* pj, const PointZM& original,
                                   size_t index, bool z, ISpatialReference& source,
                                   ISpatialReference& target, std::string reason = {}) {
    if (reason.empty()) {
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
                     const std::shared_ptr<ISpatialReference>& target) {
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
    proj_errno_reset(pj);
    proj_trans_generic(pj, PJ_FWD, &vertices->X, stride, count, &vertices->Y, stride, count,
                       z ? &vertices->Z : nullptr, z ? stride : 0, z ? count : 0, nullptr, 0, 0);
    const bool failed = proj_errno(pj) != 0;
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
    std::string reason;
    for (size_t i = 0; i < count && bad == count && operation->domain; ++i) {
        if (!InDomain(pj, *operation->domain, backup[i], vertices[i], z)) {
            bad = i;
            reason = "the point lies outside the domain of '" + target->Name() + "' (" +
                     operation->domain->area + ")";
        }
    }
    if (bad == count) {
        if (backup.capacity() > kLargestBackupKept) {
            // One huge shape should not hold its size in memory for the rest of the thread.
            std::vector<PointZM>().swap(backup);
        }
        return true;
    }
    std::copy(backup.begin(), backup.end(), vertices);
    RaiseVertexError(cache, pj, backup[bad], bad, z, *source, *target, std::move(reason));
}

} // namespace tarnwick::geometry
