/*
 * Lets several exports, each of which adds and saves a workbook of its own, fill one shared
 * workbook. NextLayer records a sheet name and a last flag in a State that the application,
 * workbooks and workbook wrappers share. An export then goes from Application through Workbooks to
 * Add, which finds or makes its sheet, and ends in SaveAs. NextLayer has to come before each
 * export, because Add and SaveAs read the State at the moment they are called.
 */
#include "hosts/cli/LayerWorkbook.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace tarnwick::cli {

// Held by shared pointer, so wrappers still in an export's hands keep it alive after the
// LayerWorkbook is gone. The application and the workbook start null, are filled on first use and
// then stay for the later layers.
struct LayerWorkbook::State {
    CreateApplication create;
    std::shared_ptr<excel::IApplication> application;
    std::shared_ptr<excel::IWorkbook> workbook;
    std::string sheetName;
    bool last = false;
};

namespace {

using State = LayerWorkbook::State;

// A layer's view of the workbook: its own sheet is the first, and saving waits for the last.
class LayerBook final : public excel::IWorkbook {
public:
    LayerBook(std::shared_ptr<State> state, std::shared_ptr<excel::IWorksheet> sheet)
        : state_(std::move(state)), sheet_(std::move(sheet)) {}
    std::shared_ptr<excel::IWorksheet> Worksheets(int16_t index) override {
        // Agrees with WorksheetCount, which answers 1 however many sheets the shared workbook has,
        // so a layer cannot reach another layer's sheet by its index.
        if (index != 1) {
            Raise(errors::kSubscriptOutOfRange, "Workbook.Worksheets",
                  std::string(errors::kSubscriptOutOfRangeText) + ": there is no worksheet " +
                      std::to_string(index) + ".");
        }
        return sheet_;
    }
    int16_t WorksheetCount() override { return 1; }
    // The extra sheet goes into the shared workbook under the name it comes with, and Worksheets
    // here does not offer it.
    std::shared_ptr<excel::IWorksheet> AddWorksheet() override {
        return state_->workbook->AddWorksheet();
    }
    void SaveAs(const std::string& fileName, int32_t accessMode, int32_t conflictResolution,
                int32_t locale) override {
        // The flag is read at the time of the save, not when the book was added. With three layers
        // the first two saves return without writing or raising anything, and the third writes the
        // workbook with all their sheets.
        if (state_->last) {
            state_->workbook->SaveAs(fileName, accessMode, conflictResolution, locale);
        }
    }
    int32_t RowsHeld(const std::string& fileName) override {
        return state_->workbook->RowsHeld(fileName);
    }
    void CheckRowsFit(const std::string& fileName, int64_t rows, bool atLeast) override {
        state_->workbook->CheckRowsFit(fileName, rows, atLeast);
    }
    void CheckColumnsFit(const std::string& fileName, int64_t columns) override {
        state_->workbook->CheckColumnsFit(fileName, columns);
    }

private:
    std::shared_ptr<State> state_;
    std::shared_ptr<excel::IWorksheet> sheet_;
};

class LayerBooks final : public excel::IWorkbooks {
public:
    explicit LayerBooks(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<excel::IWorkbook> Add(int32_t locale) override {
        State& state = *state_;
        std::shared_ptr<excel::IWorksheet> sheet;
        // The first layer takes the sheet the new workbook already has, so that none is left over
        // beside the layers' own; later layers add one each. The locale counts only for the first,
        // which creates the workbook.
        if (!state.workbook) {
            state.workbook = state.application->Workbooks()->Add(locale);
            sheet = state.workbook->Worksheets(1);
        } else {
            sheet = state.workbook->AddWorksheet();
        }
        sheet->SetName(state.sheetName);
        return std::make_shared<LayerBook>(state_, std::move(sheet));
    }

private:
    std::shared_ptr<State> state_;
};

class LayerApplication final : public excel::IApplication {
public:
    explicit LayerApplication(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<excel::IWorkbooks> Workbooks() override {
        return std::make_shared<LayerBooks>(state_);
    }
    void SetVisible(bool visible, int32_t locale) override {
        state_->application->SetVisible(visible, locale);
    }
    bool Visible() override { return state_->application->Visible(); }

private:
    std::shared_ptr<State> state_;
};

} // namespace

LayerWorkbook::LayerWorkbook(CreateApplication create) : state_(std::make_shared<State>()) {
    state_->create = std::move(create);
}

// Touches no sheet itself: the name takes effect at the next Add.
void LayerWorkbook::NextLayer(const std::string& sheetName, bool last) {
    state_->sheetName = sheetName;
    state_->last = last;
}

std::shared_ptr<excel::IApplication> LayerWorkbook::Application() {
    // Started on the first request, and then reused. A failed start returns null, not a wrapper
    // around nothing, and stores nothing, so a later call tries again.
    if (!state_->application) {
        state_->application = state_->create();
        if (!state_->application) {
            return nullptr;
        }
    }
    return std::make_shared<LayerApplication>(state_);
}

} // namespace tarnwick::cli
