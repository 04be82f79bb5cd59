#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <utility>

namespace tarvex {

// Reads and writes one INI file through a current file and a current section, by the rules of
// the classic profile functions: section and key names without regard to case, values trimmed
// and unquoted, the first of repeated keys wins, values cut to 254 characters. QSettings is not
// used because it differs on all of these. Nothing here throws: reads fall back to a default and
// failed writes change nothing.
class CINIFile {
public:
    // Makes rValue the current file and empties the current section.
    void setFile(const QString& rValue);
    const QString& file() const { return file_; }

    void setSection(const QString& rValue) { section_ = rValue; }
    const QString& section() const { return section_; }

    // The value of a key of the current section, or the empty text when anything is missing.
    QString values(const QString& ValueName) const;
    // Writes a value, creating the key, the section or the file where needed.
    void setValues(const QString& ValueName, const QVariant& rValue);

    // Like values with Default in place of the empty text; Failed becomes -1 when the default
    // was returned and 0 when a value was found.
    QString getValue(const QString& ValueName, const QString& Default, int16_t& Failed) const;

    void addSection(const QString& Name, int16_t SetAsCurrent);
    void deleteSection(const QString& SectionName);
    void deleteKey(const QString& KeyName);

    // Each returns the count of entries, or -1 (and leaves ArrayResult alone) when there are none.
    int16_t enumSections(QStringList& ArrayResult) const;
    int16_t enumSectionKeys(QStringList& ArrayResult) const;
    int16_t enumSectionValues(QStringList& ArrayResult) const;
    int16_t enumSectionValuePairs(std::pair<QStringList, QStringList>& ArrayResult) const;

    // Replaces the whole current section by entries of the form key=value.
    void writeSection(const QStringList& rValue);

    // Asks the system to write the current file's cached data to disk.
    void flush() const;

    // The longest value that a read returns, in characters.
    static constexpr int kMaxValueLength = 254;

private:
    QString file_;
    QString section_;
};

}  // namespace tarvex
