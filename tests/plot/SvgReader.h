/*
 * Turns the text of a picture into a tree of elements and reads test data out of it.
 * XmlReader::Parse works by recursive descent in one pass: Document deals with what surrounds the
 * root, Element calls itself for children, and Name and CharacterData consume the pieces, all
 * sharing one position and one error string. The first failure is recorded with its offset and
 * passed up as an empty result. The tree holds copies, so it may outlive the text. FindAll returns
 * plain pointers into the tree, while Number, ReadPath and ReadPoints turn attribute text into
 * doubles through ReadNumber.
 */
#pragma once
// A small, strict XML reader for the pictures the tests check: elements,
// attributes in quotes, character data with the five predefined entities and
// character references, comments and the XML declaration. Anything else, an
// unclosed or mismatched tag, a duplicate attribute or text after the root
// element makes the document not well-formed. And what the tests read from
// a picture: its elements by class, path data, numbers in labels.

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simps::test {

struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;  // the character data directly inside it
    std::vector<std::unique_ptr<XmlElement>> children;

    // A missing attribute and an empty one both give an empty string; only `attributes` itself
    // tells them apart.
    std::string Attribute(const std::string& key) const {
        auto it = attributes.find(key);
        return it == attributes.end() ? std::string() : it->second;
    }
    double Number(const std::string& key) const;
};

class XmlReader {
public:
    // The root element, or nothing with `error` set.
    static std::unique_ptr<XmlElement> Parse(std::string_view text, std::string& error) {
        XmlReader reader(text);
        auto root = reader.Document();
        error = reader.error_;
        // The error string decides the outcome, so a path that gives up must have called Fail
        // first.
        return reader.error_.empty() ? std::move(root) : nullptr;
    }

private:
    explicit XmlReader(std::string_view text) : text_(text) {}

