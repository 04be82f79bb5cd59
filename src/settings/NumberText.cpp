#include "settings/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace tarvex {

namespace {

// Reads a text left to right and builds the same number in the C form that std::from_chars
// understands ("-1234.5e-3").
class NumberScanner {
public:
    NumberScanner(const QString& text, const QLocale& locale) : text_(text), locale_(locale) {
        const QString zero = locale.zeroDigit();
        localZero_ = zero.size() == 1 ? zero.at(0) : QChar(u'0');
    }

    std::optional<std::string> Scan() {
        SkipBlanks();
        ReadSign(out_);
        const int integerDigits = ReadDigits(true);
        int fractionDigits = 0;
        if (Accept(locale_.decimalPoint())) {
            out_ += '.';
            fractionDigits = ReadDigits(false);
        }
        if (integerDigits + fractionDigits == 0 || misgrouped_) {
            return std::nullopt;
        }
        if (AcceptExponentMark()) {
            out_ += 'e';
            ReadSign(out_);
            if (ReadDigits(false) == 0) {
                return std::nullopt;
            }
        }
        SkipBlanks();
        if (pos_ != text_.size()) {
            return std::nullopt;
        }
        return out_;
    }

private:
    void SkipBlanks() {
        while (pos_ < text_.size() && text_.at(pos_).isSpace()) {
            ++pos_;
        }
    }

    bool Accept(const QString& token) {
        if (!token.isEmpty() && QStringView(text_).mid(pos_).startsWith(token)) {
            pos_ += token.size();
            return true;
        }
        return false;
    }

    void ReadSign(std::string& out) {
        if (Accept(QStringLiteral("-")) || Accept(locale_.negativeSign())) {
            out += '-';
        } else if (!Accept(QStringLiteral("+"))) {
            Accept(locale_.positiveSign());
        }
    }

    bool AcceptExponentMark() {
        return Accept(QStringLiteral("E")) || Accept(QStringLiteral("e")) ||
               Accept(locale_.exponential());
    }

    int DigitAt(qsizetype i) const {
        if (i >= text_.size()) {
            return -1;
        }
        const QChar c = text_.at(i);
        if (c >= u'0' && c <= u'9') {
            return c.unicode() - u'0';
        }
        const int local = c.unicode() - localZero_.unicode();
        return local >= 0 && local <= 9 ? local : -1;
    }

    // Digits, with grouping separators allowed in the integer part only between groups of
    // exactly three digits after a first group of one to three ("12,345", "1,000.5"): a comma
    // that stands anywhere else is a decimal separator mistyped, not grouping ("1,5").
    int ReadDigits(bool allowGrouping) {
        int count = 0;
        int run = 0;  // digits since the start or the last separator
        bool grouped = false;
        const QString group = locale_.groupSeparator();
        while (true) {
            const int d = DigitAt(pos_);
            if (d >= 0) {
                out_ += static_cast<char>('0' + d);
                ++pos_;
                ++count;
                ++run;
                continue;
            }
            if (allowGrouping && run > 0 && !group.isEmpty() &&
                QStringView(text_).mid(pos_).startsWith(group) &&
                DigitAt(pos_ + group.size()) >= 0) {
                misgrouped_ = misgrouped_ || (grouped ? run != 3 : run > 3);
                grouped = true;
                run = 0;
                pos_ += group.size();
                continue;
            }
            misgrouped_ = misgrouped_ || (grouped && run != 3);
            return count;
        }
    }

    const QString& text_;
    const QLocale& locale_;
    QChar localZero_;
    qsizetype pos_ = 0;
    bool misgrouped_ = false;
    std::string out_;
};

// The power of ten of the first significant digit of a C-form number with at least one non-zero
// digit ("123.4e2" gives 4, "0.05" gives -2), saturated far beyond the range of a double.
long DecimalExponent(const std::string& plain) {
    long position = 0;  // power of ten of the digit at hand
    const size_t point = plain.find('.');
    const size_t mark = plain.find('e');
    const size_t mantissaEnd = mark == std::string::npos ? plain.size() : mark;
    const size_t integerEnd = point == std::string::npos ? mantissaEnd : point;
    size_t i = plain[0] == '-' ? 1 : 0;
    position = static_cast<long>(integerEnd - i) - 1;
    long first = 0;
    bool found = false;
    for (; i < mantissaEnd && !found; ++i) {
        if (plain[i] == '.') {
            continue;
        }
        if (plain[i] != '0') {
            first = position;
            found = true;
        }
        --position;
    }
    long exponent = 0;
    if (mark != std::string::npos) {
        size_t j = mark + 1;
        const bool negative = plain[j] == '-';
        if (negative) {
            ++j;
        }
        for (; j < plain.size() && exponent < 100000; ++j) {
            exponent = exponent * 10 + (plain[j] - '0');
        }
        exponent = negative ? -exponent : exponent;
    }
    return first + exponent;
}

}  // namespace

std::optional<double> NumberText::Parse(const QString& text, const QLocale& locale) {
    const std::optional<std::string> plain = NumberScanner(text, locale).Scan();
    if (!plain) {
        return std::nullopt;
    }
    double value = 0.0;
    const char* first = plain->data();
    const char* last = first + plain->size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (end != last) {
        return std::nullopt;
    }
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports both overflow and underflow; only underflow is a number (a tiny
        // one that reads as zero).
        if (DecimalExponent(*plain) > 0) {
            return std::nullopt;
        }
        return (*plain)[0] == '-' ? -0.0 : 0.0;
    }
    if (ec != std::errc() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString NumberText::Format(double value, const QLocale& locale) {
    if (value == 0.0) {
        return QStringLiteral("0");  // also for -0
    }
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    // Most numbers are whole and positive, their digits the text as it is.
    if (std::all_of(buffer, result.ptr, [](char c) { return c >= '0' && c <= '9'; })) {
        return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    }
    QString out;
    for (const char* p = buffer; p != result.ptr; ++p) {
        switch (*p) {
            case '.':
                out += locale.decimalPoint();
                break;
            case '-':
                out += p == buffer ? locale.negativeSign() : QStringLiteral("-");
                break;
            default:
                out += QChar::fromLatin1(*p).toUpper();
        }
    }
    return out;
}

QString NumberText::Decimal(int64_t value) {
    return QString::number(static_cast<qlonglong>(value));
}

}  // namespace tarvex
