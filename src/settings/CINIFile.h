#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <utility>

namespace tarvex {

// Reads and writes one INI file through a current file and a current section, by the rules of
// the classic profile functions: section and key names without regard to case, values trimmed
// and unquoted, the first of repeated keys wins, values cut to 254 characters. QSettings is not
// used because it differs on all of these. Lines starting with ";" are comments, and lines in
// front of the first header belong to no section. Nothing here throws or reports: reads fall back
// to a default, and a write that cannot be done (no file name, an unwritable or unreadable file, a
// line break in a name or value) changes nothing. Every write replaces the file as a whole
// through a temporary file and keeps the lines it does not touch as they were.
class CINIFile {
public:
    // Makes rValue the current file and empties the current section.
    void setFile(const QString& rValue);
    const QString& file() const { return file_; }

    void setSection(const QString& rValue) { section_ = rValue; }
    const QString& section() const { return section_; }

    // The value of a key of the current section, or the empty text when anything is missing.
    QString values(const QString& ValueName) const;
    // Writes a value, creating the key, the section or the file where needed. A value that reading
    // would change (blanks at either end, a pair of enclosing quotes) is written in double quotes.
    void setValues(const QString& ValueName, const QVariant& rValue);

    // Like values with Default in place of the empty text; Failed becomes -1 when the default
    // was returned (no key, or an empty value) and 0 when a value was found.
    QString getValue(const QString& ValueName, const QString& Default, int16_t& Failed) const;

    // Adds an empty section at the end of the file unless one of that name exists; a non-zero
    // SetAsCurrent makes it the current section either way.
    void addSection(const QString& Name, int16_t SetAsCurrent);
    // Remove the section with all its lines, or every entry of the key in the current section.
    void deleteSection(const QString& SectionName);
    void deleteKey(const QString& KeyName);

    // Each fills ArrayResult and returns the count of entries; when there are none (or more than a
    // 16-bit count holds) it returns -1 and empties ArrayResult. Keys and values are trimmed,
    // values keep their quotes and their length; an entry without "=" gives empty texts.
    int16_t enumSections(QStringList& ArrayResult) const;
    int16_t enumSectionKeys(QStringList& ArrayResult) const;
    int16_t enumSectionValues(QStringList& ArrayResult) const;
    int16_t enumSectionValuePairs(std::pair<QStringList, QStringList>& ArrayResult) const;

    // Replaces the entries and comments of the current section by lines of the form key=value,
    // creating the section where needed; blank entries are left out.
    void writeSection(const QStringList& rValue);

    // Asks the system to write the current file's cached data to disk.
    void flush() const;

    // The longest value that a read returns, in characters (Unicode code points).
    static constexpr int kMaxValueLength = 254;

private:
    std::optional<QString> Read(const QString& ValueName) const;

    QString file_;
    QString section_;
};

}  // namespace tarvex
