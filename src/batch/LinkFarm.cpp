/*
 * Builds one folder of links for each container of a result. AddTo works out the lines of a
 * container, each with its path in the farm, its absolute source and its entity name, and gives
 * the writer a callback to Build. Build makes the folder and hands each line to Place, which links
 * a file or a folder or lets Mirror recreate a folder from its children. These three work relative
 * to open descriptors and return 0 or an errno value, whereas AddTo throws. The callbacks hold a
 * pointer to the LinkFarm, which must outlive them.
 */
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

constexpr const char* kMarkerHeading =
    "The folders named below are link farms of tarvex-batch; its next run into this directory "
    "replaces them or removes them. Other entries are left alone.";

QString Absolute(const QString& name) {
    // A relative symbolic link would be resolved from the folder it lies in, so sources are made
    // absolute. cleanPath also drops a folder's trailing "/".
    return QDir::cleanPath(QDir::current().absoluteFilePath(name));
}

// The parts of a path inside the farm, without a folder's trailing "/"; nothing when one of
// them is empty, "." or "..", which would lead out of the farm or nowhere.
std::optional<QList<QByteArray>> PartsInside(const QByteArray& inside) {
    // An empty path is the top folder itself and gives an empty list, which is distinct from the
    // nullopt of a bad path.
    if (inside.isEmpty()) {
        return QList<QByteArray>();
    }
    const QByteArray path = inside.endsWith('/') ? inside.chopped(1) : inside;
    QList<QByteArray> parts = path.split('/');
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part == "." || part == "..") {
            return std::nullopt;
        }
    }
    return parts;
}

