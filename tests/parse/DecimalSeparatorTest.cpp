// The decimal separator read from real locales, built for the test with
// localedef in a temporary directory that LOCPATH points at; on Windows, the
// system's own locales.

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#endif

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "parse/ParseSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#define SIMPS_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIMPS_LEAK_CHECKER 1
#endif
#endif
#ifdef SIMPS_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace simps::test {
namespace {

namespace fs = std::filesystem;

#if !defined(_WIN32)
// Sets (or, with nullopt, unsets) an environment variable and restores it afterwards.
class EnvVar {
public:
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~EnvVar() { Set(old_); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;
    void Set(const std::optional<std::string>& value) {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

constexpr const char* kGerman = "de_DE.UTF-8";   // decimal point ","
constexpr const char* kPashto = "ps_AF.UTF-8";   // decimal point U+066B, two bytes in UTF-8

// Made-up locales whose one-byte decimal point could be part of a number, or
// is no ASCII character: each gives ".".
struct OddLocale {
    const char* name;
    const char* charmap;
    const char* point;  // in localedef's notation
    const char* radix;  // the bytes the C library then gives
};
constexpr OddLocale kOddLocales[] = {
    {"xe_XX.UTF-8", "UTF-8", "<U0065>", "e"},
    {"xd_XX.UTF-8", "UTF-8", "<U0031>", "1"},
    {"xm_XX.UTF-8", "UTF-8", "<U002D>", "-"},
    {"xb_XX.ISO-8859-1", "ISO-8859-1", "<U00B7>", "\xB7"},
};

// Compiles the locales once per build tree (SIMPS_TEST_LOCALES, kept between
// test processes: ctest runs each test in its own), or else once per test
// program into a temporary directory.
class LocaleDirectory {
public:
    static const LocaleDirectory& Get() {
        static const LocaleDirectory instance;
        return instance;
    }
    ~LocaleDirectory() {
        std::error_code ignored;
        if (!path_.empty() && !kept_) fs::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }
    const std::string& Problem() const { return problem_; }

private:
    LocaleDirectory() {
        if (std::system("command -v localedef >/dev/null 2>&1") != 0) {
            problem_ = "localedef is not installed";
            return;
        }
        for (const char* source : {"de_DE", "ps_AF"}) {
            if (!fs::exists(fs::path("/usr/share/i18n/locales") / source)) {
                problem_ = std::string("locale source ") + source + " is not installed";
                return;
            }
        }
#ifdef SIMPS_TEST_LOCALES
        const fs::path kept = SIMPS_TEST_LOCALES;
        if (fs::exists(kept / "complete")) {
            path_ = kept.string();
            kept_ = true;
            return;
        }
        std::error_code ignored;
        fs::create_directories(kept.parent_path(), ignored);
        std::string pattern = (kept.parent_path() / "simps-locales-XXXXXX").string();
#else
        std::string pattern = (fs::temp_directory_path() / "simps-locales-XXXXXX").string();
#endif
        if (mkdtemp(pattern.data()) == nullptr) {
            problem_ = "no temporary directory";
            return;
        }
        path_ = pattern;
        for (const char* name : {kGerman, kPashto}) {
            const std::string source = std::string(name).substr(0, 5);
            const std::string command = "localedef -c -i " + source + " -f UTF-8 '" + path_ + "/" + name +
                                        "' >/dev/null 2>&1";
            const int status = std::system(command.c_str());
            if (!fs::exists(fs::path(path_) / name / "LC_NUMERIC")) {
                problem_ = "localedef failed for " + std::string(name) + " (status " + std::to_string(status) + ")";
                return;
            }
        }
        for (const OddLocale& odd : kOddLocales) {
            const std::string source = path_ + "/" + odd.name + ".src";
            if (FILE* f = std::fopen(source.c_str(), "w")) {
                std::fprintf(f, "LC_NUMERIC\ndecimal_point \"%s\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n",
                             odd.point);
                std::fclose(f);
            }
            const std::string command = "localedef -c -i '" + source + "' -f " + odd.charmap + " '" + path_ + "/" +
                                        odd.name + "' >/dev/null 2>&1";
            const int status = std::system(command.c_str());
            if (!fs::exists(fs::path(path_) / odd.name / "LC_NUMERIC")) {
                problem_ = "localedef failed for " + std::string(odd.name) + " (status " + std::to_string(status) + ")";
                return;
            }
        }
#ifdef SIMPS_TEST_LOCALES
        // Publish the finished directory in one step; another test process may
        // have been first, and then its copy serves.
        if (FILE* f = std::fopen((fs::path(path_) / "complete").c_str(), "w")) std::fclose(f);
        if (std::rename(path_.c_str(), kept.c_str()) != 0) fs::remove_all(path_, ignored);
        path_ = kept.string();
        kept_ = true;
#endif
    }
    std::string path_;
    std::string problem_;
    bool kept_ = false;
};

// With LOCPATH set, the C library's newlocale keeps its parsed copy of the path
// on every call and never frees it; the leak checker is told to look away.
class LocaleSeparator : public ::testing::Test {
protected:
    void SetUp() override {
        const LocaleDirectory& dir = LocaleDirectory::Get();
        if (!dir.Problem().empty()) GTEST_SKIP() << "cannot build test locales: " << dir.Problem();
        locpath_.emplace("LOCPATH", dir.Path());
#ifdef SIMPS_LEAK_CHECKER
        __lsan_disable();
        leaksIgnored_ = true;
#endif
    }
    void TearDown() override {
#ifdef SIMPS_LEAK_CHECKER
        if (leaksIgnored_) __lsan_enable();
#endif
        SetDecimalSeparator('.');
    }

    // The locale's radix text, as the C library gives it.
    static std::string RadixOf(const char* name) {
        locale_t loc = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
        if (loc == static_cast<locale_t>(0)) return "(no locale)";
        std::string radix = nl_langinfo_l(RADIXCHAR, loc);
        freelocale(loc);
        return radix;
    }

    std::optional<EnvVar> locpath_;
    bool leaksIgnored_ = false;
};

TEST_F(LocaleSeparator, OneByteSettingsAreTakenOthersGiveThePoint) {
    // What the locales hold, so that each row below tests what it says.
    ASSERT_EQ(",", RadixOf(kGerman));
    ASSERT_EQ("\xD9\xAB", RadixOf(kPashto));

    EXPECT_EQ(',', SeparatorOfLocale(kGerman));
    EXPECT_EQ('.', SeparatorOfLocale(kPashto));   // two bytes: not one character
    EXPECT_EQ('.', SeparatorOfLocale("C"));
    EXPECT_EQ('.', SeparatorOfLocale("POSIX"));
    EXPECT_EQ('.', SeparatorOfLocale("xx_YY.UTF-8"));  // unknown
    EXPECT_EQ('.', SeparatorOfLocale(""));
    EXPECT_EQ('.', SeparatorOfLocale(nullptr));
}

TEST_F(LocaleSeparator, AOneByteSettingThatCouldBePartOfANumberGivesThePoint) {
    for (const OddLocale& odd : kOddLocales) {
        SCOPED_TRACE(odd.name);
        ASSERT_EQ(odd.radix, RadixOf(odd.name));
        EXPECT_EQ('.', SeparatorOfLocale(odd.name));
        EnvVar all("LC_ALL", odd.name);
        SetDecimalSeparator(',');
        ReadSeparatorSetting();
        EXPECT_EQ('.', DecimalSeparator());
    }
}

TEST_F(LocaleSeparator, TheSystemLocaleIsLcAllElseLcNumericElseLang) {
    const struct {
        std::optional<std::string> lcAll, lcNumeric, lang;
        char expected;
    } rows[] = {
        {kGerman, "C", "C", ','},
        {"C", kGerman, kGerman, '.'},
        {std::nullopt, kGerman, "C", ','},
        {"", kGerman, "C", ','},             // an empty variable counts as unset
        {std::nullopt, std::nullopt, kGerman, ','},
        {std::nullopt, "", kGerman, ','},
        {std::nullopt, std::nullopt, kPashto, '.'},
        {std::nullopt, std::nullopt, "xx_YY.UTF-8", '.'},
        {std::nullopt, std::nullopt, std::nullopt, '.'},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("LC_ALL=") + row.lcAll.value_or("(unset)") + " LC_NUMERIC=" +
                     row.lcNumeric.value_or("(unset)") + " LANG=" + row.lang.value_or("(unset)"));
        EnvVar all("LC_ALL", row.lcAll), numeric("LC_NUMERIC", row.lcNumeric), lang("LANG", row.lang);
        SetDecimalSeparator(row.expected == '.' ? ';' : '.');  // something the read must replace
        ReadSeparatorSetting();
        EXPECT_EQ(row.expected, DecimalSeparator());
    }
}

TEST_F(LocaleSeparator, ConversionsFollowTheSettingReadAndTheProcessLocaleIsUntouched) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    {
        EnvVar all("LC_ALL", kGerman);
        ReadSeparatorSetting();
    }
    EXPECT_EQ(',', DecimalSeparator());
    EXPECT_TRUE(SameBits(Bits(0, 0x3FFF, 0xC000000000000000), Convert("1,5").value));
    EXPECT_EQ("'1.5' is not a valid floating point value", Convert("1.5").message);
    EXPECT_EQ(before, std::setlocale(LC_ALL, nullptr));
    EXPECT_STREQ(".", std::localeconv()->decimal_point);

    {
        EnvVar all("LC_ALL", "C");
        ReadSeparatorSetting();  // the settings-change notification reads again
    }
    EXPECT_EQ('.', DecimalSeparator());
    EXPECT_TRUE(SameBits(Bits(0, 0x3FFF, 0xC000000000000000), Convert("1.5").value));
    EXPECT_FALSE(Convert("1,5").accepted);
}

#else
// Windows names its locales "de-DE"; their decimal symbols pass the same rule
// (symbols of every kind, set as the user's, are tried by cli_tests).
TEST(LocaleSeparator, OneByteSettingsAreTakenOthersGiveThePoint) {
    EXPECT_EQ(',', SeparatorOfLocale("de-DE"));
    EXPECT_EQ(',', SeparatorOfLocale("fr-FR"));
    EXPECT_EQ('.', SeparatorOfLocale("en-US"));
    EXPECT_EQ('.', SeparatorOfLocale("xx-YY"));  // unknown
    EXPECT_EQ('.', SeparatorOfLocale(""));
    EXPECT_EQ('.', SeparatorOfLocale(nullptr));
}
#endif

TEST(SeparatorByte, OnlyBytesThatCannotBePartOfANumberOtherwise) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool expected = b > 0x20 && b < 0x7F && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != 'e' &&
                              c != 'E';
        EXPECT_EQ(expected, IsSeparatorByte(c)) << "byte " << b;
        SetDecimalSeparator(c);
        EXPECT_EQ(expected ? c : '.', DecimalSeparator()) << "byte " << b;
    }
    for (char c : {',', '\'', '/', '_', ':', ';', '*'}) EXPECT_TRUE(IsSeparatorByte(c)) << c;
    SetDecimalSeparator('.');
}

