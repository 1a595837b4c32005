#pragma once
// Features, cursors over them, query filters and selection sets.

#include "platform/FieldValue.h"
#include "platform/Unknown.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarnwick {

class IFields;
class IGeometry;

class IFeature : public virtual IUnknown {
public:
    virtual std::shared_ptr<IFields> Fields() = 0;
    // The value at a field index; an index that names no field raises an error.
    virtual FieldValue Value(int32_t index) = 0;
    // Puts Value(index) into `out`. A map model may reuse what `out` holds, a text's buffer
    // above all, so that reading a record's values again costs no allocation.
    virtual void ValueInto(int32_t index, FieldValue& out) { out = Value(index); }
    // The feature's geometry, a new object the caller may change (projecting it changes no data).
    virtual std::shared_ptr<IGeometry> Shape() = 0;
    // Puts the feature's geometry, as Shape gives it, into the slot. A map model may fill the
    // object the slot holds again, when no one else holds it, rather than make a new one: it
    // then says true, and views the caller took of that object still stand.
    virtual bool ShapeInto(std::shared_ptr<IGeometry>& slot) {
        slot = Shape();
        return false;
    }
};

class IFeatureCursor : public virtual IUnknown {
public:
    // The next feature, or none at the end.
    virtual std::shared_ptr<IFeature> NextFeature() = 0;
    // The same, where a map model may fill the caller's previous feature again, when no one
    // else holds it, rather than make a new one.
    virtual std::shared_ptr<IFeature> NextFeatureReusing(std::shared_ptr<IFeature> /*previous*/) {
        return NextFeature();
    }
};

// A generic row cursor, as a selection set hands back; feature cursors answer to IFeatureCursor.
class ICursor : public virtual IUnknown {};

class IQueryFilter : public virtual IUnknown {
public:
    virtual std::string WhereClause() const = 0;
    virtual void SetWhereClause(const std::string& clause) = 0;
};

// The platform's query filter object, created by whoever needs one.
class QueryFilter final : public IQueryFilter {
public:
    std::string WhereClause() const override { return whereClause_; }
    void SetWhereClause(const std::string& clause) override { whereClause_ = clause; }

private:
    std::string whereClause_;
};

class ISelectionSet : public virtual IUnknown {
public:
    virtual int32_t Count() = 0;
    virtual std::shared_ptr<ICursor> Search(const IQueryFilter* filter, bool recycling) = 0;
};

} // namespace tarnwick
