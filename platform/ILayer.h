#pragma once
// Layers of a map. A group layer answers to IGroupLayer and ICompositeLayer; a feature layer to
// IFeatureLayer and IFeatureSelection; layers of other kinds (raster) to ILayer alone.

#include "platform/Unknown.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarnwick {

class IFeatureClass;
class ISelectionSet;

class ILayer : public virtual IUnknown {
public:
    // The name shown in the host's table of contents.
    virtual std::string Name() = 0;
};

class ICompositeLayer : public virtual IUnknown {
public:
    virtual int32_t Count() = 0;
    virtual std::shared_ptr<ILayer> Layer(int32_t index) = 0;
};

class IGroupLayer : public virtual ILayer, public virtual ICompositeLayer {};

class IFeatureLayer : public virtual ILayer {
public:
    // None when the layer has lost its data source.
    virtual std::shared_ptr<IFeatureClass> FeatureClass() = 0;
    virtual bool Selectable() = 0;
    virtual void SetSelectable(bool selectable) = 0;
};

class IFeatureSelection : public virtual IUnknown {
public:
    virtual std::shared_ptr<ISelectionSet> SelectionSet() = 0;
};

// A feature layer whose selection can be made by an attribute filter in the map model's own
// language.
class IAttributeSelection : public virtual IUnknown {
public:
    // Selects the features that pass the filter, counted only where that reads nothing more (the
    // count is -1 otherwise); "" clears the selection. A filter the model refuses raises an error
    // that names the layer, and leaves the selection as it was.
    virtual void SelectWhere(const std::string& where) = 0;
};

} // namespace tarnwick
