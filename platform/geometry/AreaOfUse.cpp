#include "platform/geometry/AreaOfUse.h"

#include "platform/geometry/ProjContext.h"

#include <cmath>
#include <proj_experimental.h>

namespace tarnwick::geometry {
namespace {

using PjPtr = std::unique_ptr<PJ, PjDeleter>;

constexpr double kDegree = M_PI / 180;

// The horizontal part of a reference: a bound one's base, a compound one's first part.
PjPtr Horizontal(PJ_CONTEXT* ctx, PJ* crs) {
    PjPtr part(proj_clone(ctx, crs));
    if (part && proj_get_type(part.get()) == PJ_TYPE_BOUND_CRS) {
        part.reset(proj_get_source_crs(ctx, part.get()));
    }
    if (part && proj_get_type(part.get()) == PJ_TYPE_COMPOUND_CRS) {
        part.reset(proj_crs_get_sub_crs(ctx, part.get(), 0));
    }
    return part;
}

bool IsLongitudeLatitudeInDegrees(PJ_CONTEXT* ctx, PJ* crs) {
    const PJ_TYPE type = proj_get_type(crs);
    if (type != PJ_TYPE_GEOGRAPHIC_2D_CRS && type != PJ_TYPE_GEOGRAPHIC_3D_CRS) {
        return false;
    }
    PjPtr system(proj_crs_get_coordinate_system(ctx, crs));
    double factor = 0;
    return system &&
           proj_cs_get_axis_info(ctx, system.get(), 0, nullptr, nullptr, nullptr, &factor, nullptr,
                                 nullptr, nullptr) &&
           std::abs(factor - kDegree) < 1e-12;
}

// From the reference to longitude and latitude in degrees on its own datum: no datum shift,
// which would cost grids and time for a figure that is only advice.
PJ* ToLongitudeLatitude(PJ_CONTEXT* ctx, PJ* source) {
    PjPtr geodetic(proj_crs_get_geodetic_crs(ctx, source));
    PjPtr datum(geodetic ? proj_crs_get_datum_forced(ctx, geodetic.get()) : nullptr);
    PjPtr axes(proj_create_ellipsoidal_2D_cs(ctx, PJ_ELLPS2D_LONGITUDE_LATITUDE, nullptr, 0));
    PjPtr lonLat(datum && axes ? proj_create_geographic_crs_from_datum(ctx, "longitude latitude",
                                                                       datum.get(), axes.get())
                               : nullptr);
    PjPtr declared(lonLat
                       ? proj_create_crs_to_crs_from_pj(ctx, source, lonLat.get(), nullptr, nullptr)
                       : nullptr);
    return declared ? proj_normalize_for_visualization(ctx, declared.get()) : nullptr;
}

} // namespace

std::unique_ptr<AreaOfUse> AreaOfUse::Of(PJ_CONTEXT* ctx, PJ* source, PJ* target) {
    std::unique_ptr<AreaOfUse> area(new AreaOfUse());
    const char* name = nullptr;
    bool stated = proj_get_area_of_use(ctx, target, &area->west_, &area->south_, &area->east_,
                                       &area->north_, &name) != 0;
    if (!stated) {
        PjPtr horizontal = Horizontal(ctx, target);
        stated =
            horizontal && proj_get_area_of_use(ctx, horizontal.get(), &area->west_, &area->south_,
                                               &area->east_, &area->north_, &name) != 0;
    }
    // PROJ gives -1000 for a bound it does not know.
    const bool known = stated && area->west_ >= -180 && area->south_ >= -90 && area->east_ <= 180 &&
                       area->north_ <= 90;
    const bool wholeEarth =
        area->west_ <= -180 && area->east_ >= 180 && area->south_ <= -90 && area->north_ >= 90;
    if (!known || wholeEarth) {
        return nullptr;
    }
    PjPtr horizontalSource = Horizontal(ctx, source);
    if (!horizontalSource) {
        return nullptr;
    }
    if (!IsLongitudeLatitudeInDegrees(ctx, horizontalSource.get())) {
        area->toLongitudeLatitude_ = ToLongitudeLatitude(ctx, horizontalSource.get());
        if (area->toLongitudeLatitude_ == nullptr) {
            return nullptr;
        }
    }
    return area;
}

AreaOfUse::~AreaOfUse() {
    proj_destroy(toLongitudeLatitude_);
}

bool AreaOfUse::Holds(double longitude, double latitude) const {
    if (!(latitude >= south_ && latitude <= north_) || !std::isfinite(longitude)) {
        return false;
    }
    // Most longitudes lie within one turn already, where the remainder is the longitude itself
    // (half a turn included, as it rounds to even): the library call is kept for the others.
    const double lon =
        longitude >= -180 && longitude <= 180 ? longitude : std::remainder(longitude, 360.0);
    // An area across the antimeridian runs from its west bound east to its east bound.
    return west_ <= east_ ? lon >= west_ && lon <= east_ : lon >= west_ || lon <= east_;
}

size_t AreaOfUse::CountOutside(const PointZM* vertices, size_t count) {
    const PointZM* lonLat = vertices;
    if (toLongitudeLatitude_ != nullptr) {
        scratch_.assign(vertices, vertices + count);
        constexpr size_t stride = sizeof(PointZM);
        proj_trans_generic(toLongitudeLatitude_, PJ_FWD, &scratch_.data()->X, stride, count,
                           &scratch_.data()->Y, stride, count, nullptr, 0, 0, nullptr, 0, 0);
        proj_errno_reset(toLongitudeLatitude_);
        lonLat = scratch_.data();
    }
    // Most vertices lie plainly inside: four comparisons, without branches, settle those; the
    // others take the whole test (a longitude past a turn, an area across the antimeridian).
    const bool plain = west_ <= east_;
    size_t outside = 0;
    for (size_t i = 0; i < count; ++i) {
        const double lon = lonLat[i].X;
        const double lat = lonLat[i].Y;
        const bool inside =
            plain & (lat >= south_) & (lat <= north_) & (lon >= west_) & (lon <= east_);
        if (!inside) {
            outside += Holds(lon, lat) ? 0 : 1;
        }
    }
    if (scratch_.capacity() > (size_t{1} << 20)) {
        std::vector<PointZM>().swap(scratch_);
    }
    return outside;
}

} // namespace tarnwick::geometry
