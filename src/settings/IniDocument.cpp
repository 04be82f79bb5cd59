/*
 * Splits a file into classified lines, answers lookups from them and joins them again for saving.
 * Load cuts the bytes at each LF and ParseLine sorts each piece; lookups and edits then go through
 * Blocks, which turns a section name into ranges of positions in lines_. Those positions hold only
 * until a line is inserted or erased, so edits work from back to front or search again. Save does
 * not look at readable_, so a caller has to check IsReadable() before it writes.
 */
#include "settings/IniDocument.h"

#include <QSet>
#include <QStringDecoder>

#include <iterator>

#include "base/AtomicFileWriter.h"
#include "base/InputFile.h"
#include "base/StringNumbers.h"

namespace tarvex {

namespace {

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// The line end between stop and next, as one of three shared texts.
QByteArray LineEnd(const QByteArray& all, qsizetype stop, qsizetype next) {
    static const QByteArray kCrLf("\r\n");
    static const QByteArray kLf("\n");
    static const QByteArray kCr("\r");
    switch (next - stop) {
        case 2:
            return kCrLf;
        case 1:
            // The CR case arises only for a last line that ends in CR with no LF after it; keeping
            // that CR as the line end lets Save write it back.
            return all.at(stop) == '\n' ? kLf : kCr;
        default:
            return {};
    }
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString IniDocument::TrimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text.at(begin))) {
        ++begin;
    }
    while (end > begin && IsBlank(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

IniDocument IniDocument::Load(const QString& path) {
    IniDocument doc;
    InputFile file(path);
    // A missing file stays readable, so that a later Save may create it; a failed read below
    // clears readable_ instead.
    if (file.GetStatus() == InputFile::Status::Missing) {
        return doc;
    }
    const std::optional<QByteArray> read =
        file.IsOpen() ? file.ReadAll(kMaxFileBytes) : std::nullopt;
    if (!read) {
        doc.readable_ = false;
        return doc;
    }
    const QByteArray& all = *read;
    qsizetype start = 0;
    while (start < all.size()) {
        const qsizetype lf = all.indexOf('\n', start);
        // The text of the line ends at stop and the next line begins at next. For "a=1\r\nb", the
        // LF is at 4, so stop goes from 4 back to 3 and next is 5; the difference of 2 tells
        // LineEnd that it was CR LF.
        qsizetype stop = lf < 0 ? all.size() : lf;
        const qsizetype next = lf < 0 ? all.size() : lf + 1;
        if (stop > start && all.at(stop - 1) == '\r') {
            --stop;
        }
        doc.lines_.push_back(
            ParseLine(all.mid(start, stop - start), LineEnd(all, stop, next), start == 0));
        start = next;
    }
    // New lines take the line end of the first line. The default LF stays for an empty file or a
    // single line without an end.
    if (!doc.lines_.empty() && !doc.lines_.front().ending.isEmpty()) {
        doc.newline_ = doc.lines_.front().ending;
    }
    return doc;
}

IniDocument::Line IniDocument::ParseLine(QByteArray bytes, QByteArray ending, bool firstLine) {
    Line line;
    // Decoded like fromLocal8Bit, except that a byte-order mark is kept as a character unless it
    // stands at the start of the file; fromLocal8Bit would drop it in front of every line.
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless |
                                                         QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    line.bytes = std::move(bytes);
    line.ending = std::move(ending);
    // The mark leaves only the decoded text, since with it a first line "[A]" would not start with
    // "[" and would count as an entry. The bytes keep it, so Save writes it back.
    if (firstLine && text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    const QString trimmed = TrimBlanks(text);
    const qsizetype close = trimmed.indexOf(u']');
    if (trimmed.isEmpty()) {
        line.kind = Kind::Blank;
    } else if (trimmed.startsWith(u';')) {
        line.kind = Kind::Comment;
    } else if (trimmed.startsWith(u'[') && close > 0) {
        line.kind = Kind::Header;
        line.name = TrimBlanks(trimmed.mid(1, close - 1));
    } else {
        line.kind = Kind::Entry;
        const qsizetype eq = trimmed.indexOf(u'=');
        line.hasEquals = eq >= 0;
        line.name = line.hasEquals ? TrimBlanks(trimmed.left(eq)) : trimmed;
        line.value = line.hasEquals ? TrimBlanks(trimmed.mid(eq + 1)) : QString();
    }
    return line;
}

// Parsing the new text again gives the line the same kind, name and value that loading it from the
// file would give.
IniDocument::Line IniDocument::MakeLine(const QString& text) const {
    return ParseLine(text.toLocal8Bit(), newline_, false);
}

std::vector<IniDocument::Block> IniDocument::Blocks(const QString& section) const {
    const QString name = TrimBlanks(section);
    std::vector<Block> blocks;
    bool open = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Kind::Header) {
            continue;
        }
        if (open) {
            blocks.back().end = i;
        }
        open = SameName(lines_[i].name, name);
        if (open) {
            blocks.push_back({i, lines_.size()});
        }
    }
    return blocks;
}

// The key must come trimmed. An entry without "=" matches by its whole text, so Find and SetEntry
// test hasEquals as well, while RemoveKey takes such lines too.
bool IniDocument::IsKeyEntry(const Line& line, const QString& key) const {
    return line.kind == Kind::Entry && SameName(line.name, key);
}

std::optional<QString> IniDocument::Find(const QString& section, const QString& key) const {
    const QString name = TrimBlanks(key);
    for (const Block& block : Blocks(section)) {
        for (size_t i = block.begin + 1; i < block.end; ++i) {
            if (lines_[i].hasEquals && IsKeyEntry(lines_[i], name)) {
                return lines_[i].value;
            }
        }
    }
    return std::nullopt;
}

bool IniDocument::HasSection(const QString& section) const {
    return !Blocks(section).empty();
}

QStringList IniDocument::SectionNames() const {
    QStringList names;
    QSet<QString> seen;
    for (const Line& line : lines_) {
        // Names are compared case-folded, as a set lookup needs equal texts, but listed as first
        // spelled.
        if (line.kind == Kind::Header && !seen.contains(line.name.toCaseFolded())) {
            seen.insert(line.name.toCaseFolded());
            names.append(line.name);
        }
    }
    return names;
}

QList<IniDocument::Entry> IniDocument::Entries(const QString& section) const {
    QList<Entry> entries;
    for (const Block& block : Blocks(section)) {
        for (size_t i = block.begin + 1; i < block.end; ++i) {
            const Line& line = lines_[i];
            if (line.kind == Kind::Entry) {
                // A line without "=" still adds an empty entry, so it counts in the length of the
                // list.
                entries.append(line.hasEquals ? Entry{line.name, line.value} : Entry{});
            }
        }
    }
    return entries;
}

void IniDocument::SetEntry(const QString& section, const QString& key, const QString& value) {
    const QString name = TrimBlanks(key);
    std::vector<Block> blocks = Blocks(section);
    for (const Block& block : blocks) {
        for (size_t i = block.begin + 1; i < block.end; ++i) {
            Line& line = lines_[i];
            if (line.hasEquals && IsKeyEntry(line, name)) {
                // MakeLine gives the line the document's line end, so the line's own is put aside
                // and restored; a last line without an end stays that way.
                QByteArray ending = line.ending;
                line = MakeLine(line.name + u'=' + value);
                line.ending = std::move(ending);
                return;
            }
        }
    }
    if (blocks.empty()) {
        AppendSection(section);
        blocks = Blocks(section);
    }
    // The key goes into the first block, behind its last entry, so blank lines and comments that
    // close the section stay below it.
    InsertLine(LastEntryOrHeader(blocks.front()) + 1, name + u'=' + value);
}

bool IniDocument::RemoveKey(const QString& section, const QString& key) {
    const QString name = TrimBlanks(key);
    std::vector<size_t> doomed;
    for (const Block& block : Blocks(section)) {
        for (size_t i = block.begin + 1; i < block.end; ++i) {
            if (IsKeyEntry(lines_[i], name)) {
                doomed.push_back(i);
            }
        }
    }
    // Erasing from the back keeps the remaining positions right: with 2 and 5 doomed, erasing 2
    // first would move the other line to 4.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    return !doomed.empty();
}

bool IniDocument::RemoveSection(const QString& section) {
    const std::vector<Block> blocks = Blocks(section);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(it->begin),
                     lines_.begin() + static_cast<std::ptrdiff_t>(it->end));
    }
    return !blocks.empty();
}

