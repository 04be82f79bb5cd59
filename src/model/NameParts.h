#pragma once

#include <QString>
#include <QStringView>

#include <string_view>

namespace tarvex {

// The names of a large tree's files, kept in shared blocks of characters rather than in a heap
// string each. Every name handed out is a QString whose characters lie in a block that it keeps
// alive, like any shared QString, so that the block lives as long as the last name in it: a
// million names cost their characters and a share of a block, not a million allocations. The
// names are not written to in place (a change gives the string a copy of its own, as it does for
// any shared string), and the maker itself may go before the names it made.
class NameParts {
public:
    NameParts() = default;
    NameParts(const NameParts&) = delete;
    NameParts& operator=(const NameParts&) = delete;

    QString Add(QStringView name);
    // Bytes that are all below 0x80, each its own character.
    QString AddAscii(std::string_view name);

private:
    static constexpr qsizetype kBlockCharacters = 32 * 1024;

    // Where the next `size` characters go, in a new block when the current one has no room.
    char16_t* Room(qsizetype size);
    // The `size` characters just written at the end of the block, as a name.
    QString Share(qsizetype size);

    QString::DataPointer block_;  // holds one reference to the current block
    qsizetype used_ = 0;
    qsizetype capacity_ = 0;
};

}  // namespace tarvex
