#pragma once

#include <QByteArrayView>

#include <functional>

namespace tarvex {

// Where an output made piece by piece puts its bytes: a file being written, or an array that
// collects them. The bytes are only valid during the call.
using ByteSink = std::function<void(QByteArrayView bytes)>;

}  // namespace tarvex
