#pragma once
// The start-up error box.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace simps {

constexpr std::size_t kMaxFatalText = 255;
constexpr std::size_t kMaxModuleName = 63;

// The file name after the last "/", at most 63 characters.
std::string ModuleName(std::string_view path);

// "Exception <class> in module <module> at <address>." and a line feed, then
// the message and a "." unless it is empty or ends with one; at most 255
// characters, cut at a character boundary.
std::string FatalErrorText(std::string_view className, std::string_view module, std::uint32_t address,
                           std::string_view message);

// Shows the box captioned "Application Error" for the error held by `error`,
// raised at `address` (counted from the start of the module that holds it).
// Without a display the caption and text go to standard error.
void ShowFatalError(std::exception_ptr error, const void* address);

}  // namespace simps
