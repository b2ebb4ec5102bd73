// The page's binding (web/Binding.cpp, built natively) on any calls the
// worker could make: every answer is one well-formed JSON text, and the
// calculation's is {"ok": true, "result", "tooltip", "notes"} or
// {"ok": false, "errorClass", "message"}; every table row sent is a JSON
// array of strings; every picture sent is well-formed SVG. Nothing traps.
//
// Input: records separated by line feeds, each a letter and its arguments
// (tab-separated): S setting (SimpsUseSeparatorSetting), N (SimpsConstants),
// K and eight integers (SimpsScaleControl), F control text full
// (SimpsSetField), C (SimpsCalculate), D lastCount (SimpsDrawCancelled).
// Progress past 4096 subintervals cancels, as the page's cancel button
// would, so that the work stays bounded.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "command/CalculateCommand.h"
#include "numeric/DecimalSeparator.h"
#include "numeric/Fpu.h"
#include "plot/SvgReader.h"

extern "C" {
// Declared by hand, so each signature has to be kept equal to the binding's own: C linkage encodes
// no parameter types, and a mismatch would still link.
const char* SimpsUseSeparatorSetting(const char* setting);
const char* SimpsScaleControl(int left, int top, int width, int height, int fontHeight, int textHeight,
                              int designTextHeight, int pixelsPerInch);
const char* SimpsConstants();
int SimpsSetField(const char* control, const char* text, int full);
const char* SimpsCalculate();
void SimpsDrawCancelled(int lastCount);
}
// Stands outside the extern "C" block, so it links under its C++ name.
int SimpsBindingMain();

namespace {

// Ends the process, so callers need no path for a failed check. Inside Json the member of the same
// name hides it and only returns false.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "BindingFuzz: %s\n", what.c_str());
    std::abort();
}

// A strict reader of JSON text (RFC 8259); for an object at the top, the
// keys it holds and whether "ok" is true.
class Json {
public:
    explicit Json(std::string_view text) : text_(text) {}

    // Blanks may surround the one value, but it has to end where the text ends: "{} x" gives
    // false, here without an error text.
    bool Document() {
        Blanks();
        if (!Value(0)) return false;
        Blanks();
        return pos_ == text_.size();
    }
    std::string error;
    std::set<std::string> keys;  // the top-level object's
    bool ok = false;             // its "ok" is true
    bool array = false;          // the top is an array of strings only
    // Starts true and is cleared by a top-level array element that does not open with a quote. An
    // empty array therefore passes, and an object leaves it true, so it means something only
    // together with `array`.
    bool stringsOnly = true;

private:
    // Keeps the first error only. The innermost reader fails first, so a bad escape inside a key
    // is not overwritten by the "no key" that Value reports afterwards.
    bool Fail(const char* what) {
        if (error.empty()) error = std::string(what) + " at " + std::to_string(pos_);
        return false;
    }
    void Blanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' ||
                                       text_[pos_] == '\r'))
            ++pos_;
    }
    bool Literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return Fail("a bad literal");
        pos_ += word.size();
        return true;
    }
    // Expects pos_ on the opening quote and leaves it just past the closing one. `out` is null
    // where the text is only checked; keys are the one case that collects it.
    bool String(std::string* out) {
        ++pos_;  // the quote
        while (pos_ < text_.size() && text_[pos_] != '"') {
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c < 0x20) return Fail("a control character in a string");
            if (c == '\\') {
                if (++pos_ >= text_.size()) return Fail("an escape at the end");
                const char e = text_[pos_];
                if (e == 'u') {
                    for (int i = 1; i <= 4; ++i)
                        if (pos_ + i >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[pos_ + i])))
                            return Fail("a bad \\u escape");
                    // Moves to the last hex digit, not past it; the step at the end of the loop
                    // does that, as for a one-letter escape.
                    pos_ += 4;
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return Fail("a bad escape");
                }
            } else if (out) {
                *out += static_cast<char>(c);
            }
            ++pos_;
        }
        if (pos_ >= text_.size()) return Fail("an unterminated string");
        ++pos_;
        return true;
    }
    bool Number() {
        const std::size_t start = pos_;
        if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
        const std::size_t digits = pos_;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        // Refuses a lone "-" (no digits) and a leading zero: "0" and "0.5" pass, "01" has two
        // digits starting with 0 and fails.
        if (pos_ == digits || (text_[digits] == '0' && pos_ - digits > 1)) return Fail("a bad number");
        if (pos_ < text_.size() && text_[pos_] == '.') {
            const std::size_t fraction = ++pos_;
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
            if (pos_ == fraction) return Fail("a bad fraction");
        }
        return pos_ > start;
    }
    // Reads one value by recursion, with depth 0 for the top one; the public flags and keys are
    // filled at that depth only.
    bool Value(int depth) {
        // Bounds the recursion, so deeply nested brackets end in an error and not in an exhausted
        // stack.
        if (depth > 20) return Fail("too deep");
        Blanks();
        if (pos_ >= text_.size()) return Fail("no value");
        const char c = text_[pos_];
        if (c == '"') return String(nullptr);
        if (c == 't') return Literal("true");
        if (c == 'f') return Literal("false");
        if (c == 'n') return Literal("null");
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return Number();
        if (c == '[' || c == '{') {
            const bool object = c == '{';
            if (depth == 0) array = !object;
            ++pos_;
            Blanks();
            // The empty container is settled here, so the loop can demand an element after each
            // comma: "[1,]" fails in Value, on the bracket.
            if (pos_ < text_.size() && text_[pos_] == (object ? '}' : ']')) return ++pos_, true;
            for (;;) {
                Blanks();
                std::string key;
                if (object) {
                    if (pos_ >= text_.size() || text_[pos_] != '"' || !String(&key)) return Fail("no key");
                    // Repeats are refused at the top level only; nested objects are not checked
                    // for them.
                    if (depth == 0 && !keys.insert(key).second) return Fail("a repeated key");
                    Blanks();
                    if (pos_ >= text_.size() || text_[pos_] != ':') return Fail("no colon");
                    ++pos_;
                    Blanks();
                }
                // Has to look before Value moves pos_ past the element.
                if (depth == 0 && !object && (pos_ >= text_.size() || text_[pos_] != '"')) stringsOnly = false;
                // Comparing four characters is enough: for "trueX" Value reads the literal, and
                // the X then fails as neither comma nor end. In an array the key stays empty and
                // cannot match.
                if (depth == 0 && key == "ok" && text_.substr(pos_, 4) == "true") ok = true;
                if (!Value(depth + 1)) return false;
                Blanks();
                if (pos_ < text_.size() && text_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (pos_ < text_.size() && text_[pos_] == (object ? '}' : ']')) return ++pos_, true;
                return Fail("no comma or end");
            }
        }
        return Fail("an unexpected character");
    }

    std::string_view text_;
    // Never exceeds text_.size(), which is what keeps the substr calls from throwing.
    std::size_t pos_ = 0;
};

