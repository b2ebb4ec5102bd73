#pragma once
// JSON text for the page's answers: objects and arrays of strings, numbers,
// booleans, nested arrays and (in objects) nested objects, written as they
// are built.

#include <string>
#include <string_view>

namespace simps::web {

// `text` (UTF-8) as a JSON string literal, quotes included.
std::string JsonString(std::string_view text);

class JsonArray {
public:
    JsonArray& Add(long long value);
    JsonArray& Add(std::string_view value);
    JsonArray& Add(const JsonArray& value);
    std::string Text() const { return "[" + body_ + "]"; }

private:
    void Next();
    std::string body_;
};

class JsonObject {
public:
    JsonObject& Add(std::string_view key, std::string_view value);
    JsonObject& Add(std::string_view key, const char* value) { return Add(key, std::string_view(value)); }
    JsonObject& Add(std::string_view key, const std::string& value) { return Add(key, std::string_view(value)); }
    JsonObject& Add(std::string_view key, long long value);
    JsonObject& Add(std::string_view key, int value) { return Add(key, static_cast<long long>(value)); }
    JsonObject& Add(std::string_view key, bool value);
    JsonObject& Add(std::string_view key, const JsonArray& value);
    JsonObject& Add(std::string_view key, const JsonObject& value);
    std::string Text() const { return "{" + body_ + "}"; }

private:
    void Key(std::string_view key);
    std::string body_;
};

}  // namespace simps::web
