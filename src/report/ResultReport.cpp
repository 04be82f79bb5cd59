#include "report/ResultReport.h"

#include <algorithm>
#include <utility>

#include "base/AtomicFileWriter.h"
#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "engine/TreeOperations.h"
#include "settings/NumberText.h"
#include "settings/QuotedMessage.h"

namespace tarvex {

namespace {

// The texts a report is made of, looked up once per report.
struct ReportTexts {
    QString title;
    QString containerLabel;
    QString groupLabel;
    QString elementLabel;
    QString totalSize;
    QString freeSize;
    QString empty;
    QString notSorted;

    explicit ReportTexts(const InterfaceStrings& s)
        : title(s.StringFromIniFile(str::Result)),
          containerLabel(TemplateLabel(s.StringFromIniFile(str::ReportContainer))),
          groupLabel(TemplateLabel(s.StringFromIniFile(str::ReportGroup))),
          elementLabel(TemplateLabel(s.StringFromIniFile(str::ReportElement))),
          totalSize(s.StringFromIniFile(str::TotalSize)),
          freeSize(s.StringFromIniFile(str::FreeSize)),
          empty(s.StringFromIniFile(str::Empty)),
          notSorted(s.StringFromIniFile(str::NotSorted)) {}
};

// Collects the report line by line, each ending in CR LF, and knows what differs in HTML. The
// text is kept as UTF-8 line by line rather than converted once at the end: a report of a million
// entries would otherwise hold its UTF-16 form and its UTF-8 copy at once. With a sink, the text
// goes to it a block at a time and is never held whole.
struct ReportLines {
    static constexpr qsizetype kBlock = qsizetype{1} << 20;

    bool html;
    const QLocale& locale;
    QByteArray text;
    const ByteSink* sink = nullptr;

    void Line(const QString& line) {
        text += line.toUtf8();
        text += "\r\n";
        if (sink != nullptr && text.size() >= kBlock) {
            Flush();
        }
    }
    void Flush() {
        if (sink != nullptr && !text.isEmpty()) {
            (*sink)(text);
            text.resize(0);  // keeps its room for the next block
        }
    }
    // A content line: "<BR>" at its end in HTML.
    void Content(const QString& line) { Line(html ? line + QStringLiteral("<BR>") : line); }
    QString Name(const QString& name) const { return html ? name.toHtmlEscaped() : name; }
    QString Number(double value) const { return NumberText::Format(value, locale); }

    // `Label"Name (Size)"`, the part that container, group and element lines share.
    QString Quoted(const QString& label, const QString& name, double size) const {
        return label + u'"' + Name(name) + QStringLiteral(" (") + Number(size) +
               QStringLiteral(")\"");
    }

    // The line of every entity of a large tree: its parts go into the text one by one, each as
    // UTF-8, which is the line's UTF-8 since no part begins or ends within a character.
    void EntityLine(int position, const QString& label, const clsEntity& e) {
        text += Number(position).toUtf8();
        text += ". ";
        if (label.constData() != label_.constData()) {
            label_ = label;
            labelUtf8_ = label.toUtf8();
        }
        text += labelUtf8_;
        text += '"';
        text += Name(e.EntityName()).toUtf8();
        text += " (";
        text += Number(e.EntitySize()).toUtf8();
        text += ")\".";
        if (html) {
            text += "<BR>";
        }
        // Ended as every other line is.
        Line(QString());
    }

    void SizeLine(const QString& label, double size) {
        Content(label + QStringLiteral(": ") + Number(size) + u'.');
    }

    void Separator() {
        Content(QString());
        Content(QStringLiteral("*** *** ***"));
        Content(QString());
    }

