/*
 * Maps names on disk to paths in the image by cutting off the top folder: with top "/src/",
 * "/src/a/b" becomes "/a/b".
 */
#include "batch/ImagePaths.h"

namespace tarvex {

namespace {

QString Escaped(QString path) {
    // Backslashes go first; otherwise the one added before "=" would be doubled.
    return path.replace(u'\\', QStringLiteral("\\\\")).replace(u'=', QStringLiteral("\\="));
}

}  // namespace

QString ImagePaths::Inside(const QString& name) const {
    QString below = !top_.isEmpty() && name.startsWith(top_) ? name.mid(top_.size()) : name;
    while (below.startsWith(u'/')) {
        below.remove(0, 1);
    }
    return u'/' + below;
}

QString ImagePaths::GraftPoint(const QString& name) const {
    return Escaped(Inside(name)) + u'=' + Escaped(name);
}

}  // namespace tarvex
