/*
 * Packs names one after another into a block: Room finds the space, the caller copies the
 * characters there, and Share makes them a string. Room must come first, as it may change the
 * block.
 */
#include "model/NameParts.h"

#include <algorithm>

namespace tarvex {

char16_t* NameParts::Room(qsizetype size) {
    if (block_.d_ptr() == nullptr || capacity_ - used_ < size) {
        const qsizetype capacity = std::max(kBlockCharacters, size);
        auto [header, data] = QTypedArrayData<char16_t>::allocate(capacity);
        block_ = QString::DataPointer(header, data, 0);
        used_ = 0;
        capacity_ = capacity;
    }
    return block_.data() + used_;
}

QString NameParts::Share(qsizetype size) {
    char16_t* at = block_.data() + used_;
    used_ += size;
    // The returned string takes over this reference; without it, destroying that string would give
    // up the reference held by block_.
    block_.d_ptr()->ref();
    return QString(QString::DataPointer(block_.d_ptr(), at, size));
}

QString NameParts::Add(QStringView name) {
    if (name.isEmpty()) {
        return QString();
    }
    std::copy(name.utf16(), name.utf16() + name.size(), Room(name.size()));
    return Share(name.size());
}

QString NameParts::AddAscii(std::string_view name) {
    const auto size = static_cast<qsizetype>(name.size());
    if (size == 0) {
        return QString();
    }
    std::copy(name.begin(), name.end(), Room(size));
    return Share(size);
}

}  // namespace tarvex
