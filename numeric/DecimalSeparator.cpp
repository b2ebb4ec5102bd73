#include "numeric/DecimalSeparator.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cstdlib>
#include <initializer_list>

namespace simps {

namespace {
std::atomic<char> g_separator{'.'};

const char* SystemLocaleName() {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0') return v;
    }
    return nullptr;
}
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

char SeparatorOfLocale(const char* name) {
    if (name == nullptr || *name == '\0') return '.';
    locale_t loc = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    const char result = radix != nullptr ? SeparatorOfSetting(radix) : '.';
    freelocale(loc);
    return result;
}

void ReadSeparatorSetting() { SetDecimalSeparator(SeparatorOfLocale(SystemLocaleName())); }

}  // namespace simps
