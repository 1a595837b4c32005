#pragma once
// The Save As dialog over Qt's file dialog. Overwriting is not confirmed here: the system asks
// its own question about an existing file. It opens in the folder the host names, where the
// user's data is.

#include "platform/ICommonDialog.h"

#include <QFileDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

namespace tarnwick::qt {

// The folder to open in, asked each time the dialog is shown; "" leaves the choice to Qt.
using FolderSource = std::function<std::string()>;

class QtCommonDialog final : public ICommonDialog {
public:
    explicit QtCommonDialog(FolderSource startFolder = {}) : startFolder_(std::move(startFolder)) {}

    std::string FileName() override { return fileName_; }
    void SetFileName(const std::string& name) override { fileName_ = name; }
    void SetDefaultExt(const std::string& extension) override { defaultExt_ = extension; }
    void SetFilter(const std::string& filter) override { filter_ = filter; }
    void SetDialogTitle(const std::string& title) override { dialogTitle_ = title; }
    // Modal over the window the user is in; FileName is "" after Cancel.
    void ShowSave() override;

    // The file dialog ShowSave runs, set up as the properties say, before it is shown.
    std::unique_ptr<QFileDialog> BuildSaveDialog(QWidget* parent) const;

private:
    FolderSource startFolder_;
    std::string fileName_;
    std::string defaultExt_;
    std::string filter_;
    std::string dialogTitle_;
};

// "MS Excel (*.xls)|*.xls" pairs as Qt's name filters ("MS Excel (*.xls)"): the patterns of each
// pair, ";" separated, end up in the parentheses Qt reads them from.
QStringList QtNameFilters(const std::string& filter);

} // namespace tarnwick::qt
