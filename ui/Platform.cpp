// The system-specific pieces of the window program (Platform.h). Written for
// Linux with the GNU C++ runtime; each piece falls back to what Qt or standard
// C++ offers where the system lacks what it uses.
#include "ui/Platform.h"

#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QtGlobal>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define SIMPS_HAS_CXXABI 1
#else
#define SIMPS_HAS_CXXABI 0
#endif
#if __has_include(<dlfcn.h>)
#include <dlfcn.h>
#define SIMPS_HAS_DLFCN 1
#else
#define SIMPS_HAS_DLFCN 0
#endif
#if defined(__linux__)
#include <unistd.h>
#endif
// X11 and Wayland: the displays Qt's platform plugins connect to.
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && SIMPS_HAS_DLFCN
#define SIMPS_WINDOW_SYSTEM_DISPLAYS 1
#else
#define SIMPS_WINDOW_SYSTEM_DISPLAYS 0
#endif

namespace simps {

// ---- The program's file

QString ProgramFilePath(const QString& fallback) {
#if defined(__linux__)
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0) return QString::fromLocal8Bit(buffer, static_cast<qsizetype>(length));
#endif
    if (QCoreApplication::instance() != nullptr) {
        const QString path = QCoreApplication::applicationFilePath();
        if (!path.isEmpty()) return path;
    }
    return fallback;
}

// ---- The display

#if SIMPS_WINDOW_SYSTEM_DISPLAYS
namespace {

// The connection to the X server that the last check left open.
struct XCheckConnection {
    void* library = nullptr;
    void* connection = nullptr;
    void (*disconnect)(void*) = nullptr;
};
XCheckConnection g_xCheck;

// Opens a connection to the X server named by DISPLAY, kept in g_xCheck.
bool XServerReachable(std::string* why) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        *why = "DISPLAY is not set";
        return false;
    }
    void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (xcb == nullptr) {
        *why = "the X client library is missing";
        return false;
    }
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    if (connect == nullptr || hasError == nullptr || disconnect == nullptr) {
        dlclose(xcb);
        *why = "the X client library is missing";
        return false;
    }
    void* connection = connect(nullptr, nullptr);
    if (hasError(connection) != 0) {
        disconnect(connection);
        dlclose(xcb);
        *why = std::string("cannot connect to the display ") + display;
        return false;
    }
    ReleaseDisplayCheck();
    g_xCheck = {xcb, connection, disconnect};
    return true;
}

// Opens and closes a connection to the Wayland compositor that the client
// library finds as Qt's will: WAYLAND_DISPLAY (a name in XDG_RUNTIME_DIR, or
// a path), "wayland-0" when it is not set.
bool WaylandCompositorReachable(std::string* why) {
    // A socket handed over by the compositor is taken once, by whoever
    // connects first: that must be Qt.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return true;
    const QString name = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ? qEnvironmentVariable("WAYLAND_DISPLAY")
                                                                      : QStringLiteral("wayland-0");
    void* wayland = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (wayland == nullptr) {
        *why = "the Wayland client library is missing";
        return false;
    }
    using Connect = void* (*)(const char*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(dlsym(wayland, "wl_display_connect"));
    auto disconnect = reinterpret_cast<Disconnect>(dlsym(wayland, "wl_display_disconnect"));
    bool reachable = false;
    if (connect != nullptr && disconnect != nullptr) {
        if (void* connection = connect(nullptr)) {
            reachable = true;
            disconnect(connection);
        }
    }
    dlclose(wayland);
    if (!reachable) *why = "cannot connect to the Wayland display " + name.toStdString();
    return reachable;
}

// The platform plugins Qt tries, in its order: those QT_QPA_PLATFORM names
// (";"-separated, each "name" or "name:options"); without it, Wayland first
// in a Wayland session (WAYLAND_DISPLAY set, even empty, or XDG_SESSION_TYPE
// "wayland"), then X11, the default of Qt on these systems.
QStringList QtPlatformChoice() {
    QStringList names;
    if (const QString requested = qEnvironmentVariable("QT_QPA_PLATFORM"); !requested.isEmpty()) {
        for (const QString& entry : requested.split(u';', Qt::SkipEmptyParts)) names << entry.section(u':', 0, 0);
        return names;
    }
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland")
        names << QStringLiteral("wayland");
    names << QStringLiteral("xcb");
    return names;
}

}  // namespace

bool DisplayAvailable(std::string* why) {
    std::string reasons;
    for (const QString& name : QtPlatformChoice()) {
        std::string reason;
        if (name == u"xcb") {
            if (XServerReachable(&reason)) return true;
        } else if (name.startsWith(u"wayland")) {
            if (WaylandCompositorReachable(&reason)) return true;
        } else {
            return true;  // offscreen, minimal, vnc, linuxfb, eglfs: no display to reach
        }
        if (!reasons.empty()) reasons += "; ";
        reasons += reason;
    }
    *why = reasons.empty() ? "no platform" : reasons;
    return false;
}
void ReleaseDisplayCheck() {
    if (g_xCheck.connection != nullptr) {
        g_xCheck.disconnect(g_xCheck.connection);
        dlclose(g_xCheck.library);
    }
    g_xCheck = {};
}
#else
bool DisplayAvailable(std::string*) { return true; }  // the system's own window service
void ReleaseDisplayCheck() {}
#endif

// ---- The end

bool WindowingTeardownCanHang() { return QGuiApplication::platformName().startsWith(u"wayland"); }

void EndProcess(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

// ---- Errors

std::string ReadableClassName(const std::type_info& type) {
#if SIMPS_HAS_CXXABI
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
    if (status == 0 && readable) return std::string(readable.get());
#endif
    return type.name();
}

std::uint32_t ModuleOffset(const void* address) {
#if SIMPS_HAS_DLFCN
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fbase == nullptr) return 0;
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                      reinterpret_cast<std::uintptr_t>(info.dli_fbase));
#else
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
#endif
}

// A cancelled thread unwinds with an exception that has no object: the
// handler that lets it through binds a null reference, by the runtime's design.
#if SIMPS_HAS_CXXABI && defined(__GLIBCXX__) && defined(__GNUC__)
__attribute__((no_sanitize("null")))
#endif
std::exception_ptr CatchAll(void (*call)(void*), void* context) {
    try {
        call(context);
        return nullptr;
    }
#if SIMPS_HAS_CXXABI && defined(__GLIBCXX__)
    catch (abi::__forced_unwind&) {
        throw;
    }
#endif
    catch (...) {
        return std::current_exception();
    }
}

}  // namespace simps
