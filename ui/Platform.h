#pragma once
// What the window program needs from the operating system beyond Qt, in one
// place: Platform.cpp holds every system-specific piece, each with a portable
// fallback, so that a new system means one file to write.

#include <cstdint>
#include <exception>
#include <string>
#include <typeinfo>

#include <QString>

// SIMPS_NOINLINE keeps a function a call of its own; SIMPS_RETURN_ADDRESS(),
// written in such a function, is the code address its caller goes on at
// (nullptr where the compiler cannot tell).
#if defined(__GNUC__)
#define SIMPS_NOINLINE [[gnu::noinline]]
#define SIMPS_RETURN_ADDRESS() (__builtin_extract_return_addr(__builtin_return_address(0)))
#elif defined(_MSC_VER)
#include <intrin.h>
#define SIMPS_NOINLINE __declspec(noinline)
#define SIMPS_RETURN_ADDRESS() (_ReturnAddress())
#else
#define SIMPS_NOINLINE
#define SIMPS_RETURN_ADDRESS() (static_cast<const void*>(nullptr))
#endif

namespace simps {

// The running program's file; `fallback` if the system does not say.
QString ProgramFilePath(const QString& fallback = {});

// Whether the platform plugin Qt will choose can open a window: false only
// where every platform Qt would try has no display to open one on. `why` then
// says what is missing for each. A connection to an X server made to find out
// stays open until ReleaseDisplayCheck: an X server resets when its last
// client leaves, and Qt's own connection must not meet it resetting.
bool DisplayAvailable(std::string* why);
// Closes what DisplayAvailable left open, once Qt has connected (or failed).
void ReleaseDisplayCheck();

// Whether destroying the application object can hang: Qt 6.4's Wayland
// client at times deadlocks there, its event thread waiting for a read that
// never comes. Needs the application object.
bool WindowingTeardownCanHang();

// Ends the process at once with `code`, standard streams flushed, nothing
// else destroyed.
[[noreturn]] void EndProcess(int code);

// The readable name of a C++ class ("std::runtime_error").
std::string ReadableClassName(const std::type_info& type);

// Where code `address` lies in the executable or library that holds it, as a
// 32-bit offset from that module's start (the address itself, cut to 32 bits,
// where the system cannot tell).
std::uint32_t ModuleOffset(const void* address);

// Runs `call(context)`; returns the error that escaped it, or null. The
// unwinding of a cancelled thread is not an error: it goes on through.
std::exception_ptr CatchAll(void (*call)(void*), void* context);

template <class F>
std::exception_ptr CatchAll(F&& action) {
    auto call = [&action] { action(); };  // an object, whatever `action` is
    return CatchAll([](void* c) { (*static_cast<decltype(call)*>(c))(); }, &call);
}

}  // namespace simps
