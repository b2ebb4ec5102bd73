// The option table against every place that shows the options to a user: the
// usage text, the manual page and the bash completion name the same options,
// each with the same value; the usage text and the manual page state the
// command's defaults.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Options.h"
#include "command/CalculateCommand.h"
#include "support/RunProcess.h"

namespace simps {
namespace {

using Listed = std::map<std::string, std::string>;  // "--eps" -> "EPS", "--batch" -> ""

std::string ReadSource(const std::string& relative) {
    std::ifstream file(std::string(SIMPS_SOURCE_DIR) + "/" + relative);
    EXPECT_TRUE(file) << relative;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What the table says: every long name with its value's name, every short name.
Listed TableOptions() {
    Listed options;
    for (const cli::OptionEntry& option : cli::Options()) {
        options["--" + std::string(option.name)] = std::string(option.value);
        if (option.shortName != 0) options[std::string("-") + option.shortName] = std::string(option.value);
    }
    return options;
}

// The options named in `text` ("--c C, --d D", "-h, --help"), each with the
// upper-case word that follows it as its value.
Listed OptionsIn(const std::string& text) {
    Listed options;
    static const std::regex kOption(R"((^|[\s,\[|])(--?[a-z][a-z-]*)(=?\s?([A-Z]+)\b)?)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kOption); it != std::sregex_iterator(); ++it)
        options[(*it)[2]] = (*it)[4];
    return options;
}

std::string Describe(const Listed& options) {
    std::string text;
    for (const auto& [name, value] : options) text += " " + name + (value.empty() ? "" : " " + value);
    return text;
}

// A roff request line as the reader sees it: the arguments of a macro that
// alternates fonts (.BI, .BR, ...) run together, those of .B and .I joined by
// blanks; font changes dropped, "\-" read as "-".
std::string RoffText(const std::string& line) {
    std::vector<std::string> args;
    std::string current;
    bool quoted = false, any = false;
    const std::size_t blank = line.find(' ');
    const std::string macro = line.substr(0, blank);
    for (std::size_t i = blank == std::string::npos ? line.size() : blank + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any || !current.empty()) args.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.empty()) args.push_back(current);
    std::string text;
    for (const std::string& arg : args) text += (macro.size() == 2 && !text.empty() ? " " : "") + arg;
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

TEST(Options, UsageShowsEveryOptionWithItsValue) {
    const test::ProcessResult help = test::RunProcess({SIMPS_CLI_PATH, "--help"}, "", {"LC_ALL=C"});
    ASSERT_EQ(help.exitCode, 0);
    // Only the option lines: the synopsis and the prose name options without values.
    std::string lines;
    std::istringstream in(help.out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("  -", 0) == 0) lines += line.substr(0, line.find("  ", 2)) + "\n";
    EXPECT_EQ(Describe(OptionsIn(lines)), Describe(TableOptions()));
}

TEST(Options, ManualPageDescribesEveryOptionWithItsValue) {
    const std::string page = ReadSource("packaging/simps-cli.1");
    const std::size_t start = page.find("\n.SH OPTIONS\n");
    ASSERT_NE(start, std::string::npos) << "simps-cli.1 has no OPTIONS section";
    const std::size_t end = page.find("\n.SH ", start + 1);
    std::istringstream section(page.substr(start, end - start));
    // Each paragraph's tag, the line after .TP, names its options.
    std::string tags;
    bool tag = false;
    for (std::string line; std::getline(section, line);) {
        if (tag) tags += RoffText(line) + "\n";
        tag = line == ".TP";
    }
    EXPECT_EQ(Describe(OptionsIn(tags)), Describe(TableOptions()))
        << "every option needs a paragraph (.TP) in the OPTIONS section of packaging/simps-cli.1";
}

// `text` as a reader takes it in: roff's "\-" read as "-", every run of
// blanks and line feeds one blank.
std::string Prose(const std::string& text) {
    return std::regex_replace(std::regex_replace(text, std::regex(R"(\\-)"), "-"), std::regex(R"(\s+)"), " ");
}

TEST(Options, UsageAndManualPageStateTheCommandsDefaults) {
    const test::ProcessResult help = test::RunProcess({SIMPS_CLI_PATH, "--help"}, "", {"LC_ALL=C"});
    ASSERT_EQ(help.exitCode, 0);
    struct Source {
        const char* name;
        std::string text;
        std::regex defaults;  // eps, a, b, the coefficients
    };
    const Source sources[] = {
        {"simps-cli --help", Prose(help.out), std::regex(R"(\(eps (\S+), a (\S+), b (\S+), coefficients (\S+)\))")},
        {"packaging/simps-cli.1", Prose(ReadSource("packaging/simps-cli.1")),
         std::regex(R"(\(eps (\S+), a (\S+), b (\S+), every coefficient (\S+)\))")},
    };
    const std::regex floorStated(R"(below (\S+?) it becomes (\S+?)\.?( |$))");
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        std::smatch stated;
        ASSERT_TRUE(std::regex_search(source.text, stated, source.defaults)) << "no defaults stated";
        EXPECT_EQ(stated[1].str(), DefaultText(Field::Eps));
        EXPECT_EQ(stated[2].str(), DefaultText(Field::A));
        EXPECT_EQ(stated[3].str(), DefaultText(Field::B));
        for (Field coefficient : {Field::C, Field::D, Field::E, Field::F, Field::P, Field::Q, Field::R, Field::T})
            EXPECT_EQ(stated[4].str(), DefaultText(coefficient)) << static_cast<int>(coefficient);
        ASSERT_TRUE(std::regex_search(source.text, stated, floorStated)) << "eps's lower bound not stated";
        EXPECT_EQ(stated[1].str(), kEpsLowerBoundText);
        EXPECT_EQ(stated[2].str(), kEpsLowerBoundText);
    }
}

TEST(Options, CompletionOffersEveryOptionAndNothingAfterAValue) {
    const std::string script = ReadSource("packaging/simps-cli.bash-completion");
    std::smatch offered;
    ASSERT_TRUE(std::regex_search(script, offered, std::regex("local options='([^']*)'")))
        << "the completion's list of options";
    std::set<std::string> names;
    for (const auto& [name, value] : TableOptions()) names.insert(name);
    std::istringstream words(offered[1].str());
    std::set<std::string> listed{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    EXPECT_EQ(listed, names) << "packaging/simps-cli.bash-completion offers other options than the table";

    // After an option that takes a value the completion offers no option:
    // the `case $prev` patterns name exactly the options with values.
    std::set<std::string> withValues, patterns;
    for (const auto& [name, value] : TableOptions())
        if (!value.empty()) withValues.insert(name);
    static const std::regex kPattern(R"(^\s*(--[a-z-]+(\s*\|\s*--[a-z-]+)*)\)\s*$)");
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, kPattern)) continue;
        std::string alternatives = std::regex_replace(match[1].str(), std::regex(R"(\s*\|\s*)"), " ");
        std::istringstream each(alternatives);
        for (std::string name; each >> name;) patterns.insert(name);
    }
    EXPECT_EQ(patterns, withValues) << "the completion's `case $prev` patterns and the options that take values";
}

}  // namespace
}  // namespace simps
