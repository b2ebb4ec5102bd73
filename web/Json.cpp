/*
 * Builds JSON by appending to a body kept without its outer brackets; Text() adds them on each
 * call, so a builder can still grow after being read. Keys and string values alike are escaped by
 * JsonString.
 */
#include "web/Json.h"

namespace simps::web {

std::string JsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char ch : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the
        // control-character test below.
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

// An empty body means no element yet; even an empty string adds its two quotes.
void JsonArray::Next() {
    if (!body_.empty()) body_ += ',';
}

JsonArray& JsonArray::Add(long long value) {
    Next();
    body_ += std::to_string(value);
    return *this;
}

JsonArray& JsonArray::Add(std::string_view value) {
    Next();
    body_ += JsonString(value);
    return *this;
}

JsonArray& JsonArray::Add(const JsonArray& value) {
    Next();
    body_ += value.Text();
    return *this;
}

void JsonObject::Key(std::string_view key) {
    if (!body_.empty()) body_ += ',';
    body_ += JsonString(key);
    body_ += ':';
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view value) {
    Key(key);
    body_ += JsonString(value);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, long long value) {
    Key(key);
    body_ += std::to_string(value);
    return *this;
}

// A string literal converts to bool in preference to string_view; the const char* overload keeps
// it from landing here.
JsonObject& JsonObject::Add(std::string_view key, bool value) {
    Key(key);
    body_ += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, const JsonArray& value) {
    Key(key);
    body_ += value.Text();
    return *this;
}

// Copies the nested text as it stands; later additions to `value` do not appear here.
JsonObject& JsonObject::Add(std::string_view key, const JsonObject& value) {
    Key(key);
    body_ += value.Text();
    return *this;
}

}  // namespace simps::web
