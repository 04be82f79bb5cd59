#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "base/StringNumbers.h"
#include "engine/TreeOperations.h"
#include "settings/NumberText.h"
#include "settings/Settings.h"
#include "sources/CatalogueScanner.h"
#include "ui/Main.h"
#include "ui/ScanProgress.h"

namespace tarvex {

namespace {

// Entries added between two looks at the progress box.
constexpr size_t kAddsPerTick = 256;

// While the scan fills the name and size fields for every entry, they display nothing: the window
// is not on the screen yet, and laying out each text for display would cost more than the Add.
// The texts themselves are set and read as always.
class BlankDisplay {
public:
    explicit BlankDisplay(QLineEdit& field) : field_(field), mode_(field.echoMode()) {
        field_.setEchoMode(QLineEdit::NoEcho);
    }
    ~BlankDisplay() { field_.setEchoMode(mode_); }

    BlankDisplay(const BlankDisplay&) = delete;
    BlankDisplay& operator=(const BlankDisplay&) = delete;

private:
    QLineEdit& field_;
    QLineEdit::EchoMode mode_;
};

}  // namespace

void Main::OfferCatalogueScan(Settings& settings) {
    const QString startDir = settings.StartDir();
    if (startDir.isEmpty()) {
        return;
    }
    if (!CatalogueScanner::IsDirectory(startDir)) {
        dialogs_.Message(strings_.Message(TarvexError(str::StartDirMissing, {startDir})));
        return;
    }
    if (dialogs_.Question(
            Text(str::ScanQuestion) + QStringLiteral("\n\n") +
            TarvexError::Fill(Text(str::ScanDirectory), {ShownDirectory(startDir)}))) {
        ScanCatalogue(startDir, settings.FollowLinks());
    }
}

// A settings file from long ago, or from someone else, may name any directory: the question
// names it in full, as the scan will find it from the current directory.
QString Main::ShownDirectory(const QString& startDir) {
    const QString path = QDir::cleanPath(QFileInfo(startDir).absoluteFilePath());
    return path.endsWith(u'/') ? path : path + u'/';
}

// The sizes are not seen between two entries, so they are computed once, at the end. A cancelled
// scan leaves nothing behind, in the tree, the parent list or the fields.
void Main::ScanCatalogue(const QString& startDir, bool followLinks) {
    const ElementFields before = TakeElementFields();
    ScanOutcome outcome;
    bool cancelled = false;
    {
        ScanProgress progress(*this, strings_);
        outcome = CatalogueScanner::Scan(startDir, {Text(str::Root)}, {.followLinks = followLinks},
                                         [&progress](int found) { return progress.Tick(found); });
        cancelled = outcome.cancelled || !AddScanEntries(outcome.entries, progress);
    }
    if (cancelled) {
        RestoreBeforeScan(before);
        return;
    }
    CalcTotalSizes(state_.Ents, state_.Ents);
    ReportLeftOut(outcome);
}

bool Main::AddScanEntries(const std::vector<ScanEntry>& entries, ScanProgress& progress) {
    const BlankDisplay name(*T3);
    const BlankDisplay size(*T4);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i % kAddsPerTick == 0 && !progress.Tick()) {
            return false;
        }
        AddScanEntry(entries[i]);
    }
    return !progress.Cancelled();
}

// The file's length was read when the scan listed its directory, not after the name was put in.
// A refusal of Add has shown its message; the scan goes on with the next entry.
void Main::AddScanEntry(const ScanEntry& entry) {
    T3->setText(entry.name);
    T4->setText(entry.isGroup ? QStringLiteral("0") : NumberText::Decimal(entry.size));
    C2->setCurrentIndex(entry.isGroup ? kGroupItem : kElementItem);
    parents_->Select(entry.parent.isEmpty() ? 0 : IndexOfParent(entry.parent));
    SetInteractive(false);
    AddElementFromFields(false);
    SetInteractive(true);
}

void Main::ReportLeftOut(const ScanOutcome& outcome) {
    if (outcome.Faults() > 0) {
        dialogs_.Message(strings_.Message(outcome.LeftOutMessage()));
    }
}

Main::ElementFields Main::TakeElementFields() const {
    return {T3->text(), T4->text(), C2->currentIndex(), parents_->Selected()};
}

void Main::RestoreBeforeScan(const ElementFields& fields) {
    state_.Ents = clsEntities();
    CreateRoot();
    T3->setText(fields.name);
    T4->setText(fields.size);
    C2->setCurrentIndex(fields.type);
    parents_->Select(fields.parent);
}

}  // namespace tarvex
