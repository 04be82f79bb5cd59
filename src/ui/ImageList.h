#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

namespace tarvex {

// The three 16 x 16 pictures of the entity tree under the keys "Root", "Group" and "Element",
// drawn here in code.
class ImageList {
public:
    static inline const QString kRoot = QStringLiteral("Root");
    static inline const QString kGroup = QStringLiteral("Group");
    static inline const QString kElement = QStringLiteral("Element");
    static constexpr int kSize = 16;

    // Needs a QGuiApplication.
    ImageList();

    // The picture of a key; a null icon for a key the list does not hold.
    QIcon Image(const QString& key) const { return images_.value(key); }

private:
    QHash<QString, QIcon> images_;
};

}  // namespace tarvex
