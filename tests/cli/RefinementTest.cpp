// simps-cli --table, --plot and --convergence, run as a user runs them.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/CliRun.h"
#include "command/CalculationSession.h"
#include "command/MapFields.h"
#include "numeric/DecimalSeparator.h"
#include "plot/Convergence.h"
#include "plot/SvgReader.h"
#include "support/RunProcess.h"

namespace simps {
namespace {

using test::Cli;
using test::ProcessResult;

// A file name of its own in the temporary folder, removed with the object.
struct TemporaryFile {
    // The process id keeps test processes that run side by side out of each other's files; within
    // one process the tag has to differ between objects alive at the same time. Nothing is created
    // here: the file appears only if simps-cli writes it.
    explicit TemporaryFile(const std::string& tag)
        : path(std::string(::testing::TempDir()) + "simps-plot-" + std::to_string(::getpid()) + "-" + tag + ".svg") {}
    std::string path;
    // The result of the removal is ignored because the file may not exist, as when a run fails
    // before it draws anything.
    ~TemporaryFile() { std::remove(path.c_str()); }
    // A file that cannot be opened reads as "", the same as an empty one, so a test can compare
    // with "" to show that no picture was written.
    std::string Read() const {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// The rows' first cells, the header's included.
std::vector<std::string> FirstCells(const std::string& out) {
    // A line without a tab is kept whole, since find then gives npos. A plain result line such as
    // "0.69" would therefore turn up among the cells, and a list that ends with a count shows that
    // no result followed.
    std::vector<std::string> cells;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) cells.push_back(line.substr(0, line.find('\t')));
    return cells;
}

// The digits from MPFR, as the refinement table's own tests say.
TEST(CliTable, TheTableComesBeforeTheResult) {
    const ProcessResult run = Cli({"--f", "1", "--r", "1", "--table"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // R_8 = S_8 + (S_8 - S_4)/15 = 0.6931479014812348... (18 digits in the table).
    const std::vector<std::string> lines = test::Split(run.out, '\n');
    // Four lines are the header, the rows for 4 and 8, and the result. With the default eps of
    // 1e-2 the refinement ends at 8, where the two sums differ by only about 1E-4.
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0], "n\tS_n\tS_n - S_(n/2)\tratio\tR_n");
    EXPECT_EQ(lines[1], "4\t0.693253968253968254\t\t\t");
    // Only the leading digits of R_8 are compared. They follow from the row itself:
    // 0.693154530654530655 - 9.94375994375994556E-5 / 15 = 0.69314790148123...
    EXPECT_EQ(lines[2].rfind("8\t0.693154530654530655\t-9.94375994375994556E-5\t\t0.69314790148123", 0), 0u) << lines[2];
    // The ratio cell is still empty at 8, the first row with a difference; counting five columns
    // shows that an empty cell keeps its tab and R_n stays in the last place.
    EXPECT_EQ(test::Columns(lines[2]).size(), 5u);
    EXPECT_EQ(lines[3], "0.69");
    EXPECT_EQ(run.err, "");

    // The separator applies to the table and to the result alike. With --verbose the result line
    // goes on after a tab with the last count, 8; the leading line feed in both searches ties the
    // match to the start of a line.
    const ProcessResult comma = Cli({"--f", "1", "--r", "1", "--table", "--separator", ",", "--verbose"});
    EXPECT_EQ(comma.exitCode, 0) << comma.err;
    EXPECT_NE(comma.out.find("\n8\t0,693154530654530655\t-9,94375994375994556E-5\t\t0,69314790148123"), std::string::npos)
        << comma.out;
    EXPECT_NE(comma.out.find("\n0,69\t8\t"), std::string::npos) << comma.out;
}

// ln 2 = 0.693147180559945309417232...; S_4 - ln 2 = 1.06787694022944600...E-4,
// S_8 - ln 2 = 7.35009458534514465...E-6 and R_8 - ln 2 = 7.2092128950558...E-7
// from the digits above.
TEST(CliTable, WithExactTheTrueErrorOfEachValue) {
    const ProcessResult run = Cli({"--f", "1", "--r", "1", "--table", "--exact"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = test::Split(run.out, '\n');
    ASSERT_GE(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0], "exact\t0.693147180559945309417232121458");
    EXPECT_EQ(lines[1], "n\tS_n\tS_n - S_(n/2)\tratio\tR_n\tS_n - I\tR_n - I");
    EXPECT_EQ(lines[2], "4\t0.693253968253968254\t\t\t\t0.000106787694022945\t");
    const std::vector<std::string> row = test::Columns(lines[3]);
    ASSERT_EQ(row.size(), 7u) << lines[3];
    EXPECT_EQ(row[5], "7.35009458534514E-6");
    EXPECT_EQ(row[6].rfind("7.2092128950", 0), 0u) << row[6];

    // A divergent integral has no I: the table keeps a row's own five columns.
    const ProcessResult pole = Cli({"--f", "1", "--r", "1", "--a", "0", "--table", "--exact"});
    // b is left to its default of 2, so this is 1/x over [0, 2] with the pole on the limit itself.
    // Even the sum for n = 4 evaluates x = 0, which is why the header stands without a row.
    EXPECT_EQ(pole.exitCode, 1);
    EXPECT_EQ(pole.out, "exact\tdiverges\tx = 0 (multiplicity 1)\nn\tS_n\tS_n - S_(n/2)\tratio\tR_n\n");
}

TEST(CliTable, AnErrorEndsTheTableAtTheRowsBeforeIt) {
    // 1/(x - 1/32) over [0, 1]: the 32nd subdivision puts a node on the pole.
    const ProcessResult run = Cli({"--f", "1", "--r", "1", "--t", "-0.03125", "--a", "0", "--b", "1", "--eps", "1e-14",
                                   "--table"});
    EXPECT_EQ(run.exitCode, 1);
    // A node k/n meets 1/32 only when n is a multiple of 32, so the sums for 4, 8 and 16 succeed
    // and their rows stay on standard output. The list also proves that no result line came after
    // them.
    EXPECT_EQ(FirstCells(run.out), (std::vector<std::string>{"n", "4", "8", "16"}));
    EXPECT_EQ(run.err, "simps-cli: Floating point division by zero.\n");

    // Even the header waits until every field has been converted, so a bad coefficient leaves
    // standard output empty.
    const ProcessResult unread = Cli({"--f", "1", "--r", "abc", "--table"});
    EXPECT_EQ(unread.exitCode, 1);
    EXPECT_EQ(unread.out, "") << "no table before the fields are read";
}

TEST(CliPlot, WritesThePicture) {
    TemporaryFile file("written");
    // This is 1/(x - 0.3) over [0.5, 1], whose integral is ln(0.7/0.2) = ln 3.5. An eps of 1e-3
    // gives three decimals, and the tab that --verbose adds shows that the number ends there.
    const ProcessResult run = Cli({"--f", "1", "--r", "1", "--t", "-0.3", "--a", "0.5", "--b", "1", "--eps", "1e-3",
                                   "--plot", file.path, "--parabolas", "8", "--verbose"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 6), "1.253\t") << "ln 3.5 = 1.25276...";
    std::string error;
    const auto root = test::XmlReader::Parse(file.Read(), error);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(root->name, "svg");
    const std::string desc = test::FindAll(*root, "desc")[0]->text;
    EXPECT_NE(desc.find("is 1.253."), std::string::npos) << desc;
    EXPECT_NE(desc.find("n = 8 subintervals"), std::string::npos) << desc;
    // Eight subintervals have nine nodes, both limits included.
    EXPECT_EQ(test::FindAll(*root, "circle", "node").size(), 9u);
}

TEST(CliPlot, AnErrorIsInThePictureOnceTheFieldsAreRead) {
    TemporaryFile file("error");
    // The fields can be read and only the calculation fails, at x = 0. The picture is still
    // written and carries the error in its heading, while the exit code and standard error report
    // it as in a run without --plot.
    const ProcessResult run = Cli({"--f", "1", "--r", "1", "--a", "0", "--plot", file.path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "simps-cli: Floating point division by zero.\n");
    std::string error;
    const auto root = test::XmlReader::Parse(file.Read(), error);
    ASSERT_TRUE(root) << error;
    EXPECT_NE(test::FindAll(*root, "text", "heading")[0]->text.find("INTEGRALE: Floating point division by zero"),
              std::string::npos);
    EXPECT_EQ(test::FindAll(*root, "line", "pole").size(), 1u) << "1/x has its pole at a = 0";

    TemporaryFile unread("unread");
    EXPECT_EQ(Cli({"--r", "abc", "--plot", unread.path}).exitCode, 1);
    EXPECT_EQ(unread.Read(), "") << "no picture before the fields are read";
}

TEST(CliPlot, AFileThatCannotBeWrittenIsReported) {
    // A missing folder makes the open fail whatever rights the user has. The calculation itself
    // succeeds, so its result must not be lost, but the exit code still has to tell scripts that
    // the picture is missing.
    const ProcessResult run = Cli({"--f", "1", "--r", "1", "--plot", "/nonexistent-folder/picture.svg"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "0.69\n") << "the result is printed all the same";
    EXPECT_EQ(run.err, "simps-cli: cannot write /nonexistent-folder/picture.svg: No such file or directory\n");
}

TEST(CliPlot, UsageErrors) {
    // The counts cover an odd number, which Simpson's rule cannot pair up, an even one that is too
    // large, zero, and a number with a trailing letter. The rest are --parabolas without --plot,
    // empty file names, and the single-run options combined with --batch.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--f", "1", "--plot", "x.svg", "--parabolas", "7"},
             {"--f", "1", "--plot", "x.svg", "--parabolas", "66"},
             {"--f", "1", "--plot", "x.svg", "--parabolas", "0"},
             {"--f", "1", "--plot", "x.svg", "--parabolas", "8x"},
             {"--f", "1", "--parabolas", "8"},
             {"--f", "1", "--plot", ""},
             {"--batch", "--table"},
             {"--batch", "--plot", "x.svg"},
             {"--batch", "--convergence", "x.svg"},
             {"--f", "1", "--convergence", ""},
         }) {
        std::string joined;
        for (const std::string& arg : args) joined += arg + " ";
        const ProcessResult run = Cli(args);
        // Exit code 2 sets a wrong command line apart from a failed calculation or write, which
        // ends with 1. Only the closing hint is checked, so the wording of each reason may change.
        EXPECT_EQ(run.exitCode, 2) << joined;
        EXPECT_EQ(run.out, "") << joined;
        EXPECT_NE(run.err.find("Try 'simps-cli --help'"), std::string::npos) << joined << run.err;
    }
}

// The convergence picture: the session's own bytes, written once the
// calculation has ended, whether or not --exact asked for the integral.
TEST(CliConvergence, WritesTheSessionsPicture) {
    for (const bool exact : {false, true}) {
        TemporaryFile file("convergence");
        // 1/(x^2 + 1) over [0, 2], whose integral is arctan 2 = 1.107148717794...; it has no real
        // pole, so the run ends by the stopping rule.
        std::vector<std::string> args{"--f", "1", "--q", "1", "--t", "1", "--a", "0", "--b", "2", "--eps", "1e-12",
                                      "--convergence", file.path};
        if (exact) args.push_back("--exact");
        const ProcessResult run = Cli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.rfind(exact ? "exact\t1.1071487177940905030" : "1.10714871779", 0), 0u) << run.out;

        // The comparison session runs in this process, whose separator is separate from that of
        // the simps-cli child. It is set here so that both read the fields and write numbers
        // alike.
        SetDecimalSeparator('.');
        test::MapFields fields;
        // These texts must match the command line above, since the two pictures are compared byte
        // for byte. A changed argument has to be changed in both places.
        fields.texts = {{Field::F, "1"}, {Field::Q, "1"}, {Field::T, "1"},
                        {Field::A, "0"}, {Field::B, "2"}, {Field::Eps, "1e-12"}};
        CalculationSession session(false);
        CalculationView view;
        ASSERT_TRUE(session.Run(fields, view));
        const std::string svg = file.Read();
        EXPECT_EQ(svg, plot::ConvergenceSvg(session.Convergence()));

        std::string error;
        const auto root = test::XmlReader::Parse(svg, error);
        ASSERT_TRUE(root) << error;
        EXPECT_EQ(root->Attribute("aria-labelledby"), "convergence-title convergence-desc");
        const std::string desc = test::FindAll(*root, "desc")[0]->text;
        EXPECT_NE(desc.find("The stopping rule stopped at n = "), std::string::npos) << desc;
        // One bar of true error for each refinement row, also in the pass without --exact: the
        // picture gets the integral by itself.
        EXPECT_EQ(test::FindAll(*root, "rect", "true-error").size(), session.record().rows().size());
    }
}

TEST(CliConvergence, APoleAndAFileThatCannotBeWritten) {
    TemporaryFile file("pole");
    // The pole at 1/32 is first hit at n = 32, so the run fails after some sums already exist. The
    // picture is written all the same and its note names the divergence as the reason.
    const ProcessResult run = Cli({"--f", "1", "--r", "1", "--t", "-0.03125", "--a", "0", "--b", "1", "--eps",
                                   "1e-10", "--convergence", file.path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "simps-cli: Floating point division by zero.\n");
    std::string error;
    const auto root = test::XmlReader::Parse(file.Read(), error);
    ASSERT_TRUE(root) << error;
    EXPECT_NE(test::FindAll(*root, "text", "note")[0]->text.find("The integral diverges"), std::string::npos);

    const ProcessResult unwritable = Cli({"--f", "1", "--r", "1", "--convergence", "/nonexistent-folder/c.svg"});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_EQ(unwritable.out, "0.69\n");
    EXPECT_EQ(unwritable.err, "simps-cli: cannot write /nonexistent-folder/c.svg: No such file or directory\n");
}

}  // namespace
}  // namespace simps
