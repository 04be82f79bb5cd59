/*
 * Reads the program's settings through one ini_ object. The constructors fetch the three file
 * names once and expand them, while StartDir and FollowLinks look their values up on every call.
 * The selected section is state that all reads share, so each one sets its section before asking
 * for a key.
 */
#include "settings/Settings.h"

#include "settings/ProgramDirectory.h"

namespace tarvex {

Settings::Settings() : Settings(ProgramDirectory::ConfigFilePath(FileName())) {}

Settings::Settings(const QString& iniPath) {
    ini_.setFile(iniPath);
    // The placeholder stands for the directory where the program keeps files of that kind: its
    // own, or for an installed copy the configuration or the data directory.
    const QString config = ProgramDirectory::ConfigPath();
    // For a copy that keeps its files elsewhere, this call also tries to create the data
    // directory, even if no value uses the placeholder.
    const QString data = ProgramDirectory::DataPath();
    lngFileName_ = ReadExpanded(QStringLiteral("Language"), QStringLiteral("LngFileName"), config);
    cntrsFileName_ = ReadExpanded(QStringLiteral("Files"), QStringLiteral("CntnrsFileName"), data);
    entsFileName_ = ReadExpanded(QStringLiteral("Files"), QStringLiteral("EntsFileName"), data);
}

QString Settings::StartDir() {
    ini_.setSection(QStringLiteral("Main"));
    return ini_.values(QStringLiteral("StartDir"));
}

bool Settings::FollowLinks() {
    ini_.setSection(QStringLiteral("Main"));
    const QString value = ini_.values(QStringLiteral("FollowLinks"));
    bool whole = false;
    const qlonglong number = value.toLongLong(&whole);
    // A number decides alone, so "0" is false; "1.5" does not parse and falls through to the
    // words.
    if (whole) {
        return number != 0;
    }
    for (const char* word : {"true", "yes", "on"}) {
        if (value.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QString Settings::ReadExpanded(const QString& section, const QString& key,
                               const QString& directory) {
    ini_.setSection(section);
    return ExpandPath(ini_.values(key), directory);
}

QString Settings::ExpandPath(const QString& value, const QString& programDirectory) {
    static const QString placeholder = QStringLiteral("%tarvexpath%");
    const qsizetype at = value.indexOf(placeholder, 0, Qt::CaseInsensitive);
    if (at < 0) {
        return value;
    }
    // No separator is added: with "/opt/t", "%tarvexpath%/a.lng" gives "/opt/t/a.lng".
    return programDirectory + value.mid(at + placeholder.size());
}

}  // namespace tarvex
