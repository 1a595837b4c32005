/*
 * Implements the command's side of the conversation with its host: OnCreate stores the
 * application, Enabled walks the focus map's layers for one with a usable shape type, and OnClick
 * captures the map context and then shows the dialog. Enabled and OnClick therefore depend on an
 * earlier successful OnCreate. Errors in these members and in Bitmap end in an error box instead
 * of reaching the host. The instances share a locked table of pictures by handle and an atomic
 * count of those alive.
 */
#include "command/ClsTarnwickProp2Xl.h"

#include "command/CommandBitmap.h"
#include "command/Identity.h"
#include "command/Mod_PublicFunctions.h"
#include "dialog/FrmExportDialog.h"
#include "errors/CaughtError.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/IMap.h"
#include "platform/Int16.h"
#include "platform/Platform.h"
#include "platform/RunContext.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tarnwick {

namespace {

// The last error Enabled showed, one a run: a persisting error is shown once while it persists.
struct ShownError {
    int32_t number;
    std::string description;
};
struct EnabledErrorShown {
    std::optional<ShownError> shown;
};

// Raised as the constructor's last step, so an instance whose construction throws, and whose
// destructor thus never runs, isn't counted.
std::atomic<int> liveInstances{0};

// Pictures loaded by the instances, by handle.
struct PictureTable {
    std::mutex lock;
    // The spans don't own their bytes; they view the bitmap array built into the library, so
    // erasing an entry frees no picture data.
    std::map<int32_t, std::span<const uint8_t>> pictures;
    // Handles count up from 257, which leaves 0 free as Bitmap's answer on failure.
    int32_t nextHandle = 0x101;
};

PictureTable& Pictures() {
    static PictureTable table;
    return table;
}

bool IsUsableShapeType(int32_t type) {
    return type == geometry_type::kPoint || type == geometry_type::kMultipoint ||
           type == geometry_type::kPolyline || type == geometry_type::kPolygon;
}

// A layer without a feature class raises an error instead of counting as unusable, which ends
// Enabled's whole search.
bool HasUsableShapeType(IFeatureLayer& layer) {
    auto featureClass = layer.FeatureClass();
    if (!featureClass) {
        Raise(errors::kObjectNotSet, identity::kLibraryTitle, errors::kObjectNotSetText);
    }
    return IsUsableShapeType(featureClass->ShapeType());
}

// Turns a null pointer into the object-not-set error. The reference doesn't keep the object alive,
// so the caller must hold the shared_ptr for as long as it uses it.
template <class T> T& Required(const std::shared_ptr<T>& object) {
    if (!object) {
        Raise(errors::kObjectNotSet, identity::kLibraryTitle, errors::kObjectNotSetText);
    }
    return *object;
}

// Runs a member's body; an error shows the member's error box and leaves the result as it stood.
template <class Body> void Guarded(const char* title, Body body) {
    try {
        body();
    } catch (...) {
        ShowErrorBox(CaughtError().Description(), title);
    }
}

} // namespace

ClsTarnwickProp2Xl::ClsTarnwickProp2Xl() {
    auto bytes = LoadBitmapResource(kCommandBitmapResource);
    if (bytes.empty()) {
        Raise(errors::kFileNotFound, identity::kLibraryTitle,
              "The command picture (bitmap resource 101) could not be loaded.");
    }
    auto& table = Pictures();
    // One lock covers both taking the handle and storing the picture, so two instances created at
    // once can't get the same handle.
    std::lock_guard guard(table.lock);
    picture_ = table.nextHandle++;
    table.pictures[picture_] = bytes;
    ++liveInstances;
}

ClsTarnwickProp2Xl::~ClsTarnwickProp2Xl() {
    auto& table = Pictures();
    std::lock_guard guard(table.lock);
    table.pictures.erase(picture_);
    --liveInstances;
}

int ClsTarnwickProp2Xl::LiveInstances() {
    return liveInstances.load();
}

// The span is copied out under the lock and stays valid after it, even once the instance is gone,
// because the bytes are static.
std::span<const uint8_t> PictureBytes(int32_t handle) {
    auto& table = Pictures();
    std::lock_guard guard(table.lock);
    auto found = table.pictures.find(handle);
    return found == table.pictures.end() ? std::span<const uint8_t>{} : found->second;
}

