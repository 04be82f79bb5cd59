#pragma once

#include <QString>

namespace tarvex {

// The window's caption and the title of every box that names no title of its own.
inline QString ProgramTitle() {
    return QStringLiteral("Tarvex");
}

}  // namespace tarvex
