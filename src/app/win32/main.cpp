// The trainer runtime: one modal main dialog; the program ends with it.
#include "app/win32/TrainerDialog.h"
#include "app/win32/TrainerRuntime.h"

#include <commctrl.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    try {
        TrainerRuntime runtime;
        TrainerDialog dialog(runtime);
        (void)dialog.run();
    } catch (...) {
        return 1; // out of memory while starting: nothing sensible is left to show
    }
    return 0;
}
