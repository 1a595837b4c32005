#pragma once
// The Save As dialog of a command-line host: it answers with the path the console was told to
// give, an empty one standing for the user's Cancel. What the form set is kept for tests.

#include "platform/ICommonDialog.h"

#include <string>

namespace tarnwick {

class ConsoleCommonDialog final : public ICommonDialog {
public:
    explicit ConsoleCommonDialog(std::string answer = "") : answer_(std::move(answer)) {}

    std::string FileName() override { return fileName_; }
    void SetFileName(const std::string& name) override { fileName_ = name; }
    void SetDefaultExt(const std::string& extension) override { defaultExt_ = extension; }
    void SetFilter(const std::string& filter) override { filter_ = filter; }
    void SetDialogTitle(const std::string& title) override { dialogTitle_ = title; }
    // A name without an extension gets the default one, as the Save As dialog adds it.
    void ShowSave() override;

    void SetAnswer(const std::string& path) { answer_ = path; }
    // A host whose user names the file exactly (a command line) turns the default extension off.
    void SetAppendDefaultExt(bool append) { appendDefaultExt_ = append; }
    const std::string& DefaultExt() const { return defaultExt_; }
    const std::string& Filter() const { return filter_; }
    const std::string& DialogTitle() const { return dialogTitle_; }
    int ShowSaveCount() const { return showSaveCount_; }

private:
    std::string answer_;
    std::string fileName_;
    std::string defaultExt_;
    std::string filter_;
    std::string dialogTitle_;
    int showSaveCount_ = 0;
    bool appendDefaultExt_ = true;
};

} // namespace tarnwick
