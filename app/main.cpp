// Simps: the integral of a rational function by Simpson's rule.
// The program takes no command-line arguments.
#include "app/Startup.h"

int main(int, char** argv) { return simps::RunProgram(argv[0]); }