// An error that persists over repeated calls shows one box. With the outcomes A, A, success, A the
// box appears at the first and the last call, since the success clears the record.
bool ClsTarnwickProp2Xl::Enabled() {
    bool answer = false;
    try {
        auto document = QueryInterface<IMxDocument>(Required(gApplication()).Document());
        if (!document) {
            Raise(errors::kTypeMismatch, identity::kLibraryTitle, errors::kTypeMismatchText);
        }
        // Held, not borrowed: a host may hand out a new map object at each asking.
        const auto focusMap = document->FocusMap();
        IMap& map = Required(focusMap);
        // The last index, not the count: an empty map gives -1 and the loop makes no pass. The
        // subtraction is done in 64 bits before narrowing.
        const int16_t last = ToInt16(static_cast<int64_t>(map.LayerCount()) - 1);
        for (int32_t i = 0; i <= last && !answer; ++i) {
            auto layer = map.Layer(i);
            // Groups are searched one level deep: members are only tested as feature layers, and a
            // group inside a group is not descended into.
            if (QueryInterface<IGroupLayer>(layer)) {
                auto composite = QueryInterface<ICompositeLayer>(layer);
                const int16_t lastMember = ToInt16(static_cast<int64_t>(composite->Count()) - 1);
                for (int32_t j = 0; j <= lastMember; ++j) {
                    auto member = QueryInterface<IFeatureLayer>(composite->Layer(j));
                    if (member && HasUsableShapeType(*member)) {
                        answer = true;
                        break;
                    }
                }
            } else if (auto featureLayer = QueryInterface<IFeatureLayer>(layer)) {
                // Assigning is enough here, as the loop condition stops at the first true answer.
                answer = HasUsableShapeType(*featureLayer);
            }
        }
        CurrentRunContext().Kept<EnabledErrorShown>().shown.reset();
    } catch (...) {
        auto& enabledErrorShown = CurrentRunContext().Kept<EnabledErrorShown>().shown;
        const Error error = CaughtError();
        // Number and description must both match; the same number with another text is shown as a
        // new error.
        const bool sameAsShown = enabledErrorShown && enabledErrorShown->number == error.Number() &&
                                 enabledErrorShown->description == error.Description();
        if (!sameAsShown) {
            enabledErrorShown = ShownError{error.Number(), error.Description()};
            ShowErrorBox(error.Description(), "ICommand_Enabled");
        }
        answer = false;
    }
    return answer;
}

bool ClsTarnwickProp2Xl::Checked() {
    return false;
}
std::string ClsTarnwickProp2Xl::Name() {
    return identity::kCommandName;
}
std::string ClsTarnwickProp2Xl::Caption() {
    return identity::kCommandCaption;
}
std::string ClsTarnwickProp2Xl::Tooltip() {
    return identity::kCommandCaption;
}
std::string ClsTarnwickProp2Xl::Message() {
    return identity::kCommandCaption;
}
std::string ClsTarnwickProp2Xl::HelpFile() {
    return {};
}
int32_t ClsTarnwickProp2Xl::HelpContextID() {
    return 0;
}

// Gives the handle for PictureBytes, or 0 after an error box when the table has no bytes for it.
int32_t ClsTarnwickProp2Xl::Bitmap() {
    int32_t handle = 0;
    Guarded("ICommand_Bitmap", [&] {
        if (PictureBytes(picture_).empty()) {
            Raise(errors::kObjectNotSet, identity::kLibraryTitle, errors::kObjectNotSetText);
        }
        handle = picture_;
    });
    return handle;
}

std::string ClsTarnwickProp2Xl::Category() {
    return identity::kCommandCategory;
}

// The application is replaced only once the hook has proved to be one; a wrong hook leaves the
// earlier value in place.
void ClsTarnwickProp2Xl::OnCreate(const std::shared_ptr<IUnknown>& hook) {
    Guarded("ICommand_OnCreate", [&] {
        auto application = QueryInterface<IApplication>(hook);
        if (!application) {
            Raise(errors::kTypeMismatch, identity::kLibraryTitle, errors::kTypeMismatchText);
        }
        gApplication() = application;
    });
}

void ClsTarnwickProp2Xl::OnClick() {
    Guarded("ICommand_OnClick", [&] {
        // The context is captured before the dialog is asked for, so a failure here shows the
        // error box and no dialog.
        CaptureMapContext();
        ShowOwnedModeless(ExportDialogInstance());
    });
}

} // namespace tarnwick
