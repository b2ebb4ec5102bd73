#pragma once
// simps-cli run as a user runs it, with the C locale, and its output taken apart.

#include <sstream>
#include <string>
#include <vector>

#include "support/RunProcess.h"

namespace simps::test {

inline ProcessResult Cli(std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(), SIMPS_CLI_PATH);
    return RunProcess(args, input, {"LC_ALL=C"});
}

// `text` split at every `at` (a line at its tabs, an output at its line feeds).
inline std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, at);) parts.push_back(part);
    return parts;
}

inline std::vector<std::string> Columns(const std::string& line) { return Split(line, '\t'); }

}  // namespace simps::test
