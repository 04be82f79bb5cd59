/*
 * Each call is recorded first and answered afterwards, so a test can also inspect a call that had
 * no prepared answer. Answers leave their queues in the order they were added.
 */
#include "ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace tarvex::test {

void ScriptedDialogs::Message(const QString& text, const QString& title) {
    messages_.push_back({text, title});
}

bool ScriptedDialogs::Question(const QString& text) {
    questions_ << text;
    if (answers_.empty()) {
        // Marks the test as failed but does not leave the function, hence the explicit No below.
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

std::optional<SaveFileChoice> ScriptedDialogs::SaveFile(const SaveFileRequest& request) {
    saveRequests_.push_back(request);
    if (saveChoices_.empty()) {
        ADD_FAILURE() << "unexpected save dialog: " << request.title.toStdString();
        return std::nullopt;
    }
    // Copied before the pop destroys the element; a queued nullopt comes back as a cancelled
    // dialog.
    const std::optional<SaveFileChoice> choice = saveChoices_.front();
    saveChoices_.pop_front();
    return choice;
}

bool ScriptedDialogs::OpenDocument(const QString& path) {
    opened_ << path;
    return !failOpening_;
}

}  // namespace tarvex::test
