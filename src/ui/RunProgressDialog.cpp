/*
 * Lays out a text line, a bar, a hint and a Cancel button, and shows progress on the bar in whole
 * steps. The caller pushes text, hint and fraction in and hears back through the cancelled signal,
 * which reject sends. Text, Hint and Fraction read the widgets themselves, so no second copy of
 * the state is kept.
 */
#include "ui/RunProgressDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/ProgramTitle.h"

namespace tarvex {

RunProgressDialog::RunProgressDialog(QWidget* owner, const QString& cancelText)
    : QDialog(owner),
      label_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      hint_(new QLabel(this)),
      cancel_(new QPushButton(cancelText, this)) {
    setObjectName(QStringLiteral("RunProgressDialog"));
    setWindowTitle(ProgramTitle());
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(360);
    label_->setObjectName(QStringLiteral("progressText"));
    bar_->setObjectName(QStringLiteral("progressBar"));
    hint_->setObjectName(QStringLiteral("progressHint"));
    hint_->setWordWrap(true);
    hint_->hide();
    cancel_->setObjectName(QStringLiteral("progressCancel"));
    bar_->setRange(0, kSteps);
    bar_->setValue(0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* column = new QVBoxLayout(this);
    column->addWidget(label_);
    column->addWidget(bar_);
    column->addWidget(hint_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &RunProgressDialog::reject);
}

void RunProgressDialog::SetText(const QString& text) {
    label_->setText(text);
}

void RunProgressDialog::SetHint(const QString& hint) {
    hint_->setText(hint);
    hint_->setVisible(!hint.isEmpty());
}

void RunProgressDialog::SetFraction(double fraction) {
    const double clamped = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    bar_->setValue(static_cast<int>(std::lround(clamped * kSteps)));
}

// Qt draws a bar whose minimum and maximum are both 0 as a busy indicator.
void RunProgressDialog::SetIndeterminate() {
    bar_->setRange(0, 0);
}

QString RunProgressDialog::Text() const {
    return label_->text();
}

QString RunProgressDialog::Hint() const {
    // isVisibleTo disregards whether the box itself is on screen, so a hint can be read before
    // show.
    return hint_->isVisibleTo(this) ? hint_->text() : QString();
}

double RunProgressDialog::Fraction() const {
    return static_cast<double>(bar_->value()) / kSteps;
}

// The signal goes out first, so directly connected handlers run while the box is still open.
void RunProgressDialog::reject() {
    emit cancelled();
    QDialog::reject();
}

}  // namespace tarvex
