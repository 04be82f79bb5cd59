#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace tarvex::test {

// Runs work on a thread of its own and tells whether it ended within the time allowed. A call
// that is still blocked then, in opening the FIFO at fifoPath for reading or in reading it, is
// set free by a writer that opens the FIFO and closes it again at once, so that a test of code
// that must never wait on a FIFO fails instead of hanging.
bool EndsWithoutAWriter(const QString& fifoPath, const std::function<void()>& work,
                        std::chrono::milliseconds allowed = std::chrono::seconds(10));

// Makes a FIFO at path; false when the system refuses.
bool MakeFifo(const QString& path);

}  // namespace tarvex::test
