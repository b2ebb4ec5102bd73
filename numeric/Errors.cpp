/*
 * Turns message ids, templates and fault codes into the program's Exception objects. Text comes
 * from one constant table through LoadMessage; FormatMessage fills in the templates that have
 * placeholders. ErrorFromFault joins the two, choosing the class and the message for a fault code,
 * and RaiseRangeError takes the same path with a record it fills in itself. The out-of-memory
 * error stands apart: a single shared object, built on first use.
 */
#include "numeric/Errors.h"

#include <array>
#include <utility>

namespace simps {

namespace {

struct MessageEntry {
    int id;
    std::string_view text;
};

// The texts are views of string literals, so what LoadMessage hands out stays valid for the whole
// run.
constexpr std::array kMessages = {
    MessageEntry{msg::kInvalidFloat, "'%s' is not a valid floating point value"},
    MessageEntry{msg::kOutOfMemory, "Out of memory"},
    MessageEntry{msg::kResNotFound, "Resource %s not found"},
    MessageEntry{msg::kDivByZero, "Division by zero"},
    MessageEntry{msg::kRangeError, "Range check error"},
    MessageEntry{msg::kIntOverflow, "Integer overflow"},
    MessageEntry{msg::kInvalidOp, "Invalid floating point operation"},
    MessageEntry{msg::kZeroDivide, "Floating point division by zero"},
    MessageEntry{msg::kOverflow, "Floating point overflow"},
    MessageEntry{msg::kUnderflow, "Floating point underflow"},
    MessageEntry{msg::kAccessViolation, "Access violation at address %p. %s of address %p"},
    MessageEntry{msg::kStackOverflow, "Stack overflow"},
    MessageEntry{msg::kControlC, "Control-C hit"},
    MessageEntry{msg::kPrivilege, "Privileged instruction"},
    MessageEntry{msg::kRead, "Read"},
    MessageEntry{msg::kWrite, "Write"},
    MessageEntry{msg::kFormatTooLong, "Format result longer than 4096 characters"},
    MessageEntry{msg::kExternalException, "External exception %x"},
    MessageEntry{msg::kNotConverged, "Integral did not converge within %d subintervals"},
    MessageEntry{msg::kCancelled, "Calculation cancelled"},
};

// Digits come out lowest first into buf and are pushed in reverse. The do loop gives zero one
// digit; eight places hold any 32-bit value, so minDigits must not exceed 8. For example, 0x1F
// with minDigits 8 gives "0000001F", with 1 "1F".
void AppendHex(std::string& out, std::uint32_t v, int minDigits) {
    char buf[8];
    int n = 0;
    do {
        buf[n++] = "0123456789ABCDEF"[v & 0xF];
        v >>= 4;
    } while (v != 0);
    while (n < minDigits) buf[n++] = '0';
    while (n > 0) out.push_back(buf[--n]);
}

// For messages without placeholders: the table text is copied unformatted.
template <class E>
std::unique_ptr<Exception> Make(int id) {
    return std::make_unique<E>(std::string(LoadMessage(id)));
}

}  // namespace

std::string_view LoadMessage(int id) {
    for (const auto& e : kMessages)
        if (e.id == id) return e.text;
    return {};
}

std::optional<std::string> FormatMessage(std::string_view tmpl, std::initializer_list<MessageArg> args) {
    std::string out;
    auto arg = args.begin();
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        char c = tmpl[i];
        // A '%' at the very end has no directive letter after it and is copied as plain text.
        if (c != '%' || i + 1 == tmpl.size()) {
            out.push_back(c);
            continue;
        }
        char kind = tmpl[++i];
        if (kind == '%') {
            out.push_back('%');
            continue;
        }
        // Once the arguments run out, a placeholder leaves no text behind; surplus arguments are
        // ignored.
        if (arg == args.end()) continue;
        const MessageArg& a = *arg++;
        // The argument's type decides how it is written, not the letter after '%': a long long
        // comes out in decimal even under %x.
        if (const auto* s = std::get_if<std::string_view>(&a)) {
            // Tested before the append, so an overlong text is not copied; the short numeric forms
            // are left to the check after the loop.
            if (out.size() + s->size() > kMaxMessageLength) return std::nullopt;
            out.append(*s);
        } else if (const auto* p = std::get_if<Address32>(&a)) {
            AppendHex(out, p->value, 8);
        } else if (const auto* x = std::get_if<Hex32>(&a)) {
            AppendHex(out, x->value, 1);
        } else {
            out.append(std::to_string(std::get<long long>(a)));
        }
        (void)kind;
    }
    if (out.size() > kMaxMessageLength) return std::nullopt;
    return out;
}