    bool Fail(const std::string& what) {
        // A later failure does not replace the first message. The constant false lets SkipPast
        // fail in a single statement.
        if (error_.empty()) error_ = what + " at offset " + std::to_string(pos_);
        return false;
    }
    // Needs pos_ <= text_.size(), since substr throws beyond the end. Near the end the slice comes
    // out shorter than `s` and the comparison is simply false, so callers need no length check.
    bool At(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }
    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\r'))
            ++pos_;
    }
    bool SkipPast(std::string_view end) {
        // The search starts at the construct's opening mark, and pos_ stays there on failure, so
        // the reported offset is where the construct opens.
        const std::size_t found = text_.find(end, pos_);
        if (found == std::string_view::npos) return Fail("unterminated construct");
        pos_ = found + end.size();
        return true;
    }
    // Comments and blanks between markup.
    bool SkipMisc() {
        for (;;) {
            SkipBlanks();
            if (At("<!--")) {
                if (!SkipPast("-->")) return false;
            } else {
                return true;
            }
        }
    }
    // The cast matters because isalpha is undefined for a negative char, which a UTF-8 byte can
    // be.
    static bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':'; }
    static bool NameChar(char c) {
        return NameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    }
    std::optional<std::string> Name() {
        if (pos_ >= text_.size() || !NameStart(text_[pos_])) {
            Fail("a name expected");
            return std::nullopt;
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() && NameChar(text_[pos_])) ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }
    // Character data up to `stop`, entities decoded; '<' inside is an error.
    std::optional<std::string> CharacterData(char stop) {
        // Leaves pos_ on `stop`, unconsumed. Running out of text also returns what was collected,
        // so the caller must check pos_ to tell the two apart.
        std::string out;
        while (pos_ < text_.size() && text_[pos_] != stop) {
            const char c = text_[pos_];
            // Reached only for attribute values: when `stop` is '<' the loop has already ended.
            if (c == '<') {
                Fail("'<' in character data");
                return std::nullopt;
            }
            if (c != '&') {
                out += c;
                ++pos_;
                continue;
            }
            const std::size_t semicolon = text_.find(';', pos_);
            // The semicolon may be at most 10 characters on, leaving 9 for the entity, so a stray
            // '&' is not paired with a semicolon far away.
            if (semicolon == std::string_view::npos || semicolon - pos_ > 10) {
                Fail("a bare '&'");
                return std::nullopt;
            }
            const std::string_view entity = text_.substr(pos_ + 1, semicolon - pos_ - 1);
            static const std::map<std::string_view, char> kNamed = {
                {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
            // Decoded characters go straight to the output and are not looked at again: &lt; opens
            // no tag and &quot; does not end a quoted value.
            if (auto it = kNamed.find(entity); it != kNamed.end()) {
                out += it->second;
            } else if (entity.size() > 1 && entity[0] == '#') {
                const bool hex = entity[1] == 'x';
                // For &#x41; the entity is "#x41", the digits are "41" and base 16 gives 65, 'A'.
                // strtol needs a terminated string, hence the copy, and must stop at its
                // terminator, so "#4z" is refused.
                const std::string digits(entity.substr(hex ? 2 : 1));
                char* end = nullptr;
                const long code = std::strtol(digits.c_str(), &end, hex ? 16 : 10);
                if (digits.empty() || *end != '\0' || code <= 0 || code > 0x7F) {  // ours are ASCII if any
                    Fail("a bad character reference");
                    return std::nullopt;
                }
                out += static_cast<char>(code);
            } else {
                Fail("an unknown entity");
                return std::nullopt;
            }
            pos_ = semicolon + 1;
        }
        return out;
    }

    std::unique_ptr<XmlElement> Document() {
        // The declaration counts only at offset 0. After a leading blank it would reach Element,
        // where Name refuses the '?'.
        if (At("<?xml") && !SkipPast("?>")) return nullptr;
        if (!SkipMisc()) return nullptr;
        auto root = Element();
        if (!root) return nullptr;
        if (!SkipMisc()) return nullptr;
        if (pos_ != text_.size()) {
            Fail("text after the root element");
            return nullptr;
        }
        return root;
    }

    // Expects pos_ on the '<' and leaves it just past the element. The first loop reads attributes
    // until the tag ends, the second reads content until the matching end tag. Each nesting level
    // takes one level of the call stack.
    std::unique_ptr<XmlElement> Element() {
        if (!At("<")) {
            Fail("'<' expected");
            return nullptr;
        }
        ++pos_;
        auto element = std::make_unique<XmlElement>();
        auto name = Name();
        if (!name) return nullptr;
        element->name = *name;
        for (;;) {
            // Remembered to see whether any blank was skipped: a="1"b="2" is refused, while blanks
            // before '>' or '/>' remain optional.
            const std::size_t before = pos_;
            SkipBlanks();
            if (At("/>")) {
                pos_ += 2;
                return element;
            }
            if (At(">")) {
                ++pos_;
                break;
            }
            if (pos_ == before) {
                Fail("blank expected before an attribute");
                return nullptr;
            }
            auto key = Name();
            if (!key) return nullptr;
            SkipBlanks();
            if (!At("=")) {
                Fail("'=' expected");
                return nullptr;
            }
            ++pos_;
            SkipBlanks();
            if (!At("\"") && !At("'")) {
                Fail("a quoted value expected");
                return nullptr;
            }
            // Only the same kind of quote ends the value, so the other kind may appear inside it.
            const char quote = text_[pos_++];
            auto value = CharacterData(quote);
            if (!value) return nullptr;
            if (pos_ >= text_.size()) {
                Fail("unterminated attribute value");
                return nullptr;
            }
            ++pos_;
            // emplace does not overwrite an existing key; its false result is what reveals the
            // duplicate.
            if (!element->attributes.emplace(*key, *value).second) {
                Fail("duplicate attribute " + *key);
                return nullptr;
            }
        }
        for (;;) {
            auto text = CharacterData('<');
            if (!text) return nullptr;
            // Pieces around children and comments are joined: <t>a<b/>c</t> gives t the text "ac",
            // and their position relative to b is lost.
            element->text += *text;
            if (pos_ >= text_.size()) {
                Fail("unclosed element " + element->name);
                return nullptr;
            }
            // Comments and end tags also begin with '<', so they must be ruled out before trying a
            // child. Other markup, such as a CDATA section, fails in Element because '!' starts no
            // name.
            if (At("<!--")) {
                if (!SkipPast("-->")) return nullptr;
            } else if (At("</")) {
                pos_ += 2;
                auto end = Name();
                if (!end) return nullptr;
                if (*end != element->name) {
                    Fail("</" + *end + "> closes <" + element->name + ">");
                    return nullptr;
                }
                SkipBlanks();
                if (!At(">")) {
                    Fail("'>' expected");
                    return nullptr;
                }
                ++pos_;
                return element;
            } else {
                auto child = Element();
                if (!child) return nullptr;
                element->children.push_back(std::move(child));
            }
        }
    }

    // A view, not a copy: the caller's text has to live as long as the reader, which exists only
    // during Parse.
    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

// Every element below `root` (itself included) with the given name and, if
// not empty, the given class.
inline void FindAll(const XmlElement& root, const std::string& name, const std::string& cls,
                    std::vector<const XmlElement*>& out) {
    // The class attribute is compared whole, so "axis" does not find an element of class "axis
    // grid".
    if (root.name == name && (cls.empty() || root.Attribute("class") == cls)) out.push_back(&root);
    for (const auto& child : root.children) FindAll(*child, name, cls, out);
}
// The results are in document order, a parent before its children, and stay valid only while the
// tree under `root` lives.
inline std::vector<const XmlElement*> FindAll(const XmlElement& root, const std::string& name,
                                              const std::string& cls = {}) {
    std::vector<const XmlElement*> out;
    FindAll(root, name, cls, out);
    return out;
}

struct Point {
    double x, y;
};

// A number at p (blanks and commas before it skipped), in the C syntax
// whatever the process's locale; p moves past it.
inline std::optional<double> ReadNumber(const char*& p, const char* end) {
    while (p < end && (*p == ' ' || *p == ',')) ++p;
    double value = 0;
    // from_chars accepts no leading '+' and reports an out-of-range number as an error. It stops
    // at the first character that does not fit, so "10-5" reads as 10 and then -5. On failure p is
    // left at the unreadable character.
    const auto [next, ec] = std::from_chars(p, end, value);
    if (ec != std::errc() || next == p) return std::nullopt;
    p = next;
    return value;
}

// Only the start of the value must be a number: "12px" gives 12. A missing attribute or unreadable
// text gives NaN, which equals nothing, itself included. Defined here because it needs ReadNumber.
inline double XmlElement::Number(const std::string& key) const {
    const std::string text = Attribute(key);
    const char* p = text.data();
    return ReadNumber(p, text.data() + text.size()).value_or(std::numeric_limits<double>::quiet_NaN());
}

// The subpaths of path data made of absolute "M" and "L" commands; nothing
// when another command appears.
inline std::optional<std::vector<std::vector<Point>>> ReadPath(const std::string& d) {
    std::vector<std::vector<Point>> paths;
    const char* p = d.data();
    const char* const end = d.data() + d.size();
    char command = 0;
    // "M0,0 10,0 L10,5 M20,0" gives two subpaths: the first M opens one with (0,0), the pairs
    // (10,0) and (10,5) extend it, and the second M opens another with (20,0). Empty data gives an
    // empty list, not a failure.
    for (;;) {
        while (p < end && (*p == ' ' || *p == ',')) ++p;
        if (p == end) break;
        if (std::isalpha(static_cast<unsigned char>(*p))) {
            command = *p++;
            if (command != 'M' && command != 'L') return std::nullopt;
            continue;
        }
        const auto x = ReadNumber(p, end);
        const auto y = x ? ReadNumber(p, end) : std::nullopt;
        // Refuses half a pair, unreadable text and numbers before any command.
        if (!y || command == 0) return std::nullopt;
        if (command == 'M' || paths.empty()) paths.emplace_back();
        if (command == 'M') command = 'L';  // further pairs after M are lines
        paths.back().push_back({*x, *y});
    }
    return paths;
}

// "x1,y1 x2,y2 ..." of a polygon.
inline std::vector<Point> ReadPoints(const std::string& points) {
    std::vector<Point> out;
    const char* p = points.data();
    const char* const end = points.data() + points.size();
    for (;;) {
        const auto x = ReadNumber(p, end);
        const auto y = x ? ReadNumber(p, end) : std::nullopt;
        // Unlike ReadPath, this ends the list quietly at the first incomplete pair: "0,0 10,5 7"
        // gives two points.
        if (!y) break;
        out.push_back({*x, *y});
    }
    return out;
}

}  // namespace simps::test
