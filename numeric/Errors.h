#pragma once
// Error classes, the message table and the fault table.
//
// Every error is an `Exception` carrying its message. `Raise()` throws the
// object as its most derived class, so an error built at run time (for example
// by ErrorFromFault) can be caught by class.

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace simps {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    virtual const char* ClassName() const noexcept { return "Exception"; }
    [[noreturn]] virtual void Raise() const { throw *this; }
    virtual std::unique_ptr<Exception> Clone() const { return std::make_unique<Exception>(*this); }

private:
    std::string message_;
};

#define SIMPS_ERROR_CLASS(Name, Base)                                                   \
    class Name : public Base {                                                          \
    public:                                                                             \
        using Base::Base;                                                               \
        const char* ClassName() const noexcept override { return #Name; }               \
        [[noreturn]] void Raise() const override { throw *this; }                       \
        std::unique_ptr<Exception> Clone() const override { return std::make_unique<Name>(*this); } \
    }

SIMPS_ERROR_CLASS(EMathError, Exception);
SIMPS_ERROR_CLASS(EInvalidOp, EMathError);
SIMPS_ERROR_CLASS(EZeroDivide, EMathError);
SIMPS_ERROR_CLASS(EOverflow, EMathError);
SIMPS_ERROR_CLASS(EUnderflow, EMathError);
SIMPS_ERROR_CLASS(EIntError, Exception);
SIMPS_ERROR_CLASS(EDivByZero, EIntError);
SIMPS_ERROR_CLASS(ERangeError, EIntError);
SIMPS_ERROR_CLASS(EIntOverflow, EIntError);
SIMPS_ERROR_CLASS(EAccessViolation, Exception);
SIMPS_ERROR_CLASS(EPrivilege, Exception);
SIMPS_ERROR_CLASS(EControlC, Exception);
SIMPS_ERROR_CLASS(EStackOverflow, Exception);
SIMPS_ERROR_CLASS(EOutOfMemory, Exception);
SIMPS_ERROR_CLASS(EConvertError, Exception);
SIMPS_ERROR_CLASS(EResNotFound, Exception);
// The refinement reached its bound without two values agreeing.
SIMPS_ERROR_CLASS(EConvergenceError, EMathError);
// The user abandoned a calculation; not an arithmetic error.
SIMPS_ERROR_CLASS(ECalculationCancelled, Exception);

// What the system delivers with a fault.
struct FaultRecord {
    std::uint32_t code = 0;
    std::uint32_t address = 0;      // of the faulting instruction
    std::uint32_t parameterCount = 0;
    std::uint32_t parameters[2] = {0, 0};  // access violation: 0 = read, else write; the address
};

class EExternalException : public Exception {
public:
    EExternalException(std::string message, const FaultRecord& fault)
        : Exception(std::move(message)), fault_(fault) {}
    const FaultRecord& Fault() const noexcept { return fault_; }
    const char* ClassName() const noexcept override { return "EExternalException"; }
    [[noreturn]] void Raise() const override { throw *this; }
    std::unique_ptr<Exception> Clone() const override { return std::make_unique<EExternalException>(*this); }

private:
    FaultRecord fault_;
};

constexpr std::uint32_t kStatusAccessViolation = 0xC0000005;
constexpr std::uint32_t kStatusArrayBoundsExceeded = 0xC000008C;
constexpr std::uint32_t kStatusFloatDenormalOperand = 0xC000008D;
constexpr std::uint32_t kStatusFloatDivideByZero = 0xC000008E;
constexpr std::uint32_t kStatusFloatInexactResult = 0xC000008F;
constexpr std::uint32_t kStatusFloatInvalidOperation = 0xC0000090;
constexpr std::uint32_t kStatusFloatOverflow = 0xC0000091;
constexpr std::uint32_t kStatusFloatStackCheck = 0xC0000092;
constexpr std::uint32_t kStatusFloatUnderflow = 0xC0000093;
constexpr std::uint32_t kStatusIntegerDivideByZero = 0xC0000094;
constexpr std::uint32_t kStatusIntegerOverflow = 0xC0000095;
constexpr std::uint32_t kStatusPrivilegedInstruction = 0xC0000096;
constexpr std::uint32_t kStatusStackOverflow = 0xC00000FD;
constexpr std::uint32_t kStatusControlCExit = 0xC000013A;

// Message ids.
namespace msg {
constexpr int kInvalidFloat = 65409;          // "'%s' is not a valid floating point value"
constexpr int kOutOfMemory = 65415;
constexpr int kResNotFound = 65416;           // "Resource %s not found"
constexpr int kDivByZero = 65424;
constexpr int kRangeError = 65425;
constexpr int kIntOverflow = 65426;
constexpr int kInvalidOp = 65427;
constexpr int kZeroDivide = 65428;
constexpr int kOverflow = 65429;
constexpr int kUnderflow = 65430;
constexpr int kAccessViolation = 65433;
constexpr int kStackOverflow = 65434;
constexpr int kControlC = 65435;
constexpr int kPrivilege = 65436;
constexpr int kRead = 65445;
constexpr int kWrite = 65446;
constexpr int kFormatTooLong = 65447;         // "Format result longer than 4096 characters"
constexpr int kExternalException = 65452;     // "External exception %x"
constexpr int kNotConverged = 65500;          // "Integral did not converge within %d subintervals"
constexpr int kCancelled = 65501;             // "Calculation cancelled"
}  // namespace msg

// The message held under `id`; empty for an unknown id.
std::string_view LoadMessage(int id);

// A placeholder argument: text for %s, an address for %p (eight upper-case hex
// digits), a code for %x (upper-case hex, no leading zeros), a number for %d.
struct Hex32 { std::uint32_t value; };
struct Address32 { std::uint32_t value; };
using MessageArg = std::variant<std::string_view, Address32, Hex32, long long>;

// Fills the placeholders of the template `tmpl` in order with `args`. Argument
// text is copied as it is and never read as a directive. Returns nothing when
// the result would be longer than 4096 characters.
constexpr std::size_t kMaxMessageLength = 4096;
std::optional<std::string> FormatMessage(std::string_view tmpl, std::initializer_list<MessageArg> args);

// The error for a fault that the system did not raise itself (the fault table).
std::unique_ptr<Exception> ErrorFromFault(const FaultRecord& fault);

// Raises the fault table's error for an index out of bounds: ERangeError,
// "Range check error". For the checks that stay in every build.
[[noreturn]] void RaiseRangeError();

// The one EOutOfMemory error, "Out of memory", raised whenever memory runs out.
// It is built the first time it is asked for, without allocating (its message
// fits the string's own buffer), and never changes afterwards: any thread may
// raise it, also when no memory is left. InstallFaultMapping builds it at
// start-up, before any other thread exists.
void InstallFaultMapping();
const EOutOfMemory& OutOfMemoryError();

// The conversion error for a rejected text.
EConvertError ConvertErrorFor(std::string_view text);

// A message as the program shows it wherever it stands on its own (an error
// box, a line of simps-cli, the page's box, the status of the window
// "Grafico"): followed by a full stop. Messages themselves carry none.
inline std::string Sentence(std::string_view message) { return std::string(message).append("."); }

}  // namespace simps
