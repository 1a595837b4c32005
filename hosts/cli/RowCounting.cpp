/*
 * Counts what an export writes by wrapping the file system and the spreadsheet application in
 * objects that forward calls to the wrapped one. The wrappers that come from one factory call
 * share a single RowCount, handed down from file system to output, or from application through
 * workbooks and workbook to worksheet. Each level has to wrap what it hands out on that path, or
 * the writes beneath it would go uncounted. A caller that wants the figures keeps its own pointer
 * to the RowCount and passes it, once the export is over, to RowsBelowHeader, which takes off the
 * lines that are not rows.
 */
#include "hosts/cli/RowCounting.h"

#include <algorithm>

namespace tarnwick::cli {

namespace {

class CountingOutput final : public ITextOutput {
public:
    CountingOutput(std::unique_ptr<ITextOutput> inner, std::shared_ptr<RowCount> count)
        : inner_(std::move(inner)), count_(std::move(count)) {}
    void WriteLine(std::string_view bytes) override {
        // The inner write goes first, so a write that throws leaves its line uncounted.
        inner_->WriteLine(bytes);
        ++count_->lines;
    }
    void WriteLines(std::string_view lines, size_t count) override {
        inner_->WriteLines(lines, count);
        // The count is added as the caller gives it and the text is not searched for line ends: a
        // block announced as 500 lines adds 500.
        count_->lines += static_cast<int64_t>(count);
    }
    void Close() override { inner_->Close(); }
    // Lines already counted stay in the total after a discard, so the figure describes the output
    // only when the run kept it.
    void Discard() override { inner_->Discard(); }
    bool IsOpen() override { return inner_->IsOpen(); }

private:
    std::unique_ptr<ITextOutput> inner_;
    std::shared_ptr<RowCount> count_;
};

class CountingFiles final : public IFileSystem {
public:
    CountingFiles(std::shared_ptr<IFileSystem> inner, std::shared_ptr<RowCount> count)
        : inner_(std::move(inner)), count_(std::move(count)) {}
    std::string Dir(const std::string& path) override { return inner_->Dir(path); }
    std::unique_ptr<ITextOutput> OpenForOutput(const std::string& path,
                                               bool replaceExisting) override {
        // Outputs opened here add to the same total, while RowsBelowHeader takes off the header of
        // one file. One RowCount therefore suits one text or XML file.
        return std::make_unique<CountingOutput>(inner_->OpenForOutput(path, replaceExisting),
                                                count_);
    }

private:
    std::shared_ptr<IFileSystem> inner_;
    std::shared_ptr<RowCount> count_;
};

class CountingSheet final : public excel::IWorksheet {
public:
    CountingSheet(std::shared_ptr<excel::IWorksheet> inner, std::shared_ptr<RowCount> count)
        : inner_(std::move(inner)), count_(std::move(count)) {}
    std::shared_ptr<excel::IApplication> Application() override { return inner_->Application(); }
    std::string Name() override { return inner_->Name(); }
    void SetName(const std::string& name) override { inner_->SetName(name); }
    std::shared_ptr<excel::IRange> Cells(int32_t row, int32_t column) override {
        auto cell = inner_->Cells(row, column);
        // Asking for a cell counts as touching its row, whether or not a value follows. The
        // maximum makes the order of access irrelevant: going back to row 1 after row 50 leaves
        // 50.
        count_->lastRow = std::max(count_->lastRow, row);
        return cell;
    }
    std::shared_ptr<excel::IRange> Rows(int32_t row) override { return inner_->Rows(row); }
    std::shared_ptr<excel::IRange> Columns(int32_t column) override {
        return inner_->Columns(column);
    }
    // Filling a block is not counted, as its place on the sheet is known only once PlaceRows is
    // called.
    std::unique_ptr<excel::IRowBlock> NewRowBlock() override { return inner_->NewRowBlock(); }
    void PlaceRows(int32_t firstRow, const excel::IRowBlock& block, int32_t rows) override {
        inner_->PlaceRows(firstRow, block, rows);
        // A block of 100 rows placed at row 2 ends at row 2 + 100 - 1 = 101. With no rows the same
        // sum would name the row above the block, so an empty placement is passed on but not
        // counted.
        if (rows > 0) {
            count_->lastRow = std::max(count_->lastRow, firstRow + rows - 1);
        }
    }

private:
    std::shared_ptr<excel::IWorksheet> inner_;
    std::shared_ptr<RowCount> count_;
};

class CountingBook final : public excel::IWorkbook {
public:
    CountingBook(std::shared_ptr<excel::IWorkbook> inner, std::shared_ptr<RowCount> count)
        : inner_(std::move(inner)), count_(std::move(count)) {}
    std::shared_ptr<excel::IWorksheet> Worksheets(int16_t index) override {
        // Each call makes a new wrapper, which is harmless because the state is in the shared
        // count. Over several sheets lastRow is the highest row of any of them, not a sum.
        return std::make_shared<CountingSheet>(inner_->Worksheets(index), count_);
    }
    int16_t WorksheetCount() override { return inner_->WorksheetCount(); }
    std::shared_ptr<excel::IWorksheet> AddWorksheet() override {
        return std::make_shared<CountingSheet>(inner_->AddWorksheet(), count_);
    }
    void SaveAs(const std::string& fileName, int32_t accessMode, int32_t conflictResolution,
                int32_t locale) override {
        inner_->SaveAs(fileName, accessMode, conflictResolution, locale);
    }
    int32_t RowsHeld(const std::string& fileName) override { return inner_->RowsHeld(fileName); }
    void CheckRowsFit(const std::string& fileName, int64_t rows, bool atLeast) override {
        inner_->CheckRowsFit(fileName, rows, atLeast);
    }
    void CheckColumnsFit(const std::string& fileName, int64_t columns) override {
        inner_->CheckColumnsFit(fileName, columns);
    }

private:
    std::shared_ptr<excel::IWorkbook> inner_;
    std::shared_ptr<RowCount> count_;
};

class CountingBooks final : public excel::IWorkbooks {
public:
    CountingBooks(std::shared_ptr<excel::IWorkbooks> inner, std::shared_ptr<RowCount> count)
        : inner_(std::move(inner)), count_(std::move(count)) {}
    std::shared_ptr<excel::IWorkbook> Add(int32_t locale) override {
        return std::make_shared<CountingBook>(inner_->Add(locale), count_);
    }

private:
    std::shared_ptr<excel::IWorkbooks> inner_;
    std::shared_ptr<RowCount> count_;
};

class CountingApp final : public excel::IApplication {
public:
    CountingApp(std::shared_ptr<excel::IApplication> inner, std::shared_ptr<RowCount> count)
        : inner_(std::move(inner)), count_(std::move(count)) {}
    std::shared_ptr<excel::IWorkbooks> Workbooks() override {
        return std::make_shared<CountingBooks>(inner_->Workbooks(), count_);
    }
    void SetVisible(bool visible, int32_t locale) override { inner_->SetVisible(visible, locale); }
    bool Visible() override { return inner_->Visible(); }

private:
    std::shared_ptr<excel::IApplication> inner_;
    std::shared_ptr<RowCount> count_;
};

} // namespace

int64_t RowsBelowHeader(OutputFormat format, const RowCount& count) {
    switch (format) {
    case OutputFormat::Excel:
        // The header is taken to be row 1, so a last row of 178 gives 177. An untouched sheet has
        // lastRow 0, and the clamp turns the resulting -1 into 0.
        return std::max(count.lastRow - 1, 0);
    case OutputFormat::Xml:
        // The declaration, the root's opening and its closing line.
        return std::max<int64_t>(count.lines - 3, 0);
    case OutputFormat::Text:
        break;
    }
    // One header line comes off: 8 lines give 7, and a file without any line gives 0 rather than
    // -1. The explicit template argument is needed because the two arguments may differ in type.
    return std::max<int64_t>(count.lines - 1, 0);
}

std::shared_ptr<IFileSystem> CountingFileSystem(std::shared_ptr<IFileSystem> inner,
                                                std::shared_ptr<RowCount> count) {
    return std::make_shared<CountingFiles>(std::move(inner), std::move(count));
}

std::shared_ptr<excel::IApplication> CountingApplication(std::shared_ptr<excel::IApplication> inner,
                                                         std::shared_ptr<RowCount> count) {
    // Counting sheets are reached by way of this object's Workbooks, so the export must be given
    // the wrapper and not the application inside it.
    return std::make_shared<CountingApp>(std::move(inner), std::move(count));
}

} // namespace tarnwick::cli
