/*
 * Takes a click for a result through its checks, a run and the report. A ResultRun starts only
 * when the lists have changed; otherwise the result kept in state_ is reported again. When the run
 * ends, OnRunFinished stores the result and its overview before ReportStep picks a file, writes
 * it, refreshes a visible result view and opens the document.
 */
#include "base/StringNumbers.h"
#include "engine/DistributionRun.h"
#include "report/ResultReport.h"
#include "settings/NumberText.h"
#include "settings/ProgramDirectory.h"
#include "ui/Main.h"
#include "ui/ResultRun.h"
#include "ui/ResultView.h"

namespace tarvex {

namespace {

// GetFileName stores the one-based number of the chosen save filter as the format, so these values
// must follow the order of the filters in the save dialog.
constexpr int16_t kTextReport = 1;
constexpr int16_t kHtmlReport = 2;

}  // namespace

void Main::cmdResult_Click() {
    if (state_.Cntnrs.IsEmpty()) {
        dialogs_.Message(Text(str::NoContainers));
        return;
    }
    // The root is counted too, so a count of 1 means that there is nothing to distribute.
    if (state_.Ents.Count() <= 1) {
        dialogs_.Message(Text(str::NoEntities));
        return;
    }
    // Every entity but the root is a candidate. A tree the run would refuse is refused before
    // the question, which would promise a run.
    const int candidates = state_.Ents.Count() - 1;
    if (candidates > DistributionRun::kCounterLimit) {
        dialogs_.Message(TarvexError::Fill(Text(str::TooManyForWindow),
                                           {NumberText::Format(static_cast<double>(candidates))}));
        return;
    }
    if (!state_.ListsChanged) {
        ReportStep();
        return;
    }
    if (!dialogs_.Question(Text(str::RunQuestion))) {
        return;
    }
    run_ = std::make_unique<ResultRun>(*this, strings_);
    run_->Start(state_.Cntnrs, state_.Ents, state_.SortMethod, Text(str::Root),
                [this] { OnRunFinished(); });
}

// A cancelled run ends like a No to the question: nothing changes and no report is written.
void Main::OnRunFinished() {
    // A finish that arrives when no run is held is ignored.
    if (!run_) {
        return;
    }
    // The outcome is taken out before the run is destroyed, and run_ is already empty when a
    // message box opens.
    ResultRun::Outcome outcome = run_->TakeOutcome();
    run_.reset();
    if (outcome.error) {
        dialogs_.Message(strings_.Message(*outcome.error));
        return;
    }
    if (!outcome.result) {
        return;
    }
    state_.Result = std::move(*outcome.result);
    state_.Overview = ResultOverview::Build(state_.Result, state_.Ents);
    ReportStep();
}

void Main::ReportStep() {
    // Cancelling the save dialog does not cancel the report: it goes as text to result.txt.
    if (!GetFileName()) {
        state_.ResFileName = ProgramDirectory::DataFilePath(QStringLiteral("result.txt"));
        state_.ResFileExt = kTextReport;
    }
    const bool written = WriteReport();
    // The view is refreshed even when writing failed, because the new result is already in state_.
    if (resultView_ && resultView_->isVisible()) {
        resultView_->SetResult(state_.Overview, state_.ResFileName);
    }
    if (written) {
        OpenReport();
    }
    // Cleared after a failed write as well, so the next click writes the stored result without
    // another run.
    state_.ListsChanged = false;
}

void Main::OpenReport() {
    if (dialogs_.OpenDocument(state_.ResFileName)) {
        return;
    }
    if (dialogs_.Question(TarvexError::Fill(Text(str::ReportNotOpened), {state_.ResFileName}))) {
        ShowResultView();
    }
}

void Main::ShowResultView() {
    if (state_.Overview.IsEmpty()) {
        dialogs_.Message(Text(str::NoResultYet));
        return;
    }
    if (!resultView_) {
        resultView_ = std::make_unique<ResultView>(this, dialogs_, strings_, IL1);
    }
    resultView_->SetResult(state_.Overview, state_.ResFileName);
    resultView_->show();
    resultView_->raise();
    resultView_->activateWindow();
}

bool Main::GetFileName() {
    // Cleared first, so that a cancelled dialog leaves no name or format from the previous report.
    state_.ResFileName.clear();
    state_.ResFileExt = 0;
    const std::optional<SaveFileChoice> choice = dialogs_.SaveFile(CD1);
    if (!choice) {
        return false;
    }
    state_.ResFileName = choice->path;
    state_.ResFileExt = static_cast<int16_t>(choice->filter);
    // The dialog offers the last name again, and with it the format it was written in.
    CD1.fileName = choice->path;
    CD1.filter = choice->filter;
    return true;
}

bool Main::WriteReport() {
    // Any format number other than kHtmlReport, 0 included, gives a text report.
    const ReportFormat format =
        state_.ResFileExt == kHtmlReport ? ReportFormat::Html : ReportFormat::Text;
    try {
        ResultReport::WriteToFile(state_.ResFileName, state_.Result, format, strings_);
        return true;
    } catch (const TarvexError& error) {
        dialogs_.Message(strings_.Message(error));
        return false;
    }
}

}  // namespace tarvex
