// The program's entry: the program itself, without a driver (see Program.h).
#include "app/main/Program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, nullptr); }
