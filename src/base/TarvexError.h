#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <string>

namespace tarvex {

// The one exception type of the program. It carries the number of an interface string and the
// texts to put into its %1, %2, ... placeholders, so that the window can show the message in the
// user's language; what() gives the English default.
class TarvexError : public std::exception {
public:
    explicit TarvexError(int stringNumber, QStringList args = {});

    int StringNumber() const noexcept { return number_; }
    const QStringList& Args() const noexcept { return args_; }
    const char* what() const noexcept override { return what_.c_str(); }

    // Replaces %1 to %9 in a template by the arguments; a placeholder without argument stays.
    static QString Fill(const QString& messageTemplate, const QStringList& args);

private:
    int number_;
    QStringList args_;
    std::string what_;
};

}  // namespace tarvex
