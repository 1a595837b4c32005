/*
 * Reads features forward in one of two ways, told apart by whether ids_ is set. All() gives the
 * filter to QGIS in the request and streams from iterator_; Ids() fetches batches by id and
 * applies the filter itself. NextFeature() joins both paths: each feature comes through
 * ReadWatched(), which turns GDAL's word of a damaged shape into an error, then through Passes(),
 * and leaves as a QgisFeature sharing info_.
 */
#include "platform/qgis/QgisFeatureCursor.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/gdal/GdalErrorCollector.h"
#include "platform/qgis/QgisFeature.h"
#include "platform/qgis/QgisSource.h"

#include <algorithm>
#include <qgsexpressioncontextutils.h>
#include <qgsvectorlayer.h>
#include <qgsvectorlayerfeatureiterator.h>

namespace tarnwick::qgis {

namespace {

// Features read ahead by a cursor over ids: few enough to keep memory flat, many enough that
// one request serves many features.
constexpr size_t kBatch = 512;

std::shared_ptr<QgisFeatureCursor> Make(std::shared_ptr<const QgisLayerInfo> info,
                                        const QgsVectorLayer& layer) {
    // The expression scopes are gathered here, while the layer is at hand, because the cursor
    // keeps no pointer to it.
    return std::make_shared<QgisFeatureCursor>(
        std::move(info), std::make_shared<QgsVectorLayerFeatureSource>(&layer),
        QgsExpressionContext(QgsExpressionContextUtils::globalProjectLayerScopes(&layer)));
}

} // namespace

// Catches syntax errors before any feature is read; an expression that parses can still fail on a
// feature, which Passes() reports for cursors over ids.
void CheckFilterExpression(const std::string& where, const QgisLayerInfo& info) {
    QgsExpression expression(QString::fromStdString(where));
    if (expression.hasParserError()) {
        Raise(errors::kMapDataError, kQgisSource,
              "The filter '" + where + "' of " + info.Describe() +
                  " is not understood: " + expression.parserErrorString().toStdString());
    }
}

QgisFeatureCursor::QgisFeatureCursor(std::shared_ptr<const QgisLayerInfo> info,
                                     std::shared_ptr<QgsVectorLayerFeatureSource> source,
                                     QgsExpressionContext context)
    : info_(std::move(info)), source_(std::move(source)), context_(std::move(context)) {}

QgisFeatureCursor::~QgisFeatureCursor() {
    iterator_.close();
}

std::shared_ptr<QgisFeatureCursor> QgisFeatureCursor::All(std::shared_ptr<const QgisLayerInfo> info,
                                                          const QgsVectorLayer& layer,
                                                          const std::string& where) {
    auto cursor = Make(std::move(info), layer);
    QgsFeatureRequest request;
    if (!where.empty()) {
        CheckFilterExpression(where, *cursor->info_);
        request.setFilterExpression(QString::fromStdString(where));
        request.setExpressionContext(cursor->context_);
    }
    cursor->iterator_ = cursor->source_->getFeatures(request);
    return cursor;
}

std::shared_ptr<QgisFeatureCursor> QgisFeatureCursor::Ids(std::shared_ptr<const QgisLayerInfo> info,
                                                          const QgsVectorLayer& layer,
                                                          std::vector<QgsFeatureId> ids,
                                                          const std::string& where) {
    auto cursor = Make(std::move(info), layer);
    if (!where.empty()) {
        CheckFilterExpression(where, *cursor->info_);
        // The requests of this cursor select by id, so the expression is kept here, prepared once
        // and evaluated for each feature in Passes().
        cursor->filter_.emplace(QString::fromStdString(where));
        cursor->filter_->prepare(&cursor->context_);
    }
    std::sort(ids.begin(), ids.end());
    cursor->ids_ = std::move(ids);
    return cursor;
}

bool QgisFeatureCursor::ReadWatched(QgsFeatureIterator& iterator, QgsFeature& feature) {
    // QGIS's OGR provider reads through GDAL on this thread: GDAL's word that a stored shape
    // could not read (the provider gives the feature no shape) is taken here.
    gdal::GdalErrorCollector said(gdal::GdalErrorCollector::Debug::Caught);
    const bool read = iterator.nextFeature(feature);
    // Asked even when no feature came back, as GDAL may report a damaged shape on the way to the
    // end. A single feature is named where one was read and the layer reads one by one; otherwise
    // the message gives the range read so far.
    if (said.ReadADamagedShape()) {
        Raise(errors::kMapDataError, kQgisSource,
              read && info_->readOneByOne
                  ? "Cannot read the shape of feature " + std::to_string(feature.id()) + " of " +
                        info_->Describe() + ": " + said.Message()
                  : "Cannot read every shape of " + info_->Describe() +
                        ": GDAL said, while it read the features up to feature " +
                        (read ? std::to_string(feature.id()) : std::string("the last")) + ": " +
                        said.Message());
    }
    return read;
}

bool QgisFeatureCursor::NextFromIds(QgsFeature& feature) {
    const std::vector<QgsFeatureId>& ids = *ids_;
    while (nextId_ < ids.size()) {
        // Time for the next batch: with 1000 ids the first covers positions 0 to 511, and at
        // nextId_ 512 the second is cut by min to end at 1000.
        if (nextId_ >= batchEnd_) {
            batch_.clear();
            batchEnd_ = std::min(ids.size(), nextId_ + kBatch);
            QgsFeatureIds wanted;
            for (size_t i = nextId_; i < batchEnd_; ++i) {
                wanted.insert(ids[i]);
            }
            QgsFeatureIterator it = source_->getFeatures(QgsFeatureRequest().setFilterFids(wanted));
            for (QgsFeature read; ReadWatched(it, read);) {
                // Keyed by id, so the order in which the source returns the batch does not matter:
                // the loop hands features out in the order of ids_.
                batch_.emplace(read.id(), read);
            }
        }
        // nextId_ moves on whether or not the id was found, so a missing feature is skipped and
        // the loop still ends.
        auto found = batch_.find(ids[nextId_++]);
        if (found != batch_.end()) {
            feature = std::move(found->second);
            batch_.erase(found);
            return true;
        }
    }
    return false;
}

bool QgisFeatureCursor::Passes(const QgsFeature& feature) {
    // A cursor from All() has no filter_, since its request has already filtered.
    if (!filter_) {
        return true;
    }
    context_.setFeature(feature);
    const QVariant result = filter_->evaluate(&context_);
    // An evaluation error raises, so that a feature is not silently dropped as if it had failed
    // the filter.
    if (filter_->hasEvalError()) {
        Raise(errors::kMapDataError, kQgisSource,
              "Cannot apply the filter '" + filter_->expression().toStdString() + "' to feature " +
                  std::to_string(feature.id()) + " of " + info_->Describe() + ": " +
                  filter_->evalErrorString().toStdString());
    }
    // A null result converts to false, so the feature is left out.
    return result.toBool();
}

std::shared_ptr<IFeature> QgisFeatureCursor::NextFeature() {
    QgsFeature feature;
    for (;;) {
        // The test is whether ids_ is set, not whether it holds anything: an empty list of ids
        // gives no features rather than the whole layer.
        const bool read = ids_ ? NextFromIds(feature) : ReadWatched(iterator_, feature);
        if (!read) {
            iterator_.close();
            return nullptr;
        }
        if (Passes(feature)) {
            return std::make_shared<QgisFeature>(info_, std::move(feature));
        }
    }
}

} // namespace tarnwick::qgis
