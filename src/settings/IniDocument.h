#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex {

// The lines of one INI file, each classified as blank, comment (";"), section header ("[name]")
// or entry ("key=value"), for reading and for editing in place. Lines keep their bytes and their
// own line ends, so an edit rewrites only the lines it touches. Section and key names match
// without regard to case; a section is every header of its name together with the lines up to
// the next header, so repeated headers of one name form one section. Lines before the first
// header belong to no section.
class IniDocument {
public:
    struct Entry {
        QString key;    // empty for a line without "="
        QString value;  // the text behind the first "=", blanks trimmed, quotes kept
    };

    // A missing file gives an empty document; a file that exists but cannot be read, is no
    // regular file (a FIFO would block, a device might never end) or is longer than
    // kMaxFileBytes gives an empty document that IsReadable() reports, so that no write
    // replaces it.
    static IniDocument Load(const QString& path);
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;
    bool IsReadable() const { return readable_; }

    // The value of the first entry of the key in the section, or nothing when there is none.
    std::optional<QString> Find(const QString& section, const QString& key) const;
    bool HasSection(const QString& section) const;
    // Each name once, spelled as at its first header, in file order.
    QStringList SectionNames() const;
    QList<Entry> Entries(const QString& section) const;

    // The first entry of the key gets the value (the key keeps its spelling in the file); a
    // missing key is added after the section's last entry, a missing section at the end.
    void SetEntry(const QString& section, const QString& key, const QString& value);
    // Removes every entry of the key from the section; false when there was none.
    bool RemoveKey(const QString& section, const QString& key);
    // Removes every header of the section with its lines; false when there was none.
    bool RemoveSection(const QString& section);
    void AppendSection(const QString& section);
    // The section's entries and comments give way to the given lines, under its first header.
    void ReplaceSection(const QString& section, const QStringList& lines);

    // Writes the whole document through a temporary file; false when that failed, and then the
    // file is as it was.
    bool Save(const QString& path) const;

    // Removes blanks (spaces and tabs) at both ends.
    static QString TrimBlanks(const QString& text);

private:
    enum class Kind { Blank, Comment, Header, Entry };

    struct Line {
        QByteArray bytes;   // the line without its line end
        QByteArray ending;  // "\r\n", "\n", or empty for a last line without one
        Kind kind = Kind::Blank;
        QString name;  // section name of a header; key of an entry (the whole text without "=")
        QString value;
        bool hasEquals = false;
    };

    // A header and the lines after it up to the next header: [begin, end).
    struct Block {
        size_t begin;
        size_t end;
    };

    static Line ParseLine(QByteArray bytes, QByteArray ending, bool firstLine);
    Line MakeLine(const QString& text) const;
    std::vector<Block> Blocks(const QString& section) const;
    bool IsKeyEntry(const Line& line, const QString& key) const;
    size_t LastEntryOrHeader(const Block& block) const;
    size_t TrailingBlanksStart(const Block& block) const;
    void InsertLine(size_t at, const QString& text);

    std::vector<Line> lines_;
    QByteArray newline_ = "\n";
    bool readable_ = true;
};

}  // namespace tarvex
