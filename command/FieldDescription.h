#pragma once
// What each field takes, in words for a screen reader: the same text for the
// window's fields and the web page's.

#include <string>

#include "command/CalculateCommand.h"

namespace simps {

// The description of `field`'s edit field under the decimal separator
// `separator` (UTF-8): for an input, the number's form with that separator and
// what an empty field means, "A number with a decimal point, such as 2.5 or
// 1E-3; empty means 1."; eps adds its lower bound; the result says what is
// written there.
std::string FieldDescription(Field field, char separator);

}  // namespace simps
