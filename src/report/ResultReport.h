#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include "base/ByteSink.h"
#include "engine/DistributionResult.h"
#include "settings/InterfaceStrings.h"

namespace tarvex {

enum class ReportFormat { Text, Html };

// The report of a distribution: plain text or a small HTML page, CR LF line ends, UTF-8.
class ResultReport {
public:
    // closingLine: a last line after the unsorted entities (the fewest discs' proof), or none
    // when empty.
    static QByteArray Build(const DistributionResult& result, ReportFormat format,
                            const InterfaceStrings& strings,
                            const QLocale& locale = QLocale::system(),
                            const QString& closingLine = QString());
    // The same bytes to write, a block of about a megabyte at a time, without holding them whole.
    static void Write(const DistributionResult& result, ReportFormat format,
                      const InterfaceStrings& strings, const ByteSink& write,
                      const QLocale& locale = QLocale::system(),
                      const QString& closingLine = QString());

    // Writes the report, replacing any file of that name; throws TarvexError
    // (str::ReportWriteFailed) when the file cannot be written, leaving no partial file behind.
    static void WriteToFile(const QString& path, const DistributionResult& result,
                            ReportFormat format, const InterfaceStrings& strings,
                            const QLocale& locale = QLocale::system());
};

}  // namespace tarvex
