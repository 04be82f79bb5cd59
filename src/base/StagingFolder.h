#pragma once

#include <QByteArray>

#include <optional>

namespace tarvex {

// A hidden folder ".tarvex-XXXXXX" beside the outputs of a file set, where the new files are
// written in full and the old ones kept until the set is in place. It holds a marker file that
// names its set and, for every folder but the set's first (the one that keeps the journal), the
// path of that first folder. Only a folder that this program made, that its user owns and that
// nobody else can enter, with a marker, counts as one: nothing else of that name is ever removed.
class StagingFolder {
public:
    struct Mark {
        QByteArray set;      // the set's id
        QByteArray primary;  // the path of the set's first folder; empty in that folder itself
    };

    static const char* Prefix() { return ".tarvex-"; }
    static const char* MarkerName() { return ".tarvex-staging"; }

    // Makes a staging folder in the directory open as parentFd and marks it; nothing when that
    // failed, with the errno in error.
    static std::optional<StagingFolder> Create(int parentFd, const QByteArray& parentPath,
                                               const Mark& mark, int& error);

    // The mark of the staging folder called name in the directory open as parentFd, or nothing
    // when that is no staging folder of this program's (of this user's).
    static std::optional<Mark> Read(int parentFd, const char* name);
    // Whether a folder of that name could be a staging folder at all.
    static bool HasStagingName(const char* name);

    // Removes the folder called name in parentFd with everything in it, links as links, never
    // what they lead to.
    static void Remove(int parentFd, const char* name);

    StagingFolder(StagingFolder&& other) noexcept;
    StagingFolder& operator=(StagingFolder&& other) noexcept;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder();

    int Fd() const { return fd_; }
    const QByteArray& Name() const { return name_; }
    const QByteArray& Path() const { return path_; }

private:
    StagingFolder(int fd, QByteArray name, QByteArray path)
        : fd_(fd), name_(std::move(name)), path_(std::move(path)) {}

    int fd_ = -1;
    QByteArray name_;
    QByteArray path_;
};

}  // namespace tarvex
