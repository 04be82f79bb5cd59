#include "settings/ProgramDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <unistd.h>

namespace tarvex {

namespace {

struct Override {
    QString directory;
    ProgramDirectory::Access access = ProgramDirectory::Access::AsFound;
};

Override& OverrideSlot() {
    static Override value;
    return value;
}

// The answer of the file system for the last directory asked about.
struct WritableCache {
    QString directory;
    bool writable = false;
};

WritableCache& Cache() {
    static WritableCache cache;
    return cache;
}

QString Join(const QString& dir, const QString& fileName) {
    return dir.endsWith(u'/') ? dir + fileName : dir + u'/' + fileName;
}

// An XDG base directory: the variable when it holds an absolute path, else the fallback below
// the home directory, as the XDG base directory rules have it.
QString BaseDirectory(const char* variable, const QString& fallbackBelowHome) {
    const QString value = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(value)) {
        return QDir::cleanPath(value);
    }
    return QDir::cleanPath(QDir::homePath() + u'/' + fallbackBelowHome);
}

bool KeepsFilesNextToItself() {
    return ProgramDirectory::IsWritable() && !ProgramDirectory::IsInstalled();
}

}  // namespace

QString ProgramDirectory::Path() {
    if (!OverrideSlot().directory.isEmpty()) {
        return OverrideSlot().directory;
    }
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

bool ProgramDirectory::IsWritable() {
    switch (OverrideSlot().access) {
        case Access::Writable:
            return true;
        case Access::ReadOnly:
            return false;
        case Access::AsFound:
            break;
    }
    const QString dir = Path();
    WritableCache& cache = Cache();
    if (cache.directory != dir) {
        cache.directory = dir;
        cache.writable = ::access(QFile::encodeName(dir).constData(), W_OK) == 0;
    }
    return cache.writable;
}

bool ProgramDirectory::IsInstalled() {
    return QFileInfo(Path() + QStringLiteral("/../share/tarvex")).isDir();
}

QString ProgramDirectory::ConfigPath() {
    if (KeepsFilesNextToItself()) {
        return Path();
    }
    return BaseDirectory("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/tarvex");
}

QString ProgramDirectory::DataPath() {
    if (KeepsFilesNextToItself()) {
        return Path();
    }
    const QString dir =
        BaseDirectory("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/tarvex");
    // Best effort: a directory that cannot be made shows when a file in it cannot be written.
    QDir().mkpath(dir);
    return dir;
}

QString ProgramDirectory::ConfigFilePath(const QString& fileName) {
    return Join(ConfigPath(), fileName);
}

QString ProgramDirectory::DataFilePath(const QString& fileName) {
    return Join(DataPath(), fileName);
}

void ProgramDirectory::SetOverride(const QString& directory, Access access) {
    OverrideSlot() =
        directory.isEmpty() ? Override{} : Override{QDir::cleanPath(directory), access};
}

}  // namespace tarvex
