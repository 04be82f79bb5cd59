/*
 * Reads and edits an INI file through a path and a current section, the only state the methods
 * here share. No document is kept between calls: a lookup loads the file again, and an edit loads
 * it, changes it and saves it at once through Change. Names and texts that would break the line
 * structure are refused before the file is touched, without a report to the caller. The listing
 * methods hand their results through Counted, which turns an empty or oversized list into -1.
 */
#include "settings/CINIFile.h"

#include <QFile>
#include <QMetaType>

#include <unistd.h>

#include <limits>

#include "settings/IniDocument.h"
#include "settings/NumberText.h"

namespace tarvex {

namespace {

bool IsQuote(QChar c) {
    return c == u'"' || c == u'\'';
}

bool EnclosedInQuotes(const QString& value) {
    // The length check keeps a lone quote character from counting as both the opening and the
    // closing one. Both ends must be the same kind of quote.
    return value.size() >= 2 && IsQuote(value.front()) && value.front() == value.back();
}

QString Unquote(const QString& value) {
    return EnclosedInQuotes(value) ? value.mid(1, value.size() - 2) : value;
}

// The first kMaxValueLength characters, counting a surrogate pair as the one character it is.
QString CutToMaxLength(const QString& value) {
    qsizetype end = 0;
    for (int count = 0; end < value.size() && count < CINIFile::kMaxValueLength; ++count) {
        const bool pair = value.at(end).isHighSurrogate() && end + 1 < value.size() &&
                          value.at(end + 1).isLowSurrogate();
        // A pair moves end by two but count by one, so the cut never falls between its halves.
        end += pair ? 2 : 1;
    }
    return value.left(end);
}

// Reading trims blanks and drops a pair of enclosing quotes; a value that either would change
// goes into double quotes, which reading removes again.
QString EncodeValue(const QString& value) {
    if (value.isEmpty()) {
        return value;
    }
    const bool blankAtEnd = IniDocument::TrimBlanks(value).size() != value.size();
    // A value such as 'a' with its own quotes is stored as "'a'"; reading removes only the outer
    // pair and gives 'a' back.
    if (blankAtEnd || EnclosedInQuotes(value)) {
        return u'"' + value + u'"';
    }
    return value;
}

bool HasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

bool IsSectionName(const QString& name) {
    // A line break would split the header over two lines, and a "]" would end the name early.
    return !HasLineBreak(name) && !name.contains(u']');
}

// A name that reads back as the key it is: not empty, no "=", and not taken for a header or a
// comment.
bool IsKeyName(const QString& name) {
    const QString key = IniDocument::TrimBlanks(name);
    return !key.isEmpty() && !HasLineBreak(key) && !key.contains(u'=') && !key.startsWith(u'[') &&
           !key.startsWith(u';');
}

QString VariantText(const QVariant& value) {
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        return NumberText::Format(value.toDouble());
    }
    return value.toString();
}

// Loads the file, lets edit change the document and writes it back when edit reports a change.
// A file that exists but cannot be read is never replaced.
template <typename Edit>
void Change(const QString& path, Edit edit) {
    if (path.isEmpty()) {
        return;
    }
    IniDocument doc = IniDocument::Load(path);
    // The edit does not run on an unreadable document, and when it returns false the file is not
    // rewritten.
    if (doc.IsReadable() && edit(doc)) {
        doc.Save(path);
    }
}

// The count has to fit in 16 bits: 32767 items are returned as such, while 32768 give -1 and an
// empty list, just as no items do.
int16_t Counted(QStringList items, QStringList& ArrayResult) {
    if (items.isEmpty() || items.size() > std::numeric_limits<int16_t>::max()) {
        ArrayResult.clear();
        return -1;
    }
    ArrayResult = std::move(items);
    return static_cast<int16_t>(ArrayResult.size());
}

}  // namespace

void CINIFile::setFile(const QString& rValue) {
    file_ = rValue;
    // The section belonged to the previous file, so a section has to be chosen after the file, not
    // before it.
    section_.clear();
}