// The folder of the given parts below dirFd, made where missing; every part is opened without
// following a link, so that a link made earlier never leads the farm out of itself. -1 and
// errno on failure; the caller closes the descriptor.
int OpenFolder(int dirFd, const QList<QByteArray>& parts, qsizetype count) {
    // A copy, so that the loop can close each descriptor it leaves without closing the caller's.
    // With count 0 the copy itself is returned.
    int fd = dup(dirFd);
    for (qsizetype i = 0; i < count && fd >= 0; ++i) {
        const char* part = parts[i].constData();
        int next = openat(fd, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && mkdirat(fd, part, 0777) == 0) {
            next = openat(fd, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        // close may change errno, which the caller reads when -1 comes back.
        const int error = errno;
        close(fd);
        fd = next;
        errno = error;
    }
    return fd;
}

int MakeAndOpen(int dirFd, const char* name) {
    // An existing entry is fine, as an earlier line may have made the folder; if it is a link or a
    // file, the open below fails.
    if (mkdirat(dirFd, name, 0777) != 0 && errno != EEXIST) {
        return -1;
    }
    return openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool HardLinkRefused(int error) {
    // These say that a hard link is not possible here, for example EXDEV between two file systems
    // or EMLINK at the link limit. Other errors, such as a missing source, are reported and do not
    // lead to a symbolic link.
    return error == EXDEV || error == EPERM || error == EMLINK || error == ENOTSUP ||
           error == EACCES;
}

}  // namespace

LinkFarm::LinkFarm(const clsEntities& tree, const ListForms& forms, ImagePaths paths,
                   bool hardLinks)
    : forms_(forms), paths_(std::move(paths)), hardLinks_(hardLinks) {
    for (const EntityPtr& e : tree) {
        // Plain pointers into the tree, so its entities must outlive this object.
        byName_.insert(e->EntityName(), e.get());
    }
}

OutputSet::Folder LinkFarm::FarmFolder(const QString& directory) {
    OutputSet::Folder folder;
    folder.path = directory;
    folder.markerName = MarkerName();
    folder.heading = kMarkerHeading;
    folder.trees = true;
    folder.foreignMessage = str::BatchLinkFarmForeign;
    folder.failure = {str::BatchLinkFarmFailed, directory};
    // Names with at least two digits and a hyphen in front, such as "01-x", count as entries of an
    // earlier run; "1-x" does not.
    folder.earlierEntry = &IsFarmFolderName;
    return folder;
}

bool LinkFarm::IsFarmFolderName(const QString& name) {
    static const QRegularExpression numbered(QStringLiteral("^[0-9]{2,}-"));
    return numbered.match(name).hasMatch();
}

void LinkFarm::AddTo(OutputSet& outputs, const QString& directory,
                     const DistributionResult& result) {
    const OutputSet::Folder farm = FarmFolder(directory);
    QStringList written;
    const int count = static_cast<int>(result.ResultTable.size());
    for (int i = 0; i < count; ++i) {
        const CntnrResult& r = result.ResultTable[static_cast<size_t>(i)];
        std::vector<Line> lines;
        for (const EntityPtr& e : r.CntnrEnts) {
            for (const QString& name : forms_.Lines(*e)) {
                // Inside puts a "/" in front; the farm needs a path relative to the container's
                // folder, and the top folder itself becomes empty.
                const QString inside = paths_.Inside(name).mid(1);
                if (!PartsInside(QFile::encodeName(inside))) {
                    throw TarvexError(str::BatchLinkFarmBadName, {name});
                }
                lines.push_back({inside, Absolute(name), name});
            }
        }
        QString folder = ListFiles::FileName(i + 1, count, r.Cntnr->ContainerName());
        // The folder is named like the container's list file less its last four characters, so
        // this depends on the ending that FileName gives.
        folder.chop(4);
        written << folder;
        outputs.Writer().AddTree(
            directory + u'/' + folder,
            [this, lines](int parentFd, const char* name) { return Build(parentFd, name, lines); },
            farm.failure);
    }
    outputs.AddFolder(farm, written);
}

int LinkFarm::Build(int parentFd, const char* name, const std::vector<Line>& lines) const {
    // Unlike MakeAndOpen, an existing folder is an error here: a container's tree starts out
    // empty.
    if (mkdirat(parentFd, name, 0777) != 0) {
        return errno;
    }
    const int root = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0) {
        return errno;
    }
    int error = 0;
    for (const Line& line : lines) {
        // The first failure ends the work, and what was built so far stays for the caller to deal
        // with.
        if ((error = Place(root, line)) != 0) {
            break;
        }
    }
    close(root);
    return error;
}

// A whole folder is one symbolic link, or with hard links a mirror; the top folder placed whole
// is the container's folder itself.
int LinkFarm::Place(int rootFd, const Line& line) const {
    const QByteArray inside = QFile::encodeName(line.inside);
    const std::optional<QList<QByteArray>> parts = PartsInside(inside);
    if (!parts) {
        return EINVAL;
    }
    // Taken from the encoded path, since PartsInside has dropped the trailing "/" that marks a
    // folder.
    const bool folder = inside.isEmpty() || inside.endsWith('/');
    const clsEntity* group = byName_.value(line.name);
    if (parts->isEmpty()) {
        // The children go straight into the container's folder. A name without an entity in the
        // tree adds nothing.
        return group == nullptr ? 0 : Mirror(rootFd, *group);
    }
    // Opens all but the last part: for "lib/a.c" that is "lib", with "a.c" as the leaf; for "lib/"
    // it is the container's folder, with "lib" as the leaf.
    const int dirFd = OpenFolder(rootFd, *parts, parts->size() - 1);
    if (dirFd < 0) {
        return errno;
    }
    const char* leaf = parts->back().constData();
    int error = 0;
    if (!folder) {
        error = LinkFile(line.source, dirFd, leaf);
    } else if (hardLinks_) {
        const int sub = MakeAndOpen(dirFd, leaf);
        // errno is read before any close. A folder without an entity in the tree is still made,
        // but stays empty.
        error = sub < 0 ? errno : group == nullptr ? 0 : Mirror(sub, *group);
        if (sub >= 0) {
            close(sub);
        }
    } else {
        error = symlinkat(QFile::encodeName(line.source).constData(), dirFd, leaf) == 0 ? 0 : errno;
    }
    close(dirFd);
    return error;
}

int LinkFarm::Mirror(int dirFd, const clsEntity& group) const {
    for (const clsEntity* child : forms_.ChildrenOf(group)) {
        // What the child's name adds to the group's: "/src/lib/x/" below "/src/lib/" gives "x/".
        // The check below makes sure that it really starts with the group's name and adds exactly
        // one part.
        QString own = child->EntityName().mid(group.EntityName().size());
        const bool folder = own.endsWith(u'/');
        if (folder) {
            own.chop(1);
        }
        const QByteArray name = QFile::encodeName(own);
        const std::optional<QList<QByteArray>> parts = PartsInside(name);
        if (!child->EntityName().startsWith(group.EntityName()) || !parts || parts->size() != 1) {
            return EINVAL;
        }
        const QString source = Absolute(child->EntityName());
        int error = 0;
        if (!folder) {
            error = LinkFile(source, dirFd, name.constData());
        } else if (!hardLinks_) {
            // Reached when the top folder is placed whole without hard links: its direct children
            // become links and nothing deeper is visited.
            error = symlinkat(QFile::encodeName(source).constData(), dirFd, name.constData()) == 0
                        ? 0
                        : errno;
        } else {
            const int sub = MakeAndOpen(dirFd, name.constData());
            // Goes down one level for each nested folder and holds one descriptor open per level
            // until it returns.
            error = sub < 0 ? errno : Mirror(sub, *child);
            if (sub >= 0) {
                close(sub);
            }
        }
        if (error != 0) {
            return error;
        }
    }
    return 0;
}

// A hard link of the entry itself (a link stays a link), or a symbolic one where the file
// system refuses it.
int LinkFarm::LinkFile(const QString& source, int dirFd, const char* name) const {
    const QByteArray from = QFile::encodeName(source);
    if (hardLinks_) {
        if (linkat(AT_FDCWD, from.constData(), dirFd, name, 0) == 0) {
            return 0;
        }
        if (!HardLinkRefused(errno)) {
            return errno;
        }
        // Counts each refused hard link, before it is known whether the symbolic one succeeds.
        ++*fallbacks_;
    }
    return symlinkat(from.constData(), dirFd, name) == 0 ? 0 : errno;
}

}  // namespace tarvex
