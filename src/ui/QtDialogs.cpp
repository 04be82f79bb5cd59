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

// The suffix of a filter's first pattern: "HTML (*.htm *.html)" gives "htm".
QString FirstSuffix(const QString& filter) {
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    return pattern.match(filter).captured(1);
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
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.selectFile(request.fileName);
    // A name typed without suffix takes the suffix of the chosen filter, so that an HTML report
    // does not end in ".txt" unless the user types that.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &request](const QString& filter) {
                         const QString suffix = FirstSuffix(filter);
                         dialog.setDefaultSuffix(suffix.isEmpty() ? request.defaultSuffix : suffix);
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const auto filter = request.filters.indexOf(dialog.selectedNameFilter());
    return SaveFileChoice{dialog.selectedFiles().constFirst(), static_cast<int>(filter) + 1};
}

void QtDialogs::OpenDocument(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace tarvex
