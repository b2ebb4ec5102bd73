#pragma once
// Child processes on Windows for the test helpers (RunProcess.h, cli/Child.h):
// the command line quoted as the C runtime splits it, an environment block
// with overrides, and standard handles given to the child alone.

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

namespace simps::test::windows {

// UTF-8 to UTF-16.
inline std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// One argument as the C runtime reads it back: quoted when it is empty or
// holds a blank or a quote; backslashes doubled only before a quote.
inline std::wstring Quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// The test's environment with `env` ("NAME=value") added or overriding, as a block.
inline std::wstring EnvironmentBlock(const std::vector<std::string>& env) {
    std::vector<std::wstring> entries;
    wchar_t* strings = ::GetEnvironmentStringsW();
    for (const wchar_t* e = strings; *e != L'\0'; e += std::wcslen(e) + 1) {
        const std::wstring entry = e;
        bool overridden = false;
        for (const auto& mine : env) {
            const std::wstring name = Wide(mine.substr(0, mine.find('=') + 1));
            overridden |= ::CompareStringOrdinal(entry.c_str(), static_cast<int>(name.size()), name.c_str(),
                                                 static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
        }
        if (!overridden) entries.push_back(entry);
    }
    ::FreeEnvironmentStringsW(strings);
    for (const auto& mine : env) entries.push_back(Wide(mine));
    std::wstring block;
    for (const auto& e : entries) block.append(e).push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

// Handles that a child may inherit exist only while this is held, so that no
// child started on another thread inherits another's pipe end (which would
// keep that pipe open).
inline std::mutex& SpawnMutex() {
    static std::mutex mutex;
    return mutex;
}

// An inheritable handle of the null device, a file or one end of a new pipe.
inline SECURITY_ATTRIBUTES* Inheritable() {
    static SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return &attributes;
}

// Starts argv[0] with the standard handles given (nullptr: none); closes the
// three handles in this process. The process handle, or nullptr.
inline HANDLE Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, HANDLE in, HANDLE out,
                    HANDLE err) {
    std::wstring line;
    for (const auto& arg : argv) line.append(line.empty() ? L"" : L" ").append(Quoted(Wide(arg)));
    std::wstring block = EnvironmentBlock(env);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    const std::wstring program = Wide(argv[0]);
    const BOOL started = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                          CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup, &info);
    for (HANDLE h : {in, out, err})
        if (h != nullptr) ::CloseHandle(h);
    if (!started) return nullptr;
    ::CloseHandle(info.hThread);
    return info.hProcess;
}

// Reads until the end; appends to `into`.
inline void ReadRest(HANDLE handle, std::string& into) {
    if (handle == nullptr) return;
    char buf[65536];
    DWORD n = 0;
    while (::ReadFile(handle, buf, sizeof buf, &n, nullptr) && n > 0) into.append(buf, n);
}

// Writes all of `text`; false when the reader has gone.
inline bool WriteAll(HANDLE handle, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 20));
        if (!::WriteFile(handle, text.data() + done, chunk, &n, nullptr) || n == 0) return false;
        done += n;
    }
    return true;
}

// The exit code of an ended process (-1 when it was killed by the test).
inline int ExitCode(HANDLE process) {
    ::WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    if (!::GetExitCodeProcess(process, &code)) return -1;
    return static_cast<int>(code);
}

}  // namespace simps::test::windows