std::unique_ptr<Exception> ErrorFromFault(const FaultRecord& fault) {
    // Some codes share a class: stack check and inexact result are reported as an invalid
    // operation, a denormal operand as an underflow.
    switch (fault.code) {
        case kStatusFloatInvalidOperation:
        case kStatusFloatStackCheck:
        case kStatusFloatInexactResult:
            return Make<EInvalidOp>(msg::kInvalidOp);
        case kStatusFloatDivideByZero:
            return Make<EZeroDivide>(msg::kZeroDivide);
        case kStatusFloatOverflow:
            return Make<EOverflow>(msg::kOverflow);
        case kStatusFloatUnderflow:
        case kStatusFloatDenormalOperand:
            return Make<EUnderflow>(msg::kUnderflow);
        case kStatusIntegerDivideByZero:
            return Make<EDivByZero>(msg::kDivByZero);
        case kStatusArrayBoundsExceeded:
            return Make<ERangeError>(msg::kRangeError);
        case kStatusIntegerOverflow:
            return Make<EIntOverflow>(msg::kIntOverflow);
        case kStatusAccessViolation: {
            std::string_view access = LoadMessage(fault.parameters[0] == 0 ? msg::kRead : msg::kWrite);
            auto text = FormatMessage(LoadMessage(msg::kAccessViolation),
                                      {Address32{fault.address}, access, Address32{fault.parameters[1]}});
            // The filled text stays far below the length limit, so the optional holds a value
            // here. A read of address 0 from 0x401000 gives "Access violation at address 00401000.
            // Read of address 00000000".
            return std::make_unique<EAccessViolation>(std::move(*text));
        }
        case kStatusPrivilegedInstruction:
            return Make<EPrivilege>(msg::kPrivilege);
        case kStatusControlCExit:
            return Make<EControlC>(msg::kControlC);
        case kStatusStackOverflow:
            return Make<EStackOverflow>(msg::kStackOverflow);
        default: {
            auto text = FormatMessage(LoadMessage(msg::kExternalException), {Hex32{fault.code}});
            // The whole record travels with the error, so a handler can still inspect a code that
            // has no class of its own.
            return std::make_unique<EExternalException>(std::move(*text), fault);
        }
    }
}

void RaiseRangeError() {
    FaultRecord fault{};
    fault.code = kStatusArrayBoundsExceeded;
    // Raise throws a copy of the object, so the unique_ptr can free its own during unwinding.
    ErrorFromFault(fault)->Raise();
    __builtin_unreachable();  // Raise always throws
}

// Called only to get the static object constructed; the reference is not needed.
void InstallFaultMapping() { (void)OutOfMemoryError(); }

const EOutOfMemory& OutOfMemoryError() {
    static const EOutOfMemory instance{std::string(LoadMessage(msg::kOutOfMemory))};
    return instance;
}

EConvertError ConvertErrorFor(std::string_view text) {
    // The template adds 38 characters of its own, so a text of up to 4058 fits; a longer one gets
    // the fixed message below instead.
    if (auto m = FormatMessage(LoadMessage(msg::kInvalidFloat), {text})) return EConvertError(std::move(*m));
    return EConvertError(std::string(LoadMessage(msg::kFormatTooLong)));
}

}  // namespace simps
