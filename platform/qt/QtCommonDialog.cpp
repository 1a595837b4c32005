/*
 * Keeps the dialog's properties as plain strings and builds a fresh Qt dialog from them for each
 * ShowSave. The file name goes both ways: it is proposed when the dialog opens and replaced by the
 * result.
 */
#include "platform/qt/QtCommonDialog.h"

#include "platform/qt/QtText.h"

#include <QApplication>
#include <QFileInfo>

namespace tarnwick::qt {

namespace {

QWidget* CurrentWindow() {
    // A modal window comes first, since it is the one blocking the others.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

} // namespace

QStringList QtNameFilters(const std::string& filter) {
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // "A (*.x;*.y)|*.x;*.y" loses its repeated patterns and comes out as "A (*.x *.y)". A last
    // part without a partner is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed();
        // A description that shows its patterns has them in the form Qt reads.
        const QString shown = QStringLiteral("(") + patterns + QStringLiteral(")");
        if (description.endsWith(shown)) {
            description.chop(shown.size());
            description = description.trimmed();
        }
        QString qtPatterns = patterns;
        qtPatterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(description + QStringLiteral(" (") + qtPatterns + QStringLiteral(")"));
    }
    return filters;
}

std::unique_ptr<QFileDialog> QtCommonDialog::BuildSaveDialog(QWidget* parent) const {
    auto dialog = std::make_unique<QFileDialog>(parent, ToQString(dialogTitle_));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    QString suffix = ToQString(defaultExt_);
    if (suffix.startsWith(QLatin1Char('.'))) {
        suffix.remove(0, 1);
    }
    dialog->setDefaultSuffix(suffix);
    const QStringList filters = QtNameFilters(filter_);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
    }
    const std::string folder = startFolder_ ? startFolder_() : std::string();
    // A folder that does not exist is passed over, leaving the choice to Qt.
    if (!folder.empty() && QFileInfo(ToQString(folder)).isDir()) {
        dialog->setDirectory(ToQString(folder));
    }
    // Selected after the folder is set, so that a name with an absolute path brings up its own
    // folder.
    if (!fileName_.empty()) {
        dialog->selectFile(ToQString(fileName_));
    }
    return dialog;
}

void QtCommonDialog::ShowSave() {
    auto dialog = BuildSaveDialog(CurrentWindow());
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QStringList chosen = accepted ? dialog->selectedFiles() : QStringList();
    fileName_ = chosen.isEmpty() ? std::string() : ToStdString(chosen.front());
}

} // namespace tarnwick::qt