// Comes back only for well-formed text, so callers go straight to the keys and flags. Those are
// the Json's own, while its text_ still points into the caller's text.
Json Read(const char* text, const char* what) {
    if (!text) Fail(std::string(what) + ": no answer");
    Json json(text);
    if (!json.Document())
        Fail(std::string(what) + ": not JSON (" + json.error + "): " + std::string(text).substr(0, 300));
    return json;
}

void CheckSvg(const char* svg) {
    std::string error;
    if (!simps::test::XmlReader::Parse(svg, error)) Fail("a picture that is not well-formed: " + error);
}

// Text that does not begin with a number gives 0, which is also what a missing argument becomes.
// The copy supplies the terminating NUL that strtol needs.
int ToInt(std::string_view text) { return static_cast<int>(std::strtol(std::string(text).c_str(), nullptr, 10)); }

}  // namespace

// What the page's JavaScript would do with the binding's calls out.
extern "C" {
void SimpsFieldWrittenJs(const char*, const char*) {}
void SimpsExactKnownJs(const char*) {}
void SimpsTableRowJs(const char* cells, int) {
    const Json json = Read(cells, "a table row");
    if (!json.array || !json.stringsOnly) Fail(std::string("a table row that is not an array of strings: ") + cells);
}
void SimpsPictureJs(const char* svg) { CheckSvg(svg); }
void SimpsConvergenceJs(const char* svg) { CheckSvg(svg); }
// 4096 itself still continues; 4097 is the first count to cancel.
int SimpsProgressJs(int n) { return n <= 4096 ? 1 : 0; }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SimpsBindingMain();
    return 0;
}

// Splits the input into records and turns each into one call, at most 16 per input. Calls within
// an input build on each other's state, such as fields set before a calculation, so that state is
// put back at the end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    int calls = 0;
    for (std::size_t start = 0; start < all.size() && calls < 16;) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view record = all.substr(start, end - start);
        start = end + 1;
        if (record.empty()) continue;
        std::vector<std::string> args;
        // Starts at 1 to skip the letter: "Fab\tcd\t1" gives "ab", "cd" and "1". A record of the
        // letter alone gives one empty argument.
        for (std::size_t s = 1;;) {
            const std::size_t tab = record.find('\t', s);
            args.emplace_back(record.substr(s, tab == std::string_view::npos ? std::string_view::npos : tab - s));
            if (tab == std::string_view::npos) break;
            s = tab + 1;
        }
        // Lets every case index its arguments unchecked: missing ones become empty strings and
        // surplus ones are dropped.
        args.resize(9);
        ++calls;
        switch (record[0]) {
            case 'S': Read(SimpsUseSeparatorSetting(args[0].c_str()), "SimpsUseSeparatorSetting"); break;
            case 'N': Read(SimpsConstants(), "SimpsConstants"); break;
            case 'K': {
                int v[8];
                // The remainder keeps its sign, so values lie within ±99999 and a sum such as left
                // + width in ScaleBounds stays far from overflowing an int.
                for (int i = 0; i < 8; ++i) v[i] = ToInt(args[static_cast<std::size_t>(i)]) % 100000;
                Read(SimpsScaleControl(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), "SimpsScaleControl");
                break;
            }
            case 'F': SimpsSetField(args[0].c_str(), args[1].c_str(), ToInt(args[2])); break;
            case 'C': {
                const Json json = Read(SimpsCalculate(), "SimpsCalculate");
                const std::set<std::string> right = json.ok ? std::set<std::string>{"ok", "result", "tooltip", "notes"}
                                                            : std::set<std::string>{"ok", "errorClass", "message"};
                // Sets are compared whole, so a missing member fails just as an additional one
                // does.
                if (json.keys != right) Fail("SimpsCalculate's answer has other members");
                break;
            }
            case 'D': SimpsDrawCancelled(ToInt(args[0])); break;
            // Takes back the count, so records with an unknown letter do not use up the 16 calls.
            default: --calls; break;
        }
    }
    // Each input starts from the same state.
    simps::SetDecimalSeparator('.');
    // Empties each field, so no text carries over and a failing input can be reproduced alone. The
    // std::string gives the name a terminating NUL and lives until the call returns.
    for (simps::Field field : simps::kFields) SimpsSetField(std::string(simps::ControlNameOf(field)).c_str(), "", 0);
    simps::ResetFpu();
    return 0;
}
