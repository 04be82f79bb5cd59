#include "settings/CINIFile.h"

#include <QFile>

#include <optional>

namespace tarvex {

namespace {

// Lines of an INI file as 8-bit text in the system's encoding; empty when it cannot be read.
QStringList ReadLines(const QString& path) {
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString text = QString::fromLocal8Bit(f.readAll());
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }
    return lines;
}

// The name of a section header line ("[name]"); nothing for any other line.
std::optional<QString> SectionHeaderName(const QString& line) {
    const QString t = line.trimmed();
    const qsizetype close = t.indexOf(u']');
    if (!t.startsWith(u'[') || close < 0) {
        return std::nullopt;
    }
    return t.mid(1, close - 1).trimmed();
}

QString Unquote(const QString& value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == u'"' || value.front() == u'\'')) {
        return value.mid(1, value.size() - 2);
    }
    return value;
}

QString CutToMaxLength(const QString& value) {
    if (value.size() <= CINIFile::kMaxValueLength) {
        return value;
    }
    qsizetype length = CINIFile::kMaxValueLength;
    if (value.at(length - 1).isHighSurrogate()) {
        --length;  // never split a character in two
    }
    return value.left(length);
}

}  // namespace

void CINIFile::setFile(const QString& rValue) {
    file_ = rValue;
    section_.clear();
}

QString CINIFile::values(const QString& ValueName) const {
    bool inSection = false;
    for (const QString& line : ReadLines(file_)) {
        if (const auto header = SectionHeaderName(line)) {
            inSection = header->compare(section_, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) {
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0 || line.left(eq).trimmed().compare(ValueName.trimmed(), Qt::CaseInsensitive)) {
            continue;
        }
        return CutToMaxLength(Unquote(line.mid(eq + 1).trimmed()));
    }
    return {};
}

}  // namespace tarvex
