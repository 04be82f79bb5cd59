/*
 * Runs a distribution on a worker thread while a timer on the window's thread polls for its
 * progress. The worker stores its newest progress under a mutex and picks up the stop flag in the
 * same call; Poll copies that progress into the dialog, so widgets are touched on the window's
 * thread alone. The queued finished call leads to TakeOutcome, and the destructor undoes what the
 * constructor did to the window and the cursor.
 */
#include "ui/ResultRun.h"

#include <QApplication>
#include <QWidget>

#include <exception>

#include "base/StringNumbers.h"
#include "settings/NumberText.h"
#include "ui/RunProgressDialog.h"

namespace tarvex {

namespace {

constexpr std::chrono::milliseconds kPollInterval{100};

}  // namespace

ResultRun::ResultRun(QWidget& window, const InterfaceStrings& strings)
    : window_(window), strings_(strings) {
    window_.setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    poll_.setInterval(kPollInterval);
    QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] { Poll(); });
}

// The worker uses members of this object, so it is joined before they go. The join lasts until the
// run sees the flag or ends.
ResultRun::~ResultRun() {
    RequestStop();
    if (worker_.joinable()) {
        worker_.join();
    }
    poll_.stop();
    dialog_.reset();
    // One restore is enough, as ShowProgress replaces the override cursor and stacks no second
    // one.
    QApplication::restoreOverrideCursor();
    window_.setEnabled(true);
}

void ResultRun::Start(const clsContainers& Cntnrs, const clsEntities& Ents, SortMethod method,
                      const QString& RootName, std::function<void()> finished) {
    method_ = method;
    elapsed_.start();
    poll_.start();
    // The lists go in by reference, the other arguments by value. A normal return and both catches
    // lead to the queued call, so finished also follows a cancel or an error.
    worker_ = std::thread([this, &Cntnrs, &Ents, method, RootName, finished = std::move(finished)] {
        try {
            outcome_.result = DistributionRun::Run(
                Cntnrs, Ents, method, RootName,
                [this](const RunProgress& progress) { return Report(progress); });
        } catch (const TarvexError& error) {
            outcome_.error = error;
        } catch (const std::exception& error) {
            outcome_.error = TarvexError(str::RunFailed, {QString::fromLocal8Bit(error.what())});
        }
        QMetaObject::invokeMethod(&window_, finished, Qt::QueuedConnection);
    });
}

// The worker posts finished before its thread ends, so the join may still wait briefly; it also
// makes the worker's writes to outcome_ visible here.
ResultRun::Outcome ResultRun::TakeOutcome() {
    if (worker_.joinable()) {
        worker_.join();
    }
    // A Cancel handled after the run's last look at the stop flag still counts.
    if (stop_.load()) {
        outcome_.result.reset();
    }
    return std::move(outcome_);
}

// Called on the worker's thread. A new report overwrites the last, so Poll may miss some;
// returning false asks the run to stop.
bool ResultRun::Report(const RunProgress& progress) {
    const std::lock_guard lock(mutex_);
    latest_ = progress;
    return !stop_.load();
}

void ResultRun::Poll() {
    if (stop_.load()) {
        return;
    }
    if (!dialog_) {
        if (elapsed_.elapsed() < kProgressDelay.count()) {
            return;
        }
        ShowProgress();
    }
    // Copied out so that the worker need not wait for the lock while text is formatted and shown.
    std::optional<RunProgress> progress;
    {
        const std::lock_guard lock(mutex_);
        progress = latest_;
    }
    if (!progress) {
        return;
    }
    dialog_->SetText(
        TarvexError::Fill(strings_.StringFromIniFile(str::RunProgress),
                          {progress->containerName, NumberText::Format(progress->container),
                           NumberText::Format(progress->containerCount)}));
    dialog_->SetFraction(progress->fraction);
    if (method_ == SortMethod::LeastFree && elapsed_.elapsed() >= kHintDelay.count()) {
        dialog_->SetHint(strings_.StringFromIniFile(str::MethodTwoFaster));
    }
}

void ResultRun::ShowProgress() {
    // After Cancel the box is hidden but lives on until the destructor, and Poll no longer updates
    // it.
    dialog_ =
        std::make_unique<RunProgressDialog>(&window_, strings_.StringFromIniFile(str::Cancel));
    QObject::connect(dialog_.get(), &RunProgressDialog::cancelled, dialog_.get(),
                     [this] { RequestStop(); });
    // The window's cursor stays busy, but the box must show that it still takes a click.
    QApplication::changeOverrideCursor(Qt::BusyCursor);
    dialog_->show();
}

void ResultRun::RequestStop() {
    stop_.store(true);
}

}  // namespace tarvex
