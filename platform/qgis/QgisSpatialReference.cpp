/*
 * Turns a QGIS reference into the map's own object by way of its WKT2 text, which also serves as
 * the key of the cache, so equal definitions give the same pointer.
 */
#include "platform/qgis/QgisSpatialReference.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/geometry/SpatialReference.h"
#include "platform/qgis/QgisSource.h"

#include <map>
#include <qgscoordinatereferencesystem.h>

namespace tarnwick::qgis {

std::shared_ptr<ISpatialReference> ReferenceOf(const QgsCoordinateReferenceSystem& crs,
                                               const std::string& owner) {
    if (!crs.isValid()) {
        return nullptr;
    }
    const std::string wkt = crs.toWkt(QgsCoordinateReferenceSystem::WKT2_2019).toStdString();
    if (wkt.empty()) {
        return nullptr;
    }
    // Each thread has its own cache, so no lock is needed, and its entries keep their objects
    // alive until the thread ends. A definition that raises is not stored and is tried again on
    // the next call.
    thread_local std::map<std::string, std::shared_ptr<ISpatialReference>> known;
    auto found = known.find(wkt);
    if (found != known.end()) {
        return found->second;
    }
    std::shared_ptr<ISpatialReference> made;
    try {
        made = geometry::SpatialReference::FromDefinition(wkt);
    } catch (const Error& e) {
        Raise(errors::kProjectionError, kQgisSource,
              "The spatial reference of " + owner + " (" +
                  crs.userFriendlyIdentifier().toStdString() +
                  ") is not understood: " + e.Description());
    }
    known.emplace(wkt, made);
    return made;
}

} // namespace tarnwick::qgis
