#include <QKeyEvent>
#include <QSysInfo>
#include <QtGlobal>

#include "BuildInfo.h"
#include "base/StringNumbers.h"
#include "settings/NumberText.h"
#include "ui/KeyCode.h"
#include "ui/Main.h"

namespace tarvex {

namespace {

// The About box breaks its lines with LF CR pairs.
const QString kLineBreak = QStringLiteral("\n\r");
const QString kParagraphBreak = kLineBreak + kLineBreak;

}  // namespace

bool Main::eventFilter(QObject* watched, QEvent* event) {
    if (!IsOwnKeyEvent(watched, *event)) {
        return QWidget::eventFilter(watched, event);
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (event->type() == QEvent::KeyPress) {
        // Esc and the undo keys go no further: a text field would take the undo keys for its
        // own undo of the text typed.
        return KeyPress(key);
    }
    // A key held down repeats its press and release; it counts once, when it is let go. A key
    // the table acted on goes no further: a control would ignore its release, and the toolkit
    // would then offer it to each parent in turn, and so to this filter again.
    return !key.isAutoRepeat() && KeyUp(KeyCode::Of(key), key.modifiers());
}

// Keys meant for this window: its own and its controls', not those of a box it opened. While a
// distribution runs the window takes no keys at all.
bool Main::IsOwnKeyEvent(QObject* watched, const QEvent& event) const {
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease) {
        return false;
    }
    if (!watched->isWidgetType() || !isEnabled()) {
        return false;
    }
    const auto* widget = static_cast<const QWidget*>(watched);
    return widget == this || isAncestorOf(widget);
}

// The undo keys act when pressed, as shortcuts do: Ctrl is often let go before the letter. A
// key held down takes back one change, not one per repeat.
bool Main::KeyPress(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (!IsHistoryKey(event)) {
        return false;
    }
    const bool redo =
        KeyCode::Of(event) == KeyCode::kY || event.modifiers().testFlag(Qt::ShiftModifier);
    if (!event.isAutoRepeat()) {
        redo ? RedoStep() : UndoStep();
    }
    return true;
}

bool Main::KeyUp(int keyCode, Qt::KeyboardModifiers shift) {
    const bool ctrl = shift.testFlag(Qt::ControlModifier);
    if (keyCode == KeyCode::kDigit1 && ctrl) {
        ChooseSortMethod(SortMethod::LeastFree);
    } else if (keyCode == KeyCode::kDigit2 && ctrl) {
        ChooseSortMethod(SortMethod::StopAtSmallest);
    } else if (keyCode == KeyCode::kM && ctrl) {
        ShowSortMethod();
    } else if (keyCode == KeyCode::kF1) {
        ShowAbout();
    } else if (keyCode == KeyCode::kF2) {
        SaveLists();
    } else if (keyCode == KeyCode::kF3) {
        LoadLists();
    } else if (keyCode == KeyCode::kF4) {
        ShowResultView();
    } else {
        return false;
    }
    return true;
}

bool Main::IsHistoryKey(const QKeyEvent& event) {
    const int code = KeyCode::Of(event);
    return (code == KeyCode::kZ || code == KeyCode::kY) &&
           event.modifiers().testFlag(Qt::ControlModifier);
}

void Main::ChooseSortMethod(SortMethod method) {
    if (state_.SortMethod != method) {
        state_.ListsChanged = true;
    }
    state_.SortMethod = method;
    ShowSortMethod();
}

void Main::ShowSortMethod() {
    dialogs_.Message(Text(str::SortMethod) + QStringLiteral(" - ") +
                     NumberText::Decimal(SortMethodNumber(state_.SortMethod)));
}

void Main::ShowAbout() {
    dialogs_.Message(AboutText(), Text(str::About));
}

QString Main::AboutText() const {
    const QString version = NumberText::Decimal(build::kVersionMajor) + u'.' +
                            NumberText::Decimal(build::kVersionMinor) + u'.' +
                            NumberText::Decimal(build::kVersionRevision);
    return Text(str::AboutProgram) + QStringLiteral(" \"Tarvex\"") + kParagraphBreak +
           Text(str::AboutVersion) + QStringLiteral(": ") + version + kParagraphBreak +
           Text(str::AboutStatus) + QStringLiteral(": ") + Text(str::AboutStatusValue) +
           kParagraphBreak + Text(str::AboutLanguage) + QStringLiteral(": C++ and Qt ") +
           QString::fromLatin1(qVersion()) + kParagraphBreak + Text(str::AboutOs) +
           QStringLiteral(": ") + QSysInfo::prettyProductName() + kParagraphBreak +
           Text(str::AboutAuthor) + QStringLiteral(": ") + QString::fromUtf8(build::kAuthor) +
           kLineBreak + QStringLiteral("E-Mail: ") + QString::fromUtf8(build::kContact) +
           kLineBreak + QStringLiteral("URL: ") + QString::fromUtf8(build::kUrl);
}

}  // namespace tarvex
