// Ctrl+V of a long clipboard text into an edit field, through the real
// clipboard and a real key event, on the offscreen platform: the window's
// field (TEdit, bounded at TEdit::kMaxLength) beside a plain QLineEdit without
// a length limit, as the fields were. Time per paste, including the repaint
// that follows, and the growth of the resident memory it leaves behind.
// The unbounded field only gets sizes it survives: its cost grows with the
// square of the text's length (Qt copies the rest of the text once per
// character it inserts).
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "ui/Controls.h"

namespace {

double ResidentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

template <bool Bounded>
void BM_Paste(benchmark::State& state) {
    const QString text(static_cast<qsizetype>(state.range(0)), u'7');
    QGuiApplication::clipboard()->setText(text);
    double growth = 0;
    qsizetype held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QLineEdit* edit = Bounded ? new simps::TEdit : new QLineEdit;
        if (!Bounded) edit->setMaxLength(INT_MAX);
        edit->resize(121, 24);
        edit->show();
        if (!QTest::qWaitForWindowExposed(edit)) state.SkipWithError("not exposed");
        edit->setFocus();
        const double before = ResidentMegabytes();
        state.ResumeTiming();

        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        edit->repaint();

        state.PauseTiming();
        growth = ResidentMegabytes() - before;
        held = edit->text().size();
        delete edit;
        state.ResumeTiming();
    }
    state.counters["field_chars"] = static_cast<double>(held);
    state.counters["rss_growth_MB"] = growth;
}

BENCHMARK(BM_Paste<true>)
    ->Name("Paste/bounded")
    ->Arg(1 << 10)->Arg(8192)->Arg(32767)->Arg(1 << 20)->Arg(20 << 20)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Paste<false>)
    ->Name("Paste/unbounded")
    ->Arg(1 << 10)->Arg(8192)->Arg(32767)->Arg(1 << 17)->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
