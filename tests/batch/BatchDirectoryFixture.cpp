/*
 * Gives the batch tests a temporary directory, helpers that put files, folders, links and FIFOs in
 * it, and a way to run the program there and look at what it left. Names are resolved below that
 * directory, so the same name serves a helper, the command line and a later read. A failed ASSERT
 * in a helper ends that helper alone; the test itself goes on.
 */
#include "BatchDirectoryFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <sys/stat.h>
#include <unistd.h>

#include "batch/ListFiles.h"

namespace tarvex::test {

void BatchDirectoryFixture::SetUp() {
    ASSERT_TRUE(dir_.isValid());
}

void BatchDirectoryFixture::MakeFile(const QString& name, qint64 size) const {
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QFileInfo(Path(name)).path()));
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

void BatchDirectoryFixture::MakeDir(const QString& name) const {
    ASSERT_TRUE(QDir(dir_.path()).mkpath(name));
}

void BatchDirectoryFixture::MakeLink(const QString& target, const QString& name) const {
    // The target is stored as given, so a relative one counts from the link's own folder and need
    // not exist; only the link's name goes through Path.
    ASSERT_EQ(
        symlink(QFile::encodeName(target).constData(), QFile::encodeName(Path(name)).constData()),
        0);
}

void BatchDirectoryFixture::MakeFifo(const QString& name) const {
    ASSERT_EQ(mkfifo(QFile::encodeName(Path(name)).constData(), 0600), 0);
}

void BatchDirectoryFixture::Write(const QString& name, const QByteArray& bytes) const {
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QFileInfo(Path(name)).path()));
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void BatchDirectoryFixture::MarkLists(const QString& directory, const QStringList& written) const {
    QByteArray marker = ListFiles::MarkerHeading() + '\n';
    for (const QString& name : written) {
        marker += name.toUtf8() + '\n';
    }
    Write(directory + u'/' + ListFiles::MarkerName(), marker);
}

QByteArray BatchDirectoryFixture::Read(const QString& name) const {
    QFile file(Path(name));
    // EXPECT and not ASSERT, as the method returns a value: a file that cannot be opened fails the
    // test and reads as empty.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

QJsonObject BatchDirectoryFixture::ReadJson(const QString& name) const {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(Read(name), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

ProgramOutcome BatchDirectoryFixture::Run(const QStringList& arguments,
                                          const RunSettings& settings) const {
    return RunProgram(arguments, dir_.path(), QStringLiteral(TARVEX_BATCH_PATH), settings);
}

QStringList BatchDirectoryFixture::Listing() const {
    QStringList all;
    QDirIterator it(dir_.path(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        // lstat looks at the link itself, so a link to a folder is listed as a link and not as a
        // directory.
        lstat(QFile::encodeName(path).constData(), &st);
        QString row = path.mid(dir_.path().size() + 1);
        // Only regular files are opened, since opening a FIFO for reading would wait for a writer.
        // A file a that holds abc gives the row "a 3 616263".
        if (S_ISREG(st.st_mode)) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            row +=
                QStringLiteral(" %1 ").arg(st.st_size) + QString::fromUtf8(file.read(40).toHex());
        } else if (S_ISDIR(st.st_mode)) {
            row += u'/';
        } else if (S_ISLNK(st.st_mode)) {
            row += QStringLiteral(" -> ") + QFileInfo(path).symLinkTarget();
        } else {
            row += QStringLiteral(" special");
        }
        all << row;
    }
    // The iterator promises no order; sorted rows let two listings be compared.
    all.sort();
    return all;
}

QStringList BatchDirectoryFixture::Staging() const {
    QStringList found;
    // Names with a leading dot count as hidden, so without QDir::Hidden this pattern would find
    // nothing.
    QDirIterator it(dir_.path(), {".tarvex-*"},
                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found << it.next();
    }
    return found;
}

}  // namespace tarvex::test
