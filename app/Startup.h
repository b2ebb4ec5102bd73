#pragma once
// The program's main block.

#include "ui/Form.h"

namespace simps {

// Starts the program named by `argv0`: the floating-point unit, the fault
// mapping, the decimal separator, the windowing layer, the main window from
// the description `layout` names (the main window's own by default), then the
// event loop until the program is asked to end. Returns the exit code: 0, or 1
// after an error during start-up, which the start-up error box reports.
int RunProgram(const char* argv0, const TLayoutSource& layout = {});

}  // namespace simps
