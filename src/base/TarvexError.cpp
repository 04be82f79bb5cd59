/*
 * Builds the error's English text once, at construction, so that what() has nothing left to do
 * that could throw.
 */
#include "base/TarvexError.h"

#include "base/DefaultStrings.h"

namespace tarvex {

TarvexError::TarvexError(int stringNumber, QStringList args)
    : number_(stringNumber),
      args_(std::move(args)),
      what_(Fill(DefaultStrings::Text(stringNumber), args_).toStdString()) {}

// One pass, one digit: "%12" is argument 1 followed by "2", and a %1 inside an argument stays as
// it is.
QString TarvexError::Fill(const QString& messageTemplate, const QStringList& args) {
    QString result;
    result.reserve(messageTemplate.size());
    for (qsizetype i = 0; i < messageTemplate.size(); ++i) {
        const QChar c = messageTemplate.at(i);
        if (c == u'%' && i + 1 < messageTemplate.size()) {
            const int digit = messageTemplate.at(i + 1).digitValue();
            if (digit >= 1 && digit <= args.size()) {
                result += args.at(digit - 1);
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

}  // namespace tarvex
