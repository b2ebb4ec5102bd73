// The software arithmetic against the x87 unit, through everything built on
// Extended that has no other input: the four operations, the six relations,
// the scaling by powers of ten and both conversions (text to number under
// either separator, number to its decimal form and general-format text),
// on any operands and any control word the program can hold (its masks and
// reserved bits; the precision and rounding both backends keep, 64 bits and
// to nearest). Bits, truth, text, flags, faults and errors must be equal.
//
// Input: operation (1 byte), control word (2), a and b (10 each: significand
// then sign and exponent, little-endian), an integer (4), a digit count (1,
// signed), the separator (1: low bit "." or ","), then the text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BackendProbe.h"

namespace {

using backend_probe::Outcome;
using backend_probe::Request;

template <class T>
T Take(const std::uint8_t*& data, std::size_t& size) {
    T value{};
    const std::size_t n = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

backend_probe::Value TakeValue(const std::uint8_t*& data, std::size_t& size) {
    backend_probe::Value v;
    v.significand = Take<std::uint64_t>(data, size);
    v.signExponent = Take<std::uint16_t>(data, size);
    return v;
}

std::string Show(const Request& r) {
    char text[160];
    std::snprintf(text, sizeof text, "operation %d, control word %04X, a %04X:%016llX, b %04X:%016llX, n %d, "
                  "digits %d, separator %c, text of %zu bytes",
                  static_cast<int>(r.operation), r.controlWord, r.a.signExponent,
                  static_cast<unsigned long long>(r.a.significand), r.b.signExponent,
                  static_cast<unsigned long long>(r.b.significand), r.integer, r.digits, r.separator, r.text.size());
    return text;
}

std::string Show(const Outcome& o) {
    char text[160];
    std::snprintf(text, sizeof text, "value %04X:%016llX truth %d flags %02X faults %02X word %04X",
                  o.value.signExponent,
                  static_cast<unsigned long long>(o.value.significand), o.truth, o.flags, o.faults, o.controlWordAfter);
    return std::string(text) + " text '" + o.text + "' error '" + o.error + "'";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Request r;
    r.operation = static_cast<backend_probe::Operation>(Take<std::uint8_t>(data, size) % backend_probe::kOperations);
    // The program's precision and rounding, any masks and reserved bits.
    r.controlWord = static_cast<std::uint16_t>((Take<std::uint16_t>(data, size) & ~0x0F00u) | 0x0300u);
    r.a = TakeValue(data, size);
    r.b = TakeValue(data, size);
    r.integer = Take<std::int32_t>(data, size) % 6000;
    r.digits = Take<std::int8_t>(data, size);
    r.separator = (Take<std::uint8_t>(data, size) & 1) != 0 ? ',' : '.';
    r.text.assign(reinterpret_cast<const char*>(data), size);

    const Outcome unit = backend_probe::RunOnX87(r);
    const Outcome soft = backend_probe::RunOnSoft(r);
    if (unit == soft) return 0;
    std::fprintf(stderr, "BackendFuzz: %s\n  x87:  %s\n  soft: %s\n", Show(r).c_str(), Show(unit).c_str(),
                 Show(soft).c_str());
    std::abort();
}
