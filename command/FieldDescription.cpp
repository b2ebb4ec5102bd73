/*
 * Builds a field's description from the separator and from the command's own default and bound
 * texts, so the words follow when those change.
 */
#include "command/FieldDescription.h"

namespace simps {

namespace {

// "a decimal comma", as a screen reader should say it.
std::string SeparatorInWords(char separator) {
    switch (separator) {
        case '.': return "a decimal point";
        case ',': return "a decimal comma";
        default: return std::string("the decimal separator \"") + separator + '"';
    }
}

}  // namespace

std::string FieldDescription(Field field, char separator) {
    const std::string words = SeparatorInWords(separator);
    // Must return before the default is asked for, since the result has none.
    if (field == Field::Result)
        return "The integral, rounded to a multiple of eps, with " + words + "; written by Calcola.";
    // For b and ',' this gives "A number with a decimal comma, such as 2,5 or 1E-3; empty means
    // 2".
    std::string text = "A number with " + words + ", such as 2" + separator + "5 or 1E-3; empty means " +
                       std::string(DefaultText(field));
    if (field == Field::Eps)
        text += "; below " + std::string(kEpsLowerBoundText) + " it becomes " + std::string(kEpsLowerBoundText);
    return text + '.';
}

}  // namespace simps
