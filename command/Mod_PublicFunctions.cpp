/*
 * Holds the application, document and focus map of the current run and gives the helpers that work
 * on them. The accessors return references into one MapContext kept by the run context, so
 * assigning through them changes what later calls in that run see. gApplication has to be set
 * before CaptureMapContext, and the focus map captured before FindLayerByName can search it.
 */
#include "command/Mod_PublicFunctions.h"

#include "command/Identity.h"
#include "dialog/Form.h"
#include "errors/CaughtError.h"
#include "platform/ErrorNumbers.h"
#include "platform/Int16.h"
#include "platform/Platform.h"
#include "platform/RunContext.h"
#include "platform/UpperCase.h"

namespace tarnwick {

namespace {

template <class T> T& Required(const std::shared_ptr<T>& object) {
    if (!object) {
        Raise(errors::kObjectNotSet, identity::kLibraryTitle, errors::kObjectNotSetText);
    }
    return *object;
}

} // namespace

namespace {

// The module's state, one a run.
struct MapContext {
    std::shared_ptr<IApplication> application;
    std::shared_ptr<IMxDocument> document;
    std::shared_ptr<IMap> focusMap;
};

MapContext& Module() {
    return CurrentRunContext().Kept<MapContext>();
}

} // namespace

std::shared_ptr<IApplication>& gApplication() {
    return Module().application;
}
std::shared_ptr<IMxDocument>& gDocument() {
    return Module().document;
}
std::shared_ptr<IMap>& gFocusMap() {
    return Module().focusMap;
}

void CaptureMapContext() {
    auto document = QueryInterface<IMxDocument>(Required(gApplication()).Document());
    if (!document) {
        Raise(errors::kTypeMismatch, identity::kLibraryTitle, errors::kTypeMismatchText);
    }
    // Stored only after the type check, so a document of another type leaves the earlier document
    // and map in place.
    gDocument() = document;
    gFocusMap() = gDocument()->FocusMap();
}

std::shared_ptr<IFeatureLayer> FindLayerByName(const std::string& name) {
    try {
        IMap& map = Required(gFocusMap());
        // A map without layers gives last = -1, and the loop does not run.
        const int16_t last = ToInt16(static_cast<int64_t>(map.LayerCount()) - 1);
        for (int32_t i = 0; i <= last; ++i) {
            auto layer = map.Layer(i);
            // Groups are searched one level deep: a member that is not a feature layer is skipped,
            // and its own members are not visited.
            if (auto group = QueryInterface<IGroupLayer>(layer)) {
                auto composite = QueryInterface<ICompositeLayer>(layer);
                const int16_t lastMember = ToInt16(static_cast<int64_t>(composite->Count()) - 1);
                for (int32_t j = 0; j <= lastMember; ++j) {
                    auto member = QueryInterface<IFeatureLayer>(composite->Layer(j));
                    if (!member) {
                        continue;
                    }
                    if (member->Name() == name) {
                        return member;
                    }
                    member->SetSelectable(false);
                }
            } else if (auto featureLayer = QueryInterface<IFeatureLayer>(layer)) {
                if (UnicodeUpperCase(featureLayer->Name()) == UnicodeUpperCase(name)) {
                    return featureLayer;
                }
            }
        }
        return nullptr;
    } catch (...) {
        // After the box the caller gets the same null as for a name not found.
        ShowErrorBox(CaughtError().Description(), identity::kLibraryTitle);
        return nullptr;
    }
}

bool FileExists(const std::string& path) {
    return !FileSystem().Dir(path).empty();
}

void ShowOwnedModeless(Form& form) {
    const WindowHandle window = form.hWnd();
    const WindowHandle owner = Required(gApplication()).hWnd();
    // For a top-level window GWL_HWNDPARENT sets the owner, not a parent, which keeps the form
    // above the host's window.
    WindowSystem().SetWindowLongA(window, GWL_HWNDPARENT, owner);
    form.ShowModeless();
}

void ShowErrorBox(const std::string& description, const std::string& title) {
    MessageBox().MsgBox(description, msgbox::kOKOnly, title);
}

} // namespace tarnwick
