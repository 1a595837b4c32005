/*
 * Converts the attributes and geometry of one QGIS feature into the platform's own values and
 * shapes. Value finds the column in info_->fields, reads its attribute and converts it by the
 * column's kind; Shape passes the geometry on with the shape type and reference from info_. The
 * feature and info_ must belong to the same layer, because the columns' attributes are looked up
 * in the feature as they stand.
 */
#include "platform/qgis/QgisFeature.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/qgis/QgisShape.h"
#include "platform/qgis/QgisSource.h"

#include <QDate>
#include <QDateTime>

namespace tarnwick::qgis {

namespace {

// Takes the clock reading as it is and drops the milliseconds: 14:30:05.900 gives 14, 30 and 5.
Date DateOf(const QDate& date, const QTime& time) {
    return Date{date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

} // namespace

std::string QgisFeature::Describe() const {
    return "feature " + std::to_string(feature_.id()) + " of " + info_->Describe();
}

FieldValue QgisFeature::Value(int32_t index) {
    const auto& columns = info_->fields->Columns();
    if (index < 0 || static_cast<size_t>(index) >= columns.size()) {
        Raise(errors::kSubscriptOutOfRange, kQgisSource,
              std::string(errors::kSubscriptOutOfRangeText) + ": field " + std::to_string(index) +
                  " of " + info_->Describe() + ", which has " + std::to_string(columns.size()) +
                  " fields");
    }
    const QgisFields::Column& column = columns[static_cast<size_t>(index)];
    // The object ID is the feature's own id, so it is returned before any attribute is read and is
    // never Null.
    if (column.kind == ValueKind::ObjectId) {
        return static_cast<int64_t>(feature_.id());
    }
    const QVariant value = feature_.attribute(column.attribute);
    // Tested ahead of the conversions, which would turn a null into 0 or an empty text.
    if (!value.isValid() || value.isNull()) {
        return Null{};
    }
    switch (column.kind) {
    case ValueKind::Int16:
        return static_cast<int16_t>(value.toInt());
    case ValueKind::Int32:
        return static_cast<int32_t>(value.toInt());
    case ValueKind::Int64:
        return static_cast<int64_t>(value.toLongLong());
    case ValueKind::Float:
        return value.toFloat();
    case ValueKind::Double:
        return value.toDouble();
    case ValueKind::Text:
        return value.toString().toStdString();
    case ValueKind::Date:
        // A Date column can hold a date-time or a plain date; the plain date gets midnight as its
        // time.
        if (value.type() == QVariant::DateTime) {
            const QDateTime stamp = value.toDateTime();
            return DateOf(stamp.date(), stamp.time());
        }
        return DateOf(value.toDate(), QTime(0, 0));
    case ValueKind::Binary:
        return value.toByteArray().toHex().toStdString();
    case ValueKind::Other:
    // ObjectId has returned above, so only Other goes on to the text conversions below.
    case ValueKind::ObjectId:
        break;
    }
    if (value.type() == QVariant::Time) {
        return value.toTime().toString(Qt::ISODate).toStdString(); // no milliseconds
    }
    return value.toString().toStdString();
}

std::shared_ptr<IGeometry> QgisFeature::Shape() {
    // The description is passed as a function, so its text is built only if ShapeFromQgis calls
    // it.
    return ShapeFromQgis(feature_.geometry(), info_->shapeType, info_->spatialReference,
                         [this] { return Describe(); });
}

} // namespace tarnwick::qgis