// A settings change may replace the separator while another thread converts:
// each conversion sees one separator or the other, never a torn or stale mix
// within one conversion (ThreadSanitizer checks the access itself).
// A setting's text learnt elsewhere than from a C locale (the web page
// takes the browser's) is judged by the same one-byte rule.
TEST(SeparatorByte, ASettingTextGivesItsByteOnlyWhenItIsOneAcceptedByte) {
    const struct {
        const char* setting;
        char separator;
    } cases[] = {
        {",", ','}, {".", '.'}, {"'", '\''}, {"/", '/'},
        {"", '.'},                // no setting
        {",,", '.'},              // two bytes
        {"\xD9\xAB", '.'},        // U+066B, the Arabic decimal separator: two bytes in UTF-8
        {"\xC2\xB7", '.'},        // U+00B7, the middle dot
        {"\xB7", '.'},            // one byte, but not ASCII
        {" ", '.'}, {"5", '.'}, {"e", '.'}, {"E", '.'}, {"+", '.'}, {"-", '.'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(c.separator, SeparatorOfSetting(c.setting));
    }
}

TEST(SeparatorByte, ReplacedWhileAnotherThreadConverts) {
    std::thread settings([] {
        for (int i = 0; i < 20000; ++i) SetDecimalSeparator(i % 2 ? ',' : '.');
    });
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        Extended value;
        if (TryScanNumber("2", value)) {
            ++accepted;
            EXPECT_TRUE(SameBits(Bits(0, 0x4000, 0x8000000000000000), value));
        }
    }
    settings.join();
    EXPECT_EQ(accepted, 20000);
    SetDecimalSeparator('.');
}

}  // namespace
}  // namespace simps::test
