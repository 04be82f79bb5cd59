#include "ui/ScanProgress.h"

#include <QApplication>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "settings/NumberText.h"
#include "ui/RunProgressDialog.h"

namespace tarvex {

namespace {

std::optional<std::chrono::milliseconds>& DelayOverride() {
    static std::optional<std::chrono::milliseconds> delay;
    return delay;
}

}  // namespace

ScanProgress::ScanProgress(QWidget& owner, const InterfaceStrings& strings)
    : owner_(owner), strings_(strings) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    elapsed_.start();
}

ScanProgress::~ScanProgress() {
    dialog_.reset();
    QApplication::restoreOverrideCursor();
}

void ScanProgress::SetDelayOverride(std::optional<std::chrono::milliseconds> delay) {
    DelayOverride() = delay;
}

bool ScanProgress::Tick(int found) {
    found_ = found;
    return Tick();
}

bool ScanProgress::Tick() {
    if (cancelled_) {
        return false;
    }
    if (!dialog_) {
        if (elapsed_.elapsed() < DelayOverride().value_or(kDelay).count()) {
            return true;
        }
        Show();
    }
    Update();
    return !cancelled_;
}

void ScanProgress::Show() {
    dialog_ = std::make_unique<RunProgressDialog>(&owner_, strings_.StringFromIniFile(str::Cancel));
    dialog_->SetIndeterminate();
    textTemplate_ = strings_.StringFromIniFile(str::ScanProgress);
    QObject::connect(dialog_.get(), &RunProgressDialog::cancelled, dialog_.get(),
                     [this] { cancelled_ = true; });
    // The box must show that it still takes a click.
    QApplication::changeOverrideCursor(Qt::BusyCursor);
    dialog_->show();
}

// The only place where events are handled while the scan runs: the box is modal, so nothing but
// its Cancel can act. The count is redrawn only now and then, since a redraw costs far more than
// a look at the events.
void ScanProgress::Update() {
    if (!sinceText_.isValid() || sinceText_.elapsed() >= kTextInterval.count()) {
        dialog_->SetText(TarvexError::Fill(textTemplate_, {NumberText::Format(found_)}));
        sinceText_.restart();
    }
    QApplication::processEvents();
}

}  // namespace tarvex
