#include "numeric/DecimalSeparator.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace simps {

namespace {
char g_separator = '.';

const char* SystemLocaleName() {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0') return v;
    }
    return nullptr;
}
}  // namespace

char DecimalSeparator() { return g_separator; }

void SetDecimalSeparator(char separator) { g_separator = separator == '\0' ? '.' : separator; }

char SeparatorOfLocale(const char* name) {
    if (name == nullptr || *name == '\0') return '.';
    locale_t loc = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    char result = '.';
    if (radix != nullptr && std::strlen(radix) == 1) result = radix[0];
    freelocale(loc);
    return result;
}

void ReadSeparatorSetting() { SetDecimalSeparator(SeparatorOfLocale(SystemLocaleName())); }

}  // namespace simps
