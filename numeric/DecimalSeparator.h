#pragma once
// The decimal separator: one byte, process-wide, never NUL. Read from the
// system default locale at start-up and on each settings change; "." unless the
// locale's setting is exactly one byte.

namespace simps {

// The separator in force.
char DecimalSeparator();

// Sets the separator directly (tests, command-line override). A NUL gives ".".
void SetDecimalSeparator(char separator);

// Sets the separator from the locale named by LC_ALL, else LC_NUMERIC, else
// LANG (the process's global C locale is not touched). An unset or unknown
// locale, a failing query, or a separator that is not exactly one byte gives ".".
void ReadSeparatorSetting();

// The one-byte rule applied to the radix text of the locale `name`; for tests.
char SeparatorOfLocale(const char* name);

}  // namespace simps
