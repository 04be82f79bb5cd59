/*
 * Reads a process's memory figures from its status file under /proc and restarts the peak of the
 * calling process. Current and Peak differ just in the label they give StatusField; pid 0 means
 * the caller itself.
 */
#include "ProcessMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tarvex::bench {

namespace {

std::string StatusFile(pid_t pid) {
    return pid == 0 ? "/proc/self/status" : "/proc/" + std::to_string(pid) + "/status";
}

// The label must include its colon, as the number is parsed right behind it: 2048 kB gives 2. A
// missing file or label gives -1.
double StatusField(pid_t pid, const char* field) {
    std::FILE* file = std::fopen(StatusFile(pid).c_str(), "r");
    if (file == nullptr) {
        return -1;
    }
    double megabytes = -1;
    char line[256];
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, field, length) == 0) {
            megabytes = std::atof(line + length) / 1024.0;  // the file counts kB
            break;
        }
    }
    std::fclose(file);
    return megabytes;
}

}  // namespace

bool ProcessMemory::ResetPeak() {
    // Writing 5 to clear_refs sets the peak to the current resident size.
    std::FILE* file = std::fopen("/proc/self/clear_refs", "w");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fputs("5", file) >= 0;
    // The text is buffered, so a refused write may show up at fclose; both results count.
    return std::fclose(file) == 0 && written;
}

double ProcessMemory::Current(pid_t pid) {
    return StatusField(pid, "VmRSS:");
}

double ProcessMemory::Peak(pid_t pid) {
    return StatusField(pid, "VmHWM:");
}

}  // namespace tarvex::bench
