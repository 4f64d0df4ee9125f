#pragma once

#include <cstring>
#include <fstream>
#include <string>

namespace tavora {

// A field of /proc/self/status in kilobytes ("VmRSS:", "VmHWM:"); -1 when absent.
inline long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    }
    return -1;
}

// Forgets the peak so far: from here on the peak is this case's.
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace tavora
