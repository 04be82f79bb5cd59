#pragma once

#include "ui/Dialogs.h"

namespace tarvex {

// The dialogs of the running program: message boxes without icon, the toolkit's save dialog and
// the desktop's open operation. Each box is modal over the active window.
class QtDialogs final : public Dialogs {
public:
    using Dialogs::Message;
    void Message(const QString& text, const QString& title) override;
    bool Question(const QString& text) override;
    std::optional<SaveFileChoice> SaveFile(const SaveFileRequest& request) override;
    bool OpenDocument(const QString& path) override;
};

}  // namespace tarvex
