#include "base/SystemFiles.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tarvex {

QString SystemFiles::Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

std::optional<QByteArray> SystemFiles::RealPath(const QByteArray& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.constData(), nullptr),
                                                     &std::free);
    if (!real) {
        return std::nullopt;
    }
    return QByteArray(real.get());
}

}  // namespace tarvex
