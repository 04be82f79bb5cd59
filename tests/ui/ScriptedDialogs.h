#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

#include "ui/Dialogs.h"

namespace tarvex::test {

// Dialogs for the widget tests: the answers come from queues that the test fills beforehand, and
// every box, question, save dialog and document asked to be opened is recorded. A question or save
// dialog without a prepared answer fails the test and is answered No or Cancel.
class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        QString text;
        QString title;
    };

    void AnswerQuestion(bool yes) { answers_.push_back(yes); }
    void AnswerSaveFile(std::optional<SaveFileChoice> choice) { saveChoices_.push_back(choice); }
    // From now on the desktop opens nothing (or everything again).
    void FailOpening(bool fail) { failOpening_ = fail; }

    const std::vector<Shown>& Messages() const { return messages_; }
    const QStringList& Questions() const { return questions_; }
    const std::vector<SaveFileRequest>& SaveRequests() const { return saveRequests_; }
    const QStringList& Opened() const { return opened_; }

    using Dialogs::Message;
    void Message(const QString& text, const QString& title) override;
    bool Question(const QString& text) override;
    std::optional<SaveFileChoice> SaveFile(const SaveFileRequest& request) override;
    bool OpenDocument(const QString& path) override;

private:
    std::deque<bool> answers_;
    std::deque<std::optional<SaveFileChoice>> saveChoices_;
    std::vector<Shown> messages_;
    QStringList questions_;
    std::vector<SaveFileRequest> saveRequests_;
    QStringList opened_;
    bool failOpening_ = false;
};

}  // namespace tarvex::test