std::optional<QString> CINIFile::Read(const QString& ValueName) const {
    if (file_.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QString> raw = IniDocument::Load(file_).Find(section_, ValueName);
    if (!raw) {
        return std::nullopt;
    }
    // Quotes are removed before the cut, so they do not use up any of the permitted length.
    QString value = CutToMaxLength(Unquote(*raw));
    // An empty value counts as missing, also when it was written as a pair of quotes with nothing
    // between. getValue then returns its default and reports -1.
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value;
}

QString CINIFile::values(const QString& ValueName) const {
    return Read(ValueName).value_or(QString());
}

QString CINIFile::getValue(const QString& ValueName, const QString& Default,
                           int16_t& Failed) const {
    const std::optional<QString> value = Read(ValueName);
    Failed = value ? 0 : -1;
    return value.value_or(Default);
}

void CINIFile::setValues(const QString& ValueName, const QVariant& rValue) {
    const QString text = VariantText(rValue);
    // The text is checked as well as the names, because a line break in it would put the rest of
    // the value on a line of its own.
    if (!IsSectionName(section_) || !IsKeyName(ValueName) || HasLineBreak(text)) {
        return;
    }
    Change(file_, [&](IniDocument& doc) {
        doc.SetEntry(section_, ValueName, EncodeValue(text));
        return true;
    });
}

void CINIFile::addSection(const QString& Name, int16_t SetAsCurrent) {
    if (IsSectionName(Name)) {
        Change(file_, [&](IniDocument& doc) {
            // Returning false for a section that already exists spares the file a rewrite.
            if (doc.HasSection(Name)) {
                return false;
            }
            doc.AppendSection(Name);
            return true;
        });
    }
    // Done whether or not a section was added, so this also selects one that already exists.
    if (SetAsCurrent != 0) {
        section_ = Name;
    }
}

void CINIFile::deleteSection(const QString& SectionName) {
    // The current section stays selected even when it is the one removed.
    Change(file_, [&](IniDocument& doc) { return doc.RemoveSection(SectionName); });
}

void CINIFile::deleteKey(const QString& KeyName) {
    Change(file_, [&](IniDocument& doc) { return doc.RemoveKey(section_, KeyName); });
}

int16_t CINIFile::enumSections(QStringList& ArrayResult) const {
    return Counted(IniDocument::Load(file_).SectionNames(), ArrayResult);
}

int16_t CINIFile::enumSectionKeys(QStringList& ArrayResult) const {
    std::pair<QStringList, QStringList> pairs;
    // Going through the pairs keeps keys and values in the same order, so an index from this list
    // also fits the one from enumSectionValues. A list already cleared there comes out as -1 here
    // too.
    enumSectionValuePairs(pairs);
    return Counted(std::move(pairs.first), ArrayResult);
}

int16_t CINIFile::enumSectionValues(QStringList& ArrayResult) const {
    std::pair<QStringList, QStringList> pairs;
    enumSectionValuePairs(pairs);
    return Counted(std::move(pairs.second), ArrayResult);
}

int16_t CINIFile::enumSectionValuePairs(std::pair<QStringList, QStringList>& ArrayResult) const {
    QStringList keys;
    QStringList values;
    for (const IniDocument::Entry& entry : IniDocument::Load(file_).Entries(section_)) {
        keys.append(entry.key);
        // Taken as the document gives it, without the unquoting and the length cut that Read
        // applies.
        values.append(entry.value);
    }
    const int16_t count = Counted(std::move(keys), ArrayResult.first);
    // Both lists have the same length, so they are kept or cleared together and the count of the
    // keys serves for both.
    Counted(std::move(values), ArrayResult.second);
    return count;
}

void CINIFile::writeSection(const QStringList& rValue) {
    QStringList lines;
    for (const QString& entry : rValue) {
        const QString line = IniDocument::TrimBlanks(entry);
        // One bad entry rejects the whole call before anything is written. A line starting with
        // "[" would read back as a header and begin another section. Blank entries are merely left
        // out.
        if (HasLineBreak(line) || line.startsWith(u'[')) {
            return;
        }
        if (!line.isEmpty()) {
            lines.append(line);
        }
    }
    if (!IsSectionName(section_)) {
        return;
    }
    Change(file_, [&](IniDocument& doc) {
        doc.ReplaceSection(section_, lines);
        return true;
    });
}

// Edits are saved as they are made, so what remains is to have the system write its cached data to
// disk. fsync works on the file behind the descriptor, which is why one opened afresh for reading
// will do. Without a path, or when the file does not open, nothing happens.
void CINIFile::flush() const {
    QFile f(file_);
    if (!file_.isEmpty() && f.open(QIODevice::ReadOnly)) {
        ::fsync(f.handle());
    }
}

}  // namespace tarvex
