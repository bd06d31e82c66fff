// The program's entry: the program itself, without a driver (see Program.h);
// with OC_OPEN_TIMINGS set, the opening of its document timed (OpenTimings.h).
#include "app/main/OpenTimings.h"
#include "app/main/Program.h"

int main(int argc, char** argv) {
    if (COpenTimingHooks::IsRequested()) {
        COpenTimingHooks timings;
        return RunProgram(argc, argv, &timings);
    }
    return RunProgram(argc, argv, nullptr);
}
