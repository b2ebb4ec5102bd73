/*
 * Cuts a batch line into its field texts, translates between fields and option names through one
 * shared table, and checks byte strings for UTF-8. The functions keep no state and do not call one
 * another.
 */
#include "cli/BatchLine.h"

#include <cstdint>

namespace simps::cli {

std::optional<Field> FieldNamed(std::string_view name) {
    for (const auto& [option, field] : kFieldNames)
        if (name == option) return field;
    return std::nullopt;
}

std::string_view FieldName(Field field) {
    for (const auto& [option, f] : kFieldNames)
        if (f == field) return option;
    return "?";
}

std::optional<FieldTexts> ParseBatchLine(std::string_view line, std::string& error) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // There is one field more than there are tabs: an empty line counts as one field, and ten tabs
    // alone give eleven empty fields.
    std::size_t count = 1;
    for (char ch : line) count += ch == '\t';
    if (count != kBatchFields) {
        error = "expected " + std::to_string(kBatchFields) + " tab-separated fields (c d e f p q r t a b eps), got " +
                std::to_string(count);
        return std::nullopt;
    }
    FieldTexts fields;
    std::size_t start = 0;
    for (Field field : kBatchOrder) {
        std::size_t end = line.find('\t', start);
        // The last field has no tab after it and runs to the end of the line. The count above
        // ensures that only that field gets here.
        if (end == std::string_view::npos) end = line.size();
        fields.SetText(field, line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        std::size_t len;
        std::uint32_t min;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // Checked before the continuation bytes are read, so a sequence cut off by the end of the
        // text is refused without reading past it.
        if (n - i < len) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<std::uint8_t>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80. ED A0 80 decodes to
        // 0xD800, a surrogate, and is refused too.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

}  // namespace simps::cli
