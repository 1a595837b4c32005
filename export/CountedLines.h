#pragma once
// The features' lines on their way to a text file, counted, so that the export can tell how
// many lines its features took without reading the file back.

#include "platform/IFileSystem.h"

#include <cstdint>

namespace tarnwick {

class CountedLines final : public ITextOutput {
public:
    // Counts from 0 the lines that go on to `output`.
    void Reset(ITextOutput& output) {
        output_ = &output;
        count_ = 0;
    }
    int64_t Count() const { return count_; }

    void WriteLine(std::string_view bytes) override {
        output_->WriteLine(bytes);
        ++count_;
    }
    void WriteLines(std::string_view lines, size_t count) override {
        output_->WriteLines(lines, count);
        count_ += static_cast<int64_t>(count);
    }
    void Close() override { output_->Close(); }
    void Discard() override { output_->Discard(); }
    bool IsOpen() override { return output_ != nullptr && output_->IsOpen(); }

private:
    ITextOutput* output_ = nullptr;
    int64_t count_ = 0;
};

} // namespace tarnwick
