// The program's own main block with the monkey (Monkey.h) playing on its
// window: simps_monkey SEED ACTIONS. The stream runs until its first close or
// "ESCI"; the monkey's report goes to standard output; the exit code is the
// program's.
#include <cstdio>
#include <cstdlib>

#include <QTimer>

#include "Monkey.h"
#include "app/Startup.h"
#include "ui/Application.h"

namespace {
std::uint64_t g_seed = 0;
int g_actions = 0;
simps::test::TMonkey* g_monkey = nullptr;
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SEED ACTIONS\n", argv[0]);
        return 2;
    }
    g_seed = std::strtoull(argv[1], nullptr, 10);
    g_actions = std::atoi(argv[2]);
    simps::TApplication::SetCreatedHook([](simps::TApplication& application) {
        auto* monkey = new simps::test::TMonkey(g_seed, g_actions);
        g_monkey = monkey;
        // The main window exists once the event loop runs.
        QTimer::singleShot(0, monkey, [monkey] { monkey->Attach(simps::Form1); });
        QObject::connect(&application, &QCoreApplication::aboutToQuit, monkey, [monkey] {
            monkey->Detach(0);  // the exit code itself is the process's
            const simps::test::MonkeyReport& report = monkey->Report();
            std::printf("%s\n", report.Summary().c_str());
            for (const std::string& violation : report.violations) std::printf("violation: %s\n", violation.c_str());
            std::fflush(stdout);
        });
    });
    const int code = simps::RunProgram(argv[0]);
    delete g_monkey;
    return code;
}
