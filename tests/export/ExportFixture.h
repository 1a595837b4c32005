/*
 * Joins a fake platform, a map in memory and an export dialog into one starting state. UseLayer
 * comes first, because the other steps act on the dialog it opens and the layer it makes. After an
 * export, Output and Report read the fakes back and give a marker text when there is nothing to
 * read.
 */
#pragma once
// A dialog open over an in-memory map with one chosen layer, its Save As dialog answered with a
// file of the fake file system: what the writer tests start from.

#include "command/Mod_PublicFunctions.h"
#include "dialog/FrmExportDialog.h"
#include "platform/ErrorNumbers.h"
#include "tests/support/Fakes.h"
#include "tests/support/FixedShape.h"
#include "tests/support/MapFixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarnwick::testing {

class ExportFixture : public ::testing::Test {
protected:
    static constexpr const char* kTarget = "/out/export.file";

    // A layer of the kind with the fields OBJECTID and the given ones (all text).
    std::shared_ptr<memory::MemoryFeatureLayer> UseLayer(LayerKind kind, int32_t shapeType,
                                                         std::vector<memory::FieldDef> fields) {
        // OBJECTID goes in front, so the first value given to AddFeature is the identifier and the
        // test's own fields follow.
        fields.insert(fields.begin(), memory::FieldDef{"OBJECTID", field_type::kOID});
        layer = memory::MakeFeatureLayer("Layer", shapeType, std::move(fields));
        fixture = memory::MakeMapApplication({layer});
        // The globals are set before the dialog is shown, so that it opens over this map.
        gApplication() = fixture.application;
        gFocusMap() = fixture.map;
        ShowOwnedModeless(dialog);
        dialog.ClickLayerType(static_cast<int>(kind));
        dialog.ChooseLayerItem(0);
        platform.saveDialog->answer = kTarget;
        return layer;
    }

    void Tick(CheckBox& box) { dialog.SetCheck(box, true); }
    // Compares with the text shown in the list, which may be an alias. A text that is not listed
    // selects nothing and raises no error.
    void SelectField(const std::string& text) {
        for (int32_t i = 0; i < dialog.LstFields.ListCount(); ++i) {
            if (dialog.LstFields.List(i) == text) {
                dialog.SetFieldChecked(i, true);
            }
        }
    }
    void UseCommaDecimal() {
        platform.services.regionalSettings.decimalSeparator = ",";
        platform.Install();
    }

    std::string Output() const {
        auto found = platform.files->files.find(kTarget);
        return found == platform.files->files.end() ? std::string("<no file>") : found->second;
    }
    std::string Report() const {
        return platform.recorder->reports.empty() ? std::string("<no report>")
                                                  : platform.recorder->reports.back();
    }
    // The entry has to bring its own trailing blanks, as in "ExportTXT  ".
    static std::string ReportOf(const std::string& entry, int32_t number,
                                const std::string& description) {
        return "Record Call Stack Sequence - Bottom line is error line.\r\n\r\n\t" + entry +
               "\r\n\r\nError Number \r\n\t" + std::to_string(number) + "\r\nDescription\r\n\t" +
               description + "\r\n\r\n";
    }

    // Members are destroyed in reverse order, so the dialog goes before the layer, the map and the
    // platform it works with.
    FakePlatform platform;
    memory::MemoryMapFixture fixture;
    std::shared_ptr<memory::MemoryFeatureLayer> layer;
    FrmExportDialog dialog;
};

} // namespace tarnwick::testing
