/*
 * Checks how a batch line is split into fields, which byte sequences count as UTF-8, and how a
 * bound on the work affects the answer to a line.
 */
#include <gtest/gtest.h>

#include "cli/Answer.h"
#include "cli/BatchLine.h"
#include "numeric/Errors.h"

namespace simps::cli {
namespace {

TEST(BatchLine, SplitsElevenFieldsInOrder) {
    std::string error;
    auto fields = ParseBatchLine("c\td\te\tf\tp\tq\tr\tt\ta\tb\teps", error);
    ASSERT_TRUE(fields);
    const std::pair<Field, const char*> expected[] = {
        {Field::C, "c"}, {Field::D, "d"}, {Field::E, "e"}, {Field::F, "f"}, {Field::P, "p"}, {Field::Q, "q"},
        {Field::R, "r"}, {Field::T, "t"}, {Field::A, "a"}, {Field::B, "b"}, {Field::Eps, "eps"}};
    for (const auto& [field, text] : expected) EXPECT_EQ(fields->Text(field), text);
    // Result is not among the eleven fields of a line, so it reads as empty.
    EXPECT_EQ(fields->Text(Field::Result), "");
}

TEST(BatchLine, EmptyFieldsAndMalformedLines) {
    std::string error;
    // Ten tabs separate eleven empty fields. The carriage return at the end must not become part
    // of eps.
    auto empty = ParseBatchLine("\t\t\t\t\t\t\t\t\t\t\r", error);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Text(Field::Eps), "");
    // An empty line still counts as one field, and eleven tabs make twelve; the error has to name
    // the number found.
    EXPECT_FALSE(ParseBatchLine("", error));
    EXPECT_NE(error.find("got 1"), std::string::npos);
    EXPECT_FALSE(ParseBatchLine(std::string(11, '\t'), error));
    EXPECT_NE(error.find("got 12"), std::string::npos);
}

TEST(Utf8, AcceptsWellFormedAndRejectsTheRest) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("1.5e3"));
    // One character each of two, three and four bytes.
    EXPECT_TRUE(IsValidUtf8("\xc3\xa9\xe2\x88\x92\xf0\x9f\x98\x80"));
    // In order: a byte that is never valid, a missing and a wrong continuation byte, overlong
    // forms of two and three bytes, a surrogate, and a value above U+10FFFF.
    for (const char* bad : {"\xff", "\xc3", "\xc3\x28", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"})
        EXPECT_FALSE(IsValidUtf8(bad)) << static_cast<int>(static_cast<unsigned char>(bad[0]));
}

// A bound on the work cancels a line's calculation past it, as a stop
// does; below it, or without one, the line is calculated as always.
TEST(BatchLine, ABoundOnTheWorkCancelsBeyondIt) {
    // Only f, r, a, b and eps are filled in; the other fields stay empty.
    const std::string line = "\t\t\t1\t\t\t1\t\t1\t2\t1e-14";  // 1/x over [1, 2]
    const std::string cancelled = "error: " + Sentence(LoadMessage(msg::kCancelled)) + "\n";
    EXPECT_EQ(BatchAnswer(line, false, false, {}, 16).text, cancelled);
    const Reply whole = BatchAnswer(line, false);
    EXPECT_FALSE(whole.failed);
    // A bound that is not reached must leave the text exactly as it is without one.
    EXPECT_EQ(BatchAnswer(line, false, false, {}, std::int32_t{1} << 20).text, whole.text);
}

}  // namespace
}  // namespace simps::cli
