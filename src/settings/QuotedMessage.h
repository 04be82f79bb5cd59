#pragma once

#include <QString>

namespace tarvex {

// Position of the first "%s" in a template, the S in either case; -1 when there is none.
qsizetype FindNamePlaceholder(const QString& messageTemplate);

// The message of an editing command that names a field or an entity: the first "%s" (either case)
// replaced by the text between double quotes, or, without "%s", the whole template followed by
// the quoted text.
QString QuotedMessage(const QString& messageTemplate, const QString& text);

// The part of a template before its first "%s" (either case); the whole template without one.
// The report uses it for its labels ("Container %s" gives "Container ").
QString TemplateLabel(const QString& messageTemplate);

}  // namespace tarvex
