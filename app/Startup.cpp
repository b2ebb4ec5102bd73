#include "app/Startup.h"

#include <exception>
#include <memory>

#include "Simps/Form1.h"
#include "app/FatalError.h"
#include "numeric/DecimalSeparator.h"
#include "numeric/Errors.h"
#include "numeric/Fpu.h"
#include "ui/Application.h"
#include "ui/Platform.h"
#include "ui/RaiseError.h"

namespace simps {

int RunProgram(const char* argv0, const TLayoutSource& layout) {
    std::unique_ptr<TApplication> application;  // outlives the handler: the box needs it
    const std::exception_ptr failure = CatchAll([&] {  // the outermost error handler
        ForgetRaiseAddress();
        ResetFpu();
        InstallFaultMapping();
        ReadSeparatorSetting();
        application = TApplication::Start(argv0);
        application->CreateMainWindow(Form1, layout);
        application->RunEventLoop();
        application->DestroyMainWindow();
        // Nothing of the program's is left; where the windowing layer's own
        // end can hang, the program ends before it.
        if (WindowingTeardownCanHang()) EndProcess(0);
        application.reset();
    });
    if (failure == nullptr) return 0;
    ResetFpu();
    ShowFatalError(failure, LastRaiseAddress());
    return 1;
}

}  // namespace simps
