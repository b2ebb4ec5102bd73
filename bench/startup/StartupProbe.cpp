// The window program's whole start-up, ended at the main window's first paint.
#include "FirstPaint.h"
#include "app/Startup.h"
#include "ui/Application.h"

namespace {
FirstPaint g_firstPaint;
}

int main(int, char** argv) {
    simps::TApplication::SetCreatedHook([](simps::TApplication& app) { app.installEventFilter(&g_firstPaint); });
    return simps::RunProgram(argv[0]);
}
