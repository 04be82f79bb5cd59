#pragma once

#include <QString>

#include "model/KeyedList.h"
#include "model/clsContainer.h"

namespace tarvex {

inline const QString kDefaultCntnrsFile = QStringLiteral("TarvexCntnrs.typ");

// The user's ordered list of containers. In use every container is added without a key and
// reached by its 1-based position, so names may repeat.
class clsContainers {
public:
    clsContainers() = default;
    clsContainers(clsContainers&&) noexcept = default;
    clsContainers& operator=(clsContainers&&) noexcept = default;
    clsContainers(const clsContainers&) = delete;
    clsContainers& operator=(const clsContainers&) = delete;

    // Writes the container record file; throws TarvexError when it cannot, leaving the old file.
    void SaveToFile(const QString& FN = kDefaultCntnrsFile) const;
    // Replaces the containers by the file's contents; on failure throws and keeps them.
    void LoadFromFile(const QString& FN = kDefaultCntnrsFile);

    ContainerPtr Add(const QString& ContainerName, double ContainerCapacity,
                     const QString& sKey = QString());

    const ContainerPtr& Item(int position) const { return members_.At(position); }
    const ContainerPtr& Item(const QString& key) const { return members_.At(key); }
    int Count() const { return members_.Count(); }
    bool IsEmpty() const { return members_.IsEmpty(); }
    void Remove(int position) { members_.RemoveAt(position); }
    void Remove(const QString& key) { members_.Remove(key); }
    void Clear() { members_.Clear(); }
    // Puts that very container, without a key, at a 1-based position (up to Count() + 1).
    void Insert(int position, ContainerPtr container) {
        members_.InsertAt(position, std::move(container), QString());
    }

    auto begin() const { return members_.begin(); }
    auto end() const { return members_.end(); }

private:
    KeyedList<clsContainer> members_;
};

}  // namespace tarvex
