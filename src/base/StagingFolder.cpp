/*
 * Makes, recognises and removes the private folders in which a set of files is prepared beside its
 * destination. Create makes a folder under a random name, opens it and writes the marker into it;
 * Read returns a mark only when name, owner, mode and marker all agree. Both reach the folder
 * through the open descriptor of its parent and open it without following a link. An object owns
 * just that descriptor: the folder on disk stays until Remove is called for it.
 */
#include "base/StagingFolder.h"

#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace tarvex {

namespace {

constexpr const char* kMarkerHeading = "tarvex staging folder";
constexpr int kNameLetters = 6;

QByteArray RandomLetters(int count) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    // sizeof counts the closing NUL: 62 letters and digits make 63, so the last index is 61.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    QByteArray letters;
    for (int i = 0; i < count; ++i) {
        letters += kLetters[pick(generator)];
    }
    return letters;
}

// Returns 0 or an errno. O_EXCL refuses a marker that is already there. The path goes in as hex
// because a path may hold a line break, which would upset the lines that Read counts: "/a" becomes
// 2f61.
int WriteMarker(int fd, const StagingFolder::Mark& mark) {
    QByteArray text = QByteArray(kMarkerHeading) + "\nset " + mark.set + '\n';
    if (!mark.primary.isEmpty()) {
        text += "primary " + mark.primary.toHex() + '\n';
    }
    const int file =
        openat(fd, StagingFolder::MarkerName(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) {
        return errno;
    }
    int error = 0;
    if (write(file, text.constData(), static_cast<size_t>(text.size())) != text.size()) {
        error = errno != 0 ? errno : EIO;
    }
    // A write error may show up only at close; an earlier error keeps precedence.
    if (close(file) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

// O_NONBLOCK keeps the open from hanging on a FIFO of that name, which the check for a regular
// file then turns down. A file over 4096 bytes, an empty one and a failed read all give nothing.
std::optional<QByteArray> ReadSmallFile(int dirFd, const char* name) {
    const int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    QByteArray bytes;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= 4096) {
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n >= 0) {
            bytes = QByteArray(buffer, n);
        }
    }
    close(fd);
    return bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes);
}

}  // namespace

// The length must fit exactly: 8 characters of prefix and 6 letters make 14. The marker's own name
// has 7 letters after the same prefix and so does not pass.
bool StagingFolder::HasStagingName(const char* name) {
    const size_t prefix = std::strlen(Prefix());
    if (std::strncmp(name, Prefix(), prefix) != 0 || std::strlen(name) != prefix + kNameLetters) {
        return false;
    }
    for (const char* c = name + prefix; *c != '\0'; ++c) {
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))) {
            return false;
        }
    }
    return true;
}

std::optional<StagingFolder> StagingFolder::Create(int parentFd, const QByteArray& parentPath,
                                                   const Mark& mark, int& error) {
    // A taken name costs one attempt and a new draw; any other error ends the search at once.
    // After 100 taken names the caller gets EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = Prefix() + RandomLetters(kNameLetters);
        if (mkdirat(parentFd, name.constData(), 0700) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            error = errno;
            return std::nullopt;
        }
        const int fd =
            openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            // Nothing has been put into the folder yet, so a plain removal of an empty directory
            // is enough.
            unlinkat(parentFd, name.constData(), AT_REMOVEDIR);
            return std::nullopt;
        }
        if (const int failed = WriteMarker(fd, mark); failed != 0) {
            error = failed;
            close(fd);
            // The marker may exist in part, so the folder has to be emptied as well.
            Remove(parentFd, name.constData());
            return std::nullopt;
        }
        const QByteArray path = (parentPath.endsWith('/') ? parentPath : parentPath + '/') + name;
        return StagingFolder(fd, name, path);
    }
    error = EEXIST;
    return std::nullopt;
}

std::optional<StagingFolder::Mark> StagingFolder::Read(int parentFd, const char* name) {
    if (!HasStagingName(name)) {
        return std::nullopt;
    }
    struct stat st {};
    // The mode must give nothing to group and others: 0700 & 077 is 0, while 0750 & 077 leaves 050
    // and is refused.
    if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        return std::nullopt;
    }
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    const std::optional<QByteArray> text = ReadSmallFile(fd, MarkerName());
    close(fd);
    if (!text) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = text->split('\n');
    // Without a primary line the split after the last line break leaves an empty third entry,
    // which fails the test below and keeps primary empty.
    if (lines.size() < 2 || lines[0] != kMarkerHeading || !lines[1].startsWith("set ")) {
        return std::nullopt;
    }
    Mark mark{lines[1].mid(4), {}};
    if (lines.size() > 2 && lines[2].startsWith("primary ")) {
        mark.primary = QByteArray::fromHex(lines[2].mid(8));
    }
    return mark;
}

// Works depth first and ignores single failures: if an entry could not be removed, the last call
// finds the folder not empty and leaves it in place.
void StagingFolder::Remove(int parentFd, const char* name) {
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    if (DIR* dir = fdopendir(fd)) {
        std::vector<std::string> subdirectories;
        while (const dirent* e = readdir(dir)) {
            struct stat st {};
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0 ||
                fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            if (S_ISDIR(st.st_mode)) {
                // Subdirectories are removed after the listing. A link to a directory is not
                // S_ISDIR here, since the link itself was examined, so it is unlinked like a file.
                subdirectories.emplace_back(e->d_name);
            } else {
                unlinkat(fd, e->d_name, 0);
            }
        }
        for (const std::string& sub : subdirectories) {
            Remove(fd, sub.c_str());
        }
        // fdopendir took over fd, so closedir closes it too; the subdirectories above still needed
        // it open.
        closedir(dir);
    } else {
        close(fd);
    }
    unlinkat(parentFd, name, AT_REMOVEDIR);
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)),
      path_(std::move(other.path_)) {}

StagingFolder& StagingFolder::operator=(StagingFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
        path_ = std::move(other.path_);
    }
    return *this;
}

StagingFolder::~StagingFolder() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

}  // namespace tarvex
