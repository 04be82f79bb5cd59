#include "settings/ProgramDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tarvex {

namespace {

QString& OverrideSlot() {
    static QString value;
    return value;
}

}  // namespace

QString ProgramDirectory::Path() {
    if (!OverrideSlot().isEmpty()) {
        return OverrideSlot();
    }
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

QString ProgramDirectory::FilePath(const QString& fileName) {
    const QString dir = Path();
    return dir.endsWith(u'/') ? dir + fileName : dir + u'/' + fileName;
}

void ProgramDirectory::SetOverride(const QString& directory) {
    OverrideSlot() = directory.isEmpty() ? QString() : QDir::cleanPath(directory);
}

}  // namespace tarvex
