#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvex {

// What the save dialog of the report is opened with.
struct SaveFileRequest {
    QString title;
    QStringList filters;    // "Text (*.txt)", "HTML (*.htm *.html)", ...
    QString defaultSuffix;  // added to a name typed without one
    QString fileName;       // offered at the start: a plain name or a full path
    int filter = 1;         // chosen at the start, 1-based position in filters
};

struct SaveFileChoice {
    QString path;    // absolute
    int filter = 1;  // 1-based position in SaveFileRequest::filters
};

// Every modal box and dialog the window opens, and the desktop's open operation, behind one
// small interface so that tests can answer them from a script and read what was shown.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message with an OK button. An empty title means the program's title, "Tarvex".
    virtual void Message(const QString& text, const QString& title) = 0;
    void Message(const QString& text) { Message(text, QString()); }
    // A question with Yes and No buttons under the program's title; true for Yes.
    virtual bool Question(const QString& text) = 0;
    // Nothing when the user cancelled.
    virtual std::optional<SaveFileChoice> SaveFile(const SaveFileRequest& request) = 0;
    // Asks the desktop to open a document or a folder with its default application; false when
    // the desktop has nothing that would open it.
    virtual bool OpenDocument(const QString& path) = 0;
};

}  // namespace tarvex
