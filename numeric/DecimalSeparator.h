#pragma once
// The decimal separator: one byte, process-wide, always one that
// IsSeparatorByte accepts. Read from the system default locale (on Windows the
// user's own setting) at start-up and on each settings change; "." unless the
// locale's setting is exactly one such byte. Held atomically: a settings change may replace it while another thread
// converts; each conversion reads it once.

#include <string_view>

namespace simps {

// Whether `c` can serve as the separator: a printable ASCII byte that cannot be
// part of a number otherwise (not a digit, "+", "-", "E", "e" or the blank).
bool IsSeparatorByte(char c);

// The separator in force.
char DecimalSeparator();

// Sets the separator directly (tests, command-line override). A byte that
// IsSeparatorByte refuses (NUL among them) gives ".".
void SetDecimalSeparator(char separator);

// Sets the separator from the locale named by LC_ALL, else LC_NUMERIC, else
// LANG (the process's global C locale is not touched); on Windows from the
// user's decimal symbol (GetLocaleInfoEx's LOCALE_SDECIMAL of
// LOCALE_NAME_USER_DEFAULT, as the Region settings set it). An unset or
// unknown locale, a failing query, or a separator that is not exactly one byte
// that IsSeparatorByte accepts gives ".".
void ReadSeparatorSetting();

// The separator that a locale's setting `setting` (its decimal text) gives:
// that byte when the setting is exactly one byte that IsSeparatorByte
// accepts, else ".".
char SeparatorOfSetting(std::string_view setting);

// The one-byte rule (and IsSeparatorByte) applied to the radix text of the
// locale `name` (on Windows a locale name such as "de-DE", its decimal symbol
// in UTF-8); for tests.
char SeparatorOfLocale(const char* name);

}  // namespace simps
