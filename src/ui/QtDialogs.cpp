#include "ui/QtDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>

#include "ui/ProgramTitle.h"

namespace tarvex {

namespace {

// The program's texts break lines with LF CR pairs, which a message box would show as two breaks.
QString DisplayText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    return shown;
}

int Ask(const QString& text, const QString& title, QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? ProgramTitle() : title,
                    DisplayText(text), buttons, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

// The suffix that a name typed without one takes under a filter: that of the filter's first
// pattern ("HTML (*.htm *.html)" gives "htm"), so that an HTML report does not end in ".txt"
// unless the user types that.
QString SuffixFor(const QString& filter, const QString& fallback) {
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    const QString suffix = pattern.match(filter).captured(1);
    return suffix.isEmpty() ? fallback : suffix;
}

}  // namespace

void QtDialogs::Message(const QString& text, const QString& title) {
    Ask(text, title, QMessageBox::Ok);
}

bool QtDialogs::Question(const QString& text) {
    return Ask(text, QString(), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<SaveFileChoice> QtDialogs::SaveFile(const SaveFileRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(request.filters);
    const QString filter = request.filters.value(request.filter - 1);
    dialog.selectNameFilter(filter);
    dialog.setDefaultSuffix(SuffixFor(filter, request.defaultSuffix));
    dialog.selectFile(request.fileName);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &request](const QString& chosen) {
                         dialog.setDefaultSuffix(SuffixFor(chosen, request.defaultSuffix));
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const auto chosen = request.filters.indexOf(dialog.selectedNameFilter());
    return SaveFileChoice{dialog.selectedFiles().constFirst(), static_cast<int>(chosen) + 1};
}

bool QtDialogs::OpenDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace tarvex
