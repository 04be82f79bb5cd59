#include "batch/ExcludePatterns.h"

namespace tarvex {

ExcludePatterns::ExcludePatterns(const QStringList& patterns) {
    for (QString glob : patterns) {
        Pattern p;
        while (glob.size() > 1 && glob.endsWith(u'/')) {
            glob.chop(1);
            p.foldersOnly = true;
        }
        p.wholePath = glob.contains(u'/');
        while (glob.startsWith(u'/')) {
            glob.remove(0, 1);
        }
        p.expression = QRegularExpression(QRegularExpression::anchoredPattern(Expression(glob)),
                                          QRegularExpression::DotMatchesEverythingOption);
        patterns_.push_back(std::move(p));
    }
}

bool ExcludePatterns::Matches(const QString& path, bool isDirectory) const {
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    for (const Pattern& p : patterns_) {
        if (p.foldersOnly && !isDirectory) {
            continue;
        }
        if (p.expression.match(p.wholePath ? path : name).hasMatch()) {
            return true;
        }
    }
    return false;
}

// A set that never closes is no set: its "[" stands for itself, as in the shell.
QString ExcludePatterns::Expression(const QString& glob) {
    QString re;
    for (qsizetype i = 0; i < glob.size(); ++i) {
        const QChar c = glob.at(i);
        if (c == u'*' && i + 1 < glob.size() && glob.at(i + 1) == u'*') {
            const bool folders = i + 2 < glob.size() && glob.at(i + 2) == u'/';
            re += folders ? QStringLiteral("(?:.*/)?") : QStringLiteral(".*");
            i += folders ? 2 : 1;
        } else if (c == u'*') {
            re += QStringLiteral("[^/]*");
        } else if (c == u'?') {
            re += QStringLiteral("[^/]");
        } else if (c == u'\\' && i + 1 < glob.size()) {
            re += QRegularExpression::escape(glob.at(++i));
        } else if (c == u'[') {
            qsizetype end = i + 1;
            if (end < glob.size() && (glob.at(end) == u'!' || glob.at(end) == u'^')) {
                ++end;
            }
            if (end < glob.size() && glob.at(end) == u']') {
                ++end;
            }
            while (end < glob.size() && glob.at(end) != u']') {
                ++end;
            }
            if (end >= glob.size()) {
                re += QStringLiteral("\\[");
                continue;
            }
            QString set = glob.mid(i + 1, end - i - 1);
            const bool negated = set.startsWith(u'!') || set.startsWith(u'^');
            if (negated) {
                set.remove(0, 1);
            }
            set.replace(u'\\', QStringLiteral("\\\\")).replace(u'[', QStringLiteral("\\["));
            if (set.startsWith(u']')) {
                set.replace(0, 1, QStringLiteral("\\]"));
            }
            re += (negated ? QStringLiteral("[^/") : QStringLiteral("[")) + set + u']';
            i = end;
        } else {
            re += QRegularExpression::escape(c);
        }
    }
    return re;
}

}  // namespace tarvex
