#pragma once
// What simps-cli prints for one calculation or one batch line.

#include <optional>
#include <string>
#include <string_view>

#include "cli/BatchLine.h"
#include "engine/Simpson.h"

namespace simps::cli {

// Runs the calculate command on `fields`. Returns the output line without its
// line feed: the result, and with `verbose` a tab and the outcome's description.
// On an error returns nothing and sets `error` to the message with its full stop.
std::optional<std::string> Calculate(FieldTexts& fields, bool verbose, std::string& error,
                                     ProgressHook hook = {});

// The output line for a batch input line, with its line feed: the result, or
// "error: " and the message.
std::string BatchAnswer(std::string_view line, bool verbose, ProgressHook hook = {});

// The output line for an input line longer than LineReader::kMaxLine bytes.
std::string TooLongAnswer();

}  // namespace simps::cli
