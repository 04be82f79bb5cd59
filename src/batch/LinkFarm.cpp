#include "batch/LinkFarm.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/StringNumbers.h"
#include "batch/ListFiles.h"

namespace tarvex {

namespace {

QString Absolute(const QString& name) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(name));
}

// Makes every folder on the way to path, inside the farm.
int MakeParents(const QByteArray& root, const QByteArray& below) {
    qsizetype slash = below.indexOf('/');
    while (slash >= 0) {
        const QByteArray dir = root + '/' + below.left(slash);
        if (mkdir(dir.constData(), 0777) != 0 && errno != EEXIST) {
            return errno;
        }
        slash = below.indexOf('/', slash + 1);
    }
    return 0;
}

bool HardLinkRefused(int error) {
    return error == EXDEV || error == EPERM || error == EMLINK || error == ENOTSUP ||
           error == EACCES;
}

}  // namespace

LinkFarm::LinkFarm(const clsEntities& tree, const ListForms& forms, ImagePaths paths,
                   bool hardLinks)
    : forms_(forms), paths_(std::move(paths)), hardLinks_(hardLinks) {
    for (const EntityPtr& e : tree) {
        byName_.insert(e->EntityName(), e.get());
    }
}

std::optional<TarvexError> LinkFarm::Problem(const QString& directory) {
    const QDir dir(directory);
    if (!dir.exists() || QFileInfo::exists(dir.filePath(MarkerName()))) {
        return std::nullopt;
    }
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        if (!e.startsWith(OutputSet::StagingPrefix())) {
            return TarvexError(str::BatchLinkFarmForeign, {directory});
        }
    }
    return std::nullopt;
}

bool LinkFarm::IsFarmFolderName(const QString& name) {
    static const QRegularExpression numbered(QStringLiteral("^[0-9]{2,}-"));
    return numbered.match(name).hasMatch();
}

void LinkFarm::AddTo(OutputSet& outputs, const QString& directory,
                     const DistributionResult& result) {
    const OutputSet::Failure failure{str::BatchLinkFarmFailed, directory};
    outputs.AddDirectory(directory, failure);
    outputs.AddFile(directory + u'/' + MarkerName(),
                    "The NN-* folders here are link farms of tarvex-batch; its next run into this "
                    "directory replaces them.\n",
                    failure);
    QSet<QString> written;
    const int count = static_cast<int>(result.ResultTable.size());
    for (int i = 0; i < count; ++i) {
        const CntnrResult& r = result.ResultTable[static_cast<size_t>(i)];
        std::vector<Line> lines;
        for (const EntityPtr& e : r.CntnrEnts) {
            for (const QString& name : forms_.Lines(*e)) {
                lines.push_back({paths_.Inside(name).mid(1), Absolute(name), name});
            }
        }
        QString folder = ListFiles::FileName(i + 1, count, r.Cntnr->ContainerName());
        folder.chop(4);
        written.insert(folder);
        outputs.AddTree(
            directory + u'/' + folder,
            [this, lines](const QByteArray& root) { return Build(root, lines); }, failure);
    }
    const QStringList present =
        QDir(directory).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : present) {
        if (IsFarmFolderName(name) && !written.contains(name)) {
            outputs.AddTreeRemoval(directory + u'/' + name, failure);
        }
    }
}

int LinkFarm::Build(const QByteArray& root, const std::vector<Line>& lines) const {
    if (mkdir(root.constData(), 0777) != 0) {
        return errno;
    }
    for (const Line& line : lines) {
        if (const int error = Place(root, line); error != 0) {
            return error;
        }
    }
    return 0;
}

// A whole folder is one symbolic link, or with hard links a mirror; the top folder placed whole
// is the container's folder itself.
int LinkFarm::Place(const QByteArray& root, const Line& line) const {
    const QByteArray inside = QFile::encodeName(line.inside);
    const bool folder = inside.isEmpty() || inside.endsWith('/');
    const QByteArray below = folder && !inside.isEmpty() ? inside.chopped(1) : inside;
    const QByteArray path = root + '/' + below;
    if (const int error = MakeParents(root, below); error != 0) {
        return error;
    }
    if (!folder) {
        return LinkFile(line.source, path);
    }
    const clsEntity* group = byName_.value(line.name);
    if (inside.isEmpty() || hardLinks_) {
        if (!inside.isEmpty() && mkdir(path.constData(), 0777) != 0 && errno != EEXIST) {
            return errno;
        }
        return group == nullptr ? 0 : Mirror(path, *group);
    }
    return symlink(QFile::encodeName(line.source).constData(), path.constData()) == 0 ? 0 : errno;
}

int LinkFarm::Mirror(const QByteArray& path, const clsEntity& group) const {
    for (const clsEntity* child : forms_.ChildrenOf(group)) {
        QString own = child->EntityName().mid(group.EntityName().size());
        const bool folder = own.endsWith(u'/');
        if (folder) {
            own.chop(1);
        }
        const QByteArray target = path + '/' + QFile::encodeName(own);
        const QString source = Absolute(child->EntityName());
        int error = 0;
        if (!folder) {
            error = LinkFile(source, target);
        } else if (!hardLinks_) {
            error =
                symlink(QFile::encodeName(source).constData(), target.constData()) == 0 ? 0 : errno;
        } else {
            error = mkdir(target.constData(), 0777) == 0 ? Mirror(target, *child) : errno;
        }
        if (error != 0) {
            return error;
        }
    }
    return 0;
}

// A hard link of the entry itself (a link stays a link), or a symbolic one where the file
// system refuses it.
int LinkFarm::LinkFile(const QString& source, const QByteArray& path) const {
    const QByteArray from = QFile::encodeName(source);
    if (hardLinks_) {
        if (linkat(AT_FDCWD, from.constData(), AT_FDCWD, path.constData(), 0) == 0) {
            return 0;
        }
        if (!HardLinkRefused(errno)) {
            return errno;
        }
        ++*fallbacks_;
    }
    return symlink(from.constData(), path.constData()) == 0 ? 0 : errno;
}

}  // namespace tarvex
