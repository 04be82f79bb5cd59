// Writes the input to an INI file and reads it through every reading operation of CINIFile, with
// section and key names taken from the input itself, checking what the readers promise; then
// writes a value taken from the input and checks that it reads back or that nothing changed.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "settings/CINIFile.h"

namespace {

using tarvex::CINIFile;

constexpr qsizetype kNamesPerKind = 4;

const QString& IniPath() {
    static const QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    return path;
}

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void WriteFile(const QByteArray& bytes) {
    QFile file(IniPath());
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Require(file.write(bytes) == bytes.size());
}

QByteArray ReadFile() {
    QFile file(IniPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qsizetype CodePoints(const QString& text) {
    return text.toUcs4().size();
}

// The text between "[" and "]" and the text in front of "=" of the first lines, untrimmed, so
// that the names carry whatever blanks, cases and characters the input has.
std::pair<QStringList, QStringList> NamesOf(const QString& text) {
    QStringList sections = {QString()};
    QStringList keys;
    for (const QString& line : text.split(u'\n')) {
        const qsizetype open = line.indexOf(u'[');
        const qsizetype close = line.indexOf(u']', open + 1);
        if (open >= 0 && close > open && sections.size() < kNamesPerKind) {
            sections.append(line.mid(open + 1, close - open - 1));
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && keys.size() < kNamesPerKind) {
            keys.append(line.left(eq));
        }
    }
    return {sections, keys};
}

void CheckKey(const CINIFile& ini, const QString& key) {
    const QString value = ini.values(key);
    Require(CodePoints(value) <= CINIFile::kMaxValueLength);
    static const QString fallback = QStringLiteral("\x01 default");
    int16_t failed = 1;
    const QString got = ini.getValue(key, fallback, failed);
    Require(failed == (value.isEmpty() ? -1 : 0));
    Require(got == (value.isEmpty() ? fallback : value));
}

void CheckSection(CINIFile& ini, const QString& section, const QStringList& keys) {
    ini.setSection(section);
    std::pair<QStringList, QStringList> pairs;
    const int16_t count = ini.enumSectionValuePairs(pairs);
    Require(count == -1 ? pairs.first.isEmpty() && pairs.second.isEmpty()
                        : count == pairs.first.size() && count == pairs.second.size());
    QStringList single;
    Require(ini.enumSectionKeys(single) == count && single == pairs.first);
    Require(ini.enumSectionValues(single) == count && single == pairs.second);
    for (const QString& key : keys) {
        CheckKey(ini, key);
    }
    for (const QString& key : pairs.first.mid(0, kNamesPerKind)) {
        CheckKey(ini, key);
    }
}

// A written value reads back as written, or the write was refused and the file is unchanged.
void CheckWrite(CINIFile& ini, const QString& section, const QString& key, const QString& value) {
    ini.setSection(section);
    const QByteArray before = ReadFile();
    ini.setValues(key, value);
    Require(ReadFile() == before || ini.values(key) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    WriteFile(bytes);
    const QString text = QString::fromLocal8Bit(bytes);
    const auto [sections, keys] = NamesOf(text);

    CINIFile ini;
    ini.setFile(IniPath());
    QStringList names;
    const int16_t count = ini.enumSections(names);
    Require(count == -1 ? names.isEmpty() : count == names.size());
    for (const QString& section : sections + names.mid(0, kNamesPerKind)) {
        CheckSection(ini, section, keys);
    }
    QString value = text.right(40);
    if (!value.isEmpty() && value.front().isLowSurrogate()) {
        value.remove(0, 1);  // the cut split a character in two
    }
    CheckWrite(ini, sections.value(sections.size() - 1), keys.value(0, QStringLiteral("k")), value);
    return 0;
}
