#pragma once
// Finds the stored shapes GDAL could not read. Some drivers give such a shape's feature no shape,
// or part of one, and say so only in a debug message: the shapefile reader as it reads the
// record, the GeoJSON readers as they parse the file when it is opened (and the GeoJSON one again
// while reading, ahead of the feature it hands out). Watching every read for debug messages
// would cost a quarter of a point's reading time, so each layer is watched only as its driver
// needs: a shapefile's feature without a shape is read once more with its debug messages taken;
// a dataset whose opening spoke of a damaged shape has every read watched, or for GeoJSON is
// read once more, each feature's geometry parsed alone, to find the feature itself.

#include "platform/gdal/GdalErrorCollector.h"
#include "platform/gdal/GdalLayerInfo.h"

#include <optional>
#include <string>

class GDALDataset;
class OGRFeature;
class OGRLayer;

namespace tarnwick::gdal {

// Keeps on the dataset what its opening, taken by the collector, said of damaged shapes.
void NoteShapeDamageAtOpen(GDALDataset& dataset, const GdalErrorCollector& opening);

// One cursor's watch over the shapes it reads.
class ShapeDamageWatch {
public:
    // Chooses the watch for the dataset the cursor reads, at its first read; later calls keep it.
    void Start(GDALDataset& dataset);
    // Whether every read must take the debug messages of the drivers that speak of damage.
    bool CatchesEveryRead() const { return mode_ == Mode::EveryRead; }

    // What makes the feature just read (none at the end) unfit to export: GDAL's words on a
    // damaged shape, said while reading (`read`) or on a second look, in a message naming the
    // feature. Nothing when its shape is whole.
    std::optional<std::string> Damage(const GdalLayerInfo& info, OGRLayer& layer,
                                      const OGRFeature* feature, const GdalErrorCollector& read);
    // At the end of a read of every feature: damage the opening spoke of that no read could be
    // tied to, in a message naming the layer.
    std::optional<std::string> DamageNotFound(const GdalLayerInfo& info) const;

private:
    enum class Mode {
        Unstarted,
        None,
        NullShapes, // a shapefile: a feature without a shape is read again
        EveryRead,  // the opening spoke of damage; the reads say where
        Search,     // the same, for a reader that reads ahead: found by reading again
    };
    Mode mode_ = Mode::Unstarted;
    bool damageNoted_ = false;
    std::string notedAtOpen_;
};

} // namespace tarnwick::gdal
