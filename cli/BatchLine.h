#pragma once
// Reading the field texts of simps-cli's batch lines and arguments.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "command/CalculateCommand.h"

namespace simps::cli {

// Field texts by role, empty for a field the user left out; never read back
// for the result.
class FieldTexts : public CalculatorFields {
public:
    std::string Text(Field field) const override { return texts_[Index(field)]; }
    void SetText(Field field, std::string_view text) override { texts_[Index(field)] = std::string(text); }

private:
    static std::size_t Index(Field field) { return static_cast<std::size_t>(field); }
    std::array<std::string, 12> texts_;
};

// The fields of a batch line, in this order, separated by tabs.
constexpr Field kBatchOrder[] = {Field::C, Field::D, Field::E, Field::F, Field::P, Field::Q,
                                 Field::R, Field::T, Field::A, Field::B, Field::Eps};
constexpr std::size_t kBatchFields = std::size(kBatchOrder);

// The option names of the fields ("a", "eps", ...), as on simps-cli's command line.
constexpr std::pair<std::string_view, Field> kFieldNames[] = {
    {"a", Field::A}, {"b", Field::B}, {"c", Field::C}, {"d", Field::D}, {"e", Field::E}, {"f", Field::F},
    {"p", Field::P}, {"q", Field::Q}, {"r", Field::R}, {"t", Field::T}, {"eps", Field::Eps}};

// The field of an option name, or nothing.
std::optional<Field> FieldNamed(std::string_view name);
// The option name of `field` ("?" for the result field).
std::string_view FieldName(Field field);

// Splits `line` (without its line feed; a trailing carriage return is ignored)
// into the eleven field texts. Returns nothing and sets `error` when the line
// does not have exactly eleven fields.
std::optional<FieldTexts> ParseBatchLine(std::string_view line, std::string& error);

// True when `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace simps::cli
