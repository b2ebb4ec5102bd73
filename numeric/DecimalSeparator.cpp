/*
 * Holds the process's decimal separator in one atomic byte and works it out from locale settings.
 * A platform query, Windows or POSIX, fetches the locale's decimal text, SeparatorOfSetting
 * reduces it to one accepted byte or ".", and SetDecimalSeparator checks again before storing, so
 * readers never meet a refused byte.
 */
#include "numeric/DecimalSeparator.h"

#if defined(_WIN32)
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#else
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <initializer_list>
#endif

#include <atomic>

namespace simps {

namespace {
// Relaxed order suffices, since no other data is published through this byte.
std::atomic<char> g_separator{'.'};

#if defined(_WIN32)
// The decimal text of the Windows locale `name` (LOCALE_NAME_USER_DEFAULT: the
// user's own setting) in UTF-8; empty when the query fails.
std::string LocaleDecimal(const wchar_t* name) {
    wchar_t text[16];
    // The length counts the terminating NUL and is 0 on failure, hence the test for more than 1
    // and the length - 1 below.
    const int length = ::GetLocaleInfoEx(name, LOCALE_SDECIMAL, text, static_cast<int>(std::size(text)));
    char utf8[64];
    const int bytes = length > 1 ? ::WideCharToMultiByte(CP_UTF8, 0, text, length - 1, utf8, sizeof utf8, nullptr, nullptr) : 0;
    return std::string(utf8, static_cast<std::size_t>(std::max(bytes, 0)));
}
#else
const char* SystemLocaleName() {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        // A variable set to the empty string counts as unset, and the next one is tried.
        if (v != nullptr && *v != '\0') return v;
    }
    return nullptr;
}
#endif
}  // namespace

bool IsSeparatorByte(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) return false;  // control, blank, DEL, non-ASCII
    if (c >= '0' && c <= '9') return false;
    return c != '+' && c != '-' && c != 'E' && c != 'e';
}

char DecimalSeparator() { return g_separator.load(std::memory_order_relaxed); }

void SetDecimalSeparator(char separator) {
    g_separator.store(IsSeparatorByte(separator) ? separator : '.', std::memory_order_relaxed);
}

char SeparatorOfSetting(std::string_view setting) {
    return setting.size() == 1 && IsSeparatorByte(setting[0]) ? setting[0] : '.';
}

#if defined(_WIN32)
char SeparatorOfLocale(const char* name) {
    if (name == nullptr || *name == '\0') return '.';
    wchar_t wide[LOCALE_NAME_MAX_LENGTH];
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide, LOCALE_NAME_MAX_LENGTH) <= 0) return '.';
    return SeparatorOfSetting(LocaleDecimal(wide));
}

void ReadSeparatorSetting() { SetDecimalSeparator(SeparatorOfSetting(LocaleDecimal(LOCALE_NAME_USER_DEFAULT))); }
#else
char SeparatorOfLocale(const char* name) {
    if (name == nullptr || *name == '\0') return '.';
    locale_t loc = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    // A radix of several bytes, such as a two-byte UTF-8 character, gives ".". The byte is taken
    // before freelocale, as the text may belong to the locale.
    const char result = radix != nullptr ? SeparatorOfSetting(radix) : '.';
    freelocale(loc);
    return result;
}

void ReadSeparatorSetting() { SetDecimalSeparator(SeparatorOfLocale(SystemLocaleName())); }
#endif

}  // namespace simps
