#pragma once
// The processor the figures were measured on: the first "model name" of
// /proc/cpuinfo, "unknown" where there is none.

#include <fstream>
#include <string>

namespace simps::bench {

inline std::string CpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown";
}

}  // namespace simps::bench
