#pragma once
// The controls of a form as data: kind, caption, place in twips, value and enabled state. A view
// draws them; the form's event handlers read and change them.

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

// Left, top, width and height in twips (1440 to the inch), relative to the frame, or for a
// frame to the form's client area.
struct TwipsRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const TwipsRect&) const = default;
};

enum class ControlKind {
    Frame,
    Label,
    OptionButton,
    CheckBox,
    ComboBox,
    CheckListBox,
    CommandButton
};

struct Control {
    std::string name;
    ControlKind kind = ControlKind::Label;
    std::string caption;
    TwipsRect rect;
    std::string frame; // the frame that holds it; empty for a frame
    bool enabled = true;
};

struct OptionButton : Control {
    bool value = false;
};

struct CheckBox : Control {
    int16_t value = 0; // 1 checked, 0 not
};

// A drop-down combo box with an edit field.
struct ComboBox : Control {
    std::vector<std::string> items;
    std::string text;
    int32_t listIndex = -1;

    void Clear() {
        items.clear();
        text.clear();
        listIndex = -1;
    }
    void AddItem(std::string item) { items.push_back(std::move(item)); }
    int32_t ListCount() const { return static_cast<int32_t>(items.size()); }
};

// A list box with a check box on each item.
struct CheckListBox : Control {
    std::vector<std::string> items;
    std::vector<bool> selected;

    void Clear() {
        items.clear();
        selected.clear();
    }
    void AddItem(std::string item) {
        items.push_back(std::move(item));
        selected.push_back(false);
    }
    int32_t ListCount() const { return static_cast<int32_t>(items.size()); }
    const std::string& List(int32_t index) const { return items.at(static_cast<size_t>(index)); }
    bool Selected(int32_t index) const { return selected.at(static_cast<size_t>(index)); }
};

struct CommandButton : Control {
    bool isDefault = false; // Enter
    bool isCancel = false;  // Esc
};

} // namespace tarnwick
