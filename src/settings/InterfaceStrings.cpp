#include "settings/InterfaceStrings.h"

#include <exception>

#include "base/DefaultStrings.h"
#include "settings/CINIFile.h"
#include "settings/ProgramDirectory.h"

namespace tarvex {

InterfaceStrings::InterfaceStrings(QString lngFileName) : lngFileName_(std::move(lngFileName)) {}

QString InterfaceStrings::StringFromIniFile(int SNum) const {
    if (!lngFileName_.isEmpty()) {
        // Error messages come through here too, often while memory is short: a lookup that
        // fails for any reason gives the default rather than a second error.
        try {
            CINIFile ini;
            ini.setFile(lngFileName_.contains(u'/')
                            ? lngFileName_
                            : ProgramDirectory::ConfigFilePath(lngFileName_));
            ini.setSection(QStringLiteral("Strings"));
            QString value = ini.values(u'S' + QString::number(SNum));
            if (!value.isEmpty()) {
                return value;
            }
        } catch (const std::exception&) {
        }
    }
    return DefaultStrings::Text(SNum);
}

QString InterfaceStrings::Message(const TarvexError& error) const {
    return TarvexError::Fill(StringFromIniFile(error.StringNumber()), error.Args());
}

}  // namespace tarvex