void IniDocument::AppendSection(const QString& section) {
    // A blank line sets the new header apart, unless the file is empty or already ends with one.
    if (!lines_.empty() && lines_.back().kind != Kind::Blank) {
        InsertLine(lines_.size(), QString());
    }
    InsertLine(lines_.size(), u'[' + TrimBlanks(section) + u']');
}

void IniDocument::ReplaceSection(const QString& section, const QStringList& lines) {
    std::vector<Block> blocks = Blocks(section);
    if (blocks.empty()) {
        AppendSection(section);
        blocks = Blocks(section);
    }
    // Every block but the first goes, header included, last one first. The first lies in front of
    // them all, so its positions still hold afterwards.
    for (auto it = blocks.rbegin(); it != std::prev(blocks.rend()); ++it) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(it->begin),
                     lines_.begin() + static_cast<std::ptrdiff_t>(it->end));
    }
    const Block& first = blocks.front();
    // Blank lines at the end of the block survive, so the new lines stay separated from the next
    // header.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first.begin + 1),
                 lines_.begin() + static_cast<std::ptrdiff_t>(TrailingBlanksStart(first)));
    for (qsizetype j = 0; j < lines.size(); ++j) {
        InsertLine(first.begin + 1 + static_cast<size_t>(j), lines.at(j));
    }
}

size_t IniDocument::LastEntryOrHeader(const Block& block) const {
    size_t last = block.begin;
    for (size_t i = block.begin + 1; i < block.end; ++i) {
        if (lines_[i].kind == Kind::Entry) {
            last = i;
        }
    }
    return last;
}

size_t IniDocument::TrailingBlanksStart(const Block& block) const {
    size_t start = block.end;
    // The bound keeps the result behind the header: a block {0, 3} with only blank lines gives 1,
    // and ReplaceSection then erases nothing.
    while (start > block.begin + 1 && lines_[start - 1].kind == Kind::Blank) {
        --start;
    }
    return start;
}

void IniDocument::InsertLine(size_t at, const QString& text) {
    // A last line may have no line end; without one added here, "b=2" and a new "c=3" would run
    // together as "b=2c=3".
    if (at > 0 && lines_[at - 1].ending.isEmpty()) {
        lines_[at - 1].ending = newline_;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), MakeLine(text));
}

bool IniDocument::Save(const QString& path) const {
    QByteArray bytes;
    for (const Line& line : lines_) {
        bytes += line.bytes + line.ending;
    }
    // An empty result from Write means success.
    return !AtomicFileWriter::Write(path, bytes, str::SaveFailed).has_value();
}

}  // namespace tarvex
