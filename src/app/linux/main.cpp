// trainer-run: a trainer made for Windows, run natively beside a game that
// runs under Wine or Proton.
#include "app/linux/TrainerRun.h"

int main(int argc, char** argv) {
    try {
        return runTrainer(argc, argv);
    } catch (...) {
        return 70; // out of memory while starting: nothing sensible is left to do (EX_SOFTWARE)
    }
}
