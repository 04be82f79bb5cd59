/*
 * Builds the JSON tree from the inside out: entities become objects, containers gather them in
 * arrays, and Build joins the containers with the unsorted rest. Both top-level keys are written
 * even when their arrays are empty. A group appears as a single object, without its members.
 */
#include "batch/ResultJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvex {

namespace {

QJsonObject EntityObject(const clsEntity& e) {
    QJsonObject object{{QStringLiteral("name"), e.EntityName()},
                       {QStringLiteral("size"), e.EntitySize()}};
    if (e.IsElement()) {
        object.insert(QStringLiteral("kind"), QStringLiteral("element"));
    } else if (e.IsGroup()) {
        object.insert(QStringLiteral("kind"), QStringLiteral("group"));
    } else {
        object.insert(QStringLiteral("kind"), QStringLiteral("other"));
        // The type number is added for this kind alone, so a reader has to expect the key to be
        // absent for elements and groups.
        object.insert(QStringLiteral("type"), e.EntityType());
    }
    return object;
}

QJsonArray EntityArray(const clsEntities& ents) {
    QJsonArray array;
    for (const EntityPtr& e : ents) {
        array.append(EntityObject(*e));
    }
    return array;
}

QJsonObject ContainerObject(const CntnrResult& r) {
    return {{QStringLiteral("name"), r.Cntnr->ContainerName()},
            {QStringLiteral("capacity"), r.Cntnr->ContainerCapacity()},
            {QStringLiteral("used"), r.UsedSize},
            {QStringLiteral("free"), r.FreeSize},
            {QStringLiteral("entities"), EntityArray(r.CntnrEnts)}};
}

}  // namespace

QByteArray ResultJson::Build(const DistributionResult& result) {
    QJsonArray containers;
    for (const CntnrResult& r : result.ResultTable) {
        containers.append(ContainerObject(r));
    }
    // QJsonObject keeps its keys sorted, so the order of insertion here does not show in the text;
    // the arrays do keep their order.
    const QJsonObject document{{QStringLiteral("containers"), containers},
                               {QStringLiteral("unsorted"), EntityArray(result.Unsorted)}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

}  // namespace tarvex
