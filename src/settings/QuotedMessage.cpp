/*
 * Fills or cuts a message template at its first placeholder, which both functions find through the
 * same search.
 */
#include "settings/QuotedMessage.h"

namespace tarvex {

qsizetype FindNamePlaceholder(const QString& messageTemplate) {
    return messageTemplate.indexOf(QStringLiteral("%s"), 0, Qt::CaseInsensitive);
}

QString QuotedMessage(const QString& messageTemplate, const QString& text) {
    const QString quoted = u'"' + text + u'"';
    const qsizetype at = FindNamePlaceholder(messageTemplate);
    if (at < 0) {
        return messageTemplate + quoted;
    }
    // The 2 skips the placeholder itself; a later "%s" stays as it is, and one inside the text is
    // not replaced.
    return messageTemplate.left(at) + quoted + messageTemplate.mid(at + 2);
}

QString TemplateLabel(const QString& messageTemplate) {
    const qsizetype at = FindNamePlaceholder(messageTemplate);
    return at < 0 ? messageTemplate : messageTemplate.left(at);
}

}  // namespace tarvex
