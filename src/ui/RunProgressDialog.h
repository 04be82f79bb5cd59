#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tarvex {

// A modal box for long work: a line saying what is being done, a bar showing how far it has
// come, and a Cancel button. Unlike QProgressDialog it never runs the event loop itself, so an
// update can never re-enter its caller. Cancel, Esc and closing the box all emit cancelled.
class RunProgressDialog final : public QDialog {
    Q_OBJECT

public:
    RunProgressDialog(QWidget* owner, const QString& cancelText);

    void SetText(const QString& text);
    // A line below the bar, for advice on long work; hidden while empty.
    void SetHint(const QString& hint);
    // 0 to 1.
    void SetFraction(double fraction);
    // For work of unknown length: the bar only shows that something is going on.
    void SetIndeterminate();

    QString Text() const;
    QString Hint() const;
    double Fraction() const;

signals:
    void cancelled();

protected:
    void reject() override;

private:
    static constexpr int kSteps = 1000;

    QLabel* label_;
    QProgressBar* bar_;
    QLabel* hint_;
    QPushButton* cancel_;
};

}  // namespace tarvex
