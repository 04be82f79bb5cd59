/*
 * Turns the result of a distribution into indented JSON bytes. Build makes one array each for the
 * containers, the unsorted entities and the left-out entries, then joins them in a single object.
 * Placed and unsorted entities both start from EntityObject, and its callers add the "listed"
 * value, which depends on where the entity ended up. The forms passed in must come from the same
 * tree as the result, since FormOf looks groups up by name.
 */
#include "report/ResultJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace tarvex {

namespace {

QString FormName(ListForms::Form form) {
    switch (form) {
        case ListForms::Form::Whole:
            return QStringLiteral("whole");
        case ListForms::Form::Contents:
            return QStringLiteral("contents");
    }
    return {};
}

QJsonObject EntityObject(const clsEntity& e) {
    QJsonObject object{{QStringLiteral("name"), e.EntityName()},
                       {QStringLiteral("size"), e.EntitySize()}};
    if (e.IsElement()) {
        object.insert(QStringLiteral("kind"), QStringLiteral("element"));
    } else if (e.IsGroup()) {
        object.insert(QStringLiteral("kind"), QStringLiteral("group"));
    } else {
        // The root type and other numbers kept from a record file end here: a stored 7 gives the
        // kind "other" with the type 7, so the number is not lost.
        object.insert(QStringLiteral("kind"), QStringLiteral("other"));
        object.insert(QStringLiteral("type"), e.EntityType());
    }
    return object;
}

QJsonObject ContainerObject(const CntnrResult& r, const ListForms& forms) {
    QJsonArray entities;
    for (const EntityPtr& e : r.CntnrEnts) {
        QJsonObject object = EntityObject(*e);
        object.insert(QStringLiteral("listed"), FormName(forms.FormOf(*e)));
        entities.append(object);
    }
    return {{QStringLiteral("name"), r.Cntnr->ContainerName()},
            {QStringLiteral("capacity"), r.Cntnr->ContainerCapacity()},
            {QStringLiteral("used"), r.UsedSize},
            {QStringLiteral("free"), r.FreeSize},
            {QStringLiteral("entities"), entities}};
}

QJsonArray UnsortedArray(const clsEntities& unsorted, const ListForms& forms) {
    // Pointers are enough as keys: OutermostUnsorted hands back the same shared entities, and
    // unsorted keeps them alive once the returned vector is gone.
    QSet<const clsEntity*> outermost;
    for (const EntityPtr& e : ListForms::OutermostUnsorted(unsorted)) {
        outermost.insert(e.get());
    }
    QJsonArray array;
    for (const EntityPtr& e : unsorted) {
        QJsonObject object = EntityObject(*e);
        // When a group and a file below it are both unsorted, the group gets its own form and the
        // file gets "inside", without asking FormOf about the file.
        object.insert(QStringLiteral("listed"), outermost.contains(e.get())
                                                    ? FormName(forms.FormOf(*e))
                                                    : QStringLiteral("inside"));
        object.insert(QStringLiteral("empty"), ListForms::IsEmpty(*e));
        array.append(object);
    }
    return array;
}

QJsonArray LeftOutArray(const std::vector<LeftOutEntry>& leftOut) {
    QJsonArray array;
    for (const LeftOutEntry& e : leftOut) {
        QJsonObject object{{QStringLiteral("name"), e.name},
                           {QStringLiteral("reason"), ResultJson::ReasonName(e.reason)}};
        if (!e.error.isEmpty()) {
            object.insert(QStringLiteral("error"), e.error);
        }
        array.append(object);
    }
    return array;
}

}  // namespace

QByteArray ResultJson::Build(const DistributionResult& result, const ListForms& forms,
                             const std::vector<LeftOutEntry>& leftOut,
                             std::optional<int> excluded) {
    QJsonArray containers;
    for (const CntnrResult& r : result.ResultTable) {
        containers.append(ContainerObject(r, forms));
    }
    QJsonObject document{{QStringLiteral("containers"), containers},
                         {QStringLiteral("unsorted"), UnsortedArray(result.Unsorted, forms)},
                         {QStringLiteral("leftOut"), LeftOutArray(leftOut)}};
    // Tests whether a count was given, not its value: 0 is written as 0, and without a count the
    // key is absent.
    if (excluded) {
        document.insert(QStringLiteral("excluded"), *excluded);
    }
    // QJsonObject keeps its keys sorted, so the order of the inserts above does not show in the
    // text; the arrays do keep theirs.
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

// The switch has no default, so an enumerator added without a case here would end at the empty
// string below. Scripts read these spellings, so changing one changes the output format.
QString ResultJson::ReasonName(LeftOutReason reason) {
    switch (reason) {
        case LeftOutReason::HiddenDirectory:
            return QStringLiteral("hidden-directory");
        case LeftOutReason::SpecialFile:
            return QStringLiteral("special-file");
        case LeftOutReason::DirectoryLink:
            return QStringLiteral("link-to-directory");
        case LeftOutReason::BrokenLink:
            return QStringLiteral("broken-link");
        case LeftOutReason::Unreadable:
            return QStringLiteral("unreadable");
        case LeftOutReason::ListingIncomplete:
            return QStringLiteral("listing-incomplete");
        case LeftOutReason::NameNotUtf8:
            return QStringLiteral("name-not-utf8");
        case LeftOutReason::CaseTwin:
            return QStringLiteral("case-twin");
        case LeftOutReason::TooLarge:
            return QStringLiteral("too-large");
        case LeftOutReason::TrailingBackslash:
            return QStringLiteral("trailing-backslash");
    }
    return {};
}

}  // namespace tarvex