    QString label_ = {};  // the label of the last entity line, and its UTF-8
    QByteArray labelUtf8_ = {};
};

void WriteContainer(ReportLines& out, const ReportTexts& t, const CntnrResult& r) {
    out.Content(
        out.Quoted(t.containerLabel, r.Cntnr->ContainerName(), r.Cntnr->ContainerCapacity()) +
        u':');
    if (r.CntnrEnts.IsEmpty()) {
        out.Content(t.empty);
    } else {
        int position = 0;
        for (const EntityPtr& e : r.CntnrEnts) {
            ++position;
            if (e->IsElement()) {
                out.EntityLine(position, t.elementLabel, *e);
            } else if (e->IsGroup()) {
                out.EntityLine(position, t.groupLabel, *e);
            }
        }
        out.SizeLine(t.totalSize, r.UsedSize);
        out.SizeLine(t.freeSize, r.FreeSize);
    }
    out.Separator();
}

// Only elements are listed; groups keep their positions, so the numbers can have gaps.
void WriteUnsorted(ReportLines& out, const ReportTexts& t, const clsEntities& unsorted) {
    out.Content(t.notSorted + u':');
    if (unsorted.IsEmpty()) {
        out.Content(t.empty);
    } else {
        int position = 0;
        for (const EntityPtr& e : unsorted) {
            ++position;
            if (e->IsElement()) {
                out.EntityLine(position, t.elementLabel, *e);
            }
        }
        out.SizeLine(t.totalSize, EntsSize(unsorted, true));
    }
    out.Separator();
}

// More bytes than the report can take: a name's character is at most three bytes of UTF-8, six
// when HTML escapes it, and the rest of a line is its label and two numbers. The report is
// reserved at this size once: an array grown by doubling would copy itself at each step and
// could end up twice as large as the text, while the pages of a reservation that the text never
// reaches are never touched, so they take no memory.
qsizetype Bound(const DistributionResult& result, const ReportTexts& t, bool html) {
    constexpr qsizetype kLine = 128;
    const qsizetype perChar = html ? 6 : 3;
    const qsizetype label =
        3 * std::max({t.containerLabel.size(), t.groupLabel.size(), t.elementLabel.size()});
    const qsizetype texts = 3 * (t.title.size() + t.totalSize.size() + t.freeSize.size() +
                                 t.empty.size() + t.notSorted.size());
    const auto entities = [&](const clsEntities& ents) {
        qsizetype bytes = 0;
        for (const EntityPtr& e : ents) {
            bytes += kLine + label + perChar * e->NameSize();
        }
        return bytes;
    };
    qsizetype bound = 16 * kLine + texts + entities(result.Unsorted);
    for (const CntnrResult& r : result.ResultTable) {
        bound += 8 * kLine + texts + label + perChar * r.Cntnr->ContainerName().size() +
                 entities(r.CntnrEnts);
    }
    return bound;
}

void WriteHtmlHead(ReportLines& out, const ReportTexts& t) {
    out.Line(QStringLiteral("<HTML>"));
    out.Line(QStringLiteral("  <HEAD>"));
    out.Line(QStringLiteral("    <TITLE>") + t.title + QStringLiteral("</TITLE>"));
    out.Line(QStringLiteral("  </HEAD>"));
    out.Line(QStringLiteral("  <BODY BGCOLOR=\"#0000ff\">"));
    out.Line(QStringLiteral("    <FONT COLOR=\"#ffffff\"><B>"));
}

void WriteHtmlFoot(ReportLines& out) {
    out.Line(QStringLiteral("    </B></FONT>"));
    out.Line(QStringLiteral("  </BODY>"));
    out.Line(QStringLiteral("</HTML>"));
}

void WriteReport(ReportLines& out, const ReportTexts& texts, const DistributionResult& result,
                 const QString& closingLine) {
    if (out.html) {
        WriteHtmlHead(out, texts);
    }
    for (const CntnrResult& r : result.ResultTable) {
        WriteContainer(out, texts, r);
    }
    WriteUnsorted(out, texts, result.Unsorted);
    if (!closingLine.isEmpty()) {
        out.Content(out.Name(closingLine));
    }
    if (out.html) {
        WriteHtmlFoot(out);
    }
    out.Flush();
}

}  // namespace

QByteArray ResultReport::Build(const DistributionResult& result, ReportFormat format,
                               const InterfaceStrings& strings, const QLocale& locale,
                               const QString& closingLine) {
    const ReportTexts texts(strings);
    ReportLines out{format == ReportFormat::Html, locale, {}};
    out.text.reserve(Bound(result, texts, out.html) + 6 * closingLine.size());
    WriteReport(out, texts, result, closingLine);
    return std::move(out.text);
}

void ResultReport::Write(const DistributionResult& result, ReportFormat format,
                         const InterfaceStrings& strings, const ByteSink& write,
                         const QLocale& locale, const QString& closingLine) {
    const ReportTexts texts(strings);
    ReportLines out{format == ReportFormat::Html, locale, {}, &write};
    out.text.reserve(ReportLines::kBlock + 4096);
    WriteReport(out, texts, result, closingLine);
}

void ResultReport::WriteToFile(const QString& path, const DistributionResult& result,
                               ReportFormat format, const InterfaceStrings& strings,
                               const QLocale& locale) {
    const QByteArray bytes = Build(result, format, strings, locale);
    if (std::optional<TarvexError> error =
            AtomicFileWriter::Write(path, bytes, str::ReportWriteFailed)) {
        throw std::move(*error);
    }
}

}  // namespace tarvex
