#pragma once

#include <QString>

#include "settings/CINIFile.h"

namespace tarvex {

// The settings file "Tarvex.ini" next to the program (for an installed copy, in its configuration
// directory), read at start-up and never written: the language file, the two record files, the
// starting directory of the catalogue scan and how it sizes links.
class Settings {
public:
    // Opens the settings file of the program's configuration directory and reads the three file
    // names.
    Settings();
    // The same for a settings file elsewhere.
    explicit Settings(const QString& iniPath);

    const QString& LngFileName() const { return lngFileName_; }
    const QString& CntrsFileName() const { return cntrsFileName_; }
    const QString& EntsFileName() const { return entsFileName_; }

    // "Main"/"StartDir" as written, without path expansion.
    QString StartDir();
    // "Main"/"FollowLinks": whether the scan sizes a link to a file by its target rather than as
    // the link itself. True for a non-zero whole number (the flags of the record files use -1)
    // and for "true", "yes" or "on" in any letter case; false when missing or anything else.
    bool FollowLinks();

    // Replaces the first "%tarvexpath%" (any case) and everything before it by the program's
    // directory; a value without the placeholder is returned unchanged.
    static QString ExpandPath(const QString& value, const QString& programDirectory);

    static QString FileName() { return QStringLiteral("Tarvex.ini"); }

private:
    QString ReadExpanded(const QString& section, const QString& key, const QString& directory);

    CINIFile ini_;
    QString lngFileName_;
    QString cntrsFileName_;
    QString entsFileName_;
};

}  // namespace tarvex
