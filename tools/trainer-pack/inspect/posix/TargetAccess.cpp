// Reading a game's memory is Windows' business: the Windows build of
// trainer-pack does it, natively or under Wine.
#include "trainer-pack/inspect/TargetAccess.h"

#include "trainer-pack/common/ExitCode.h"

ReadableTarget openTargetForReading(uint32_t) {
    throw CommandFailure{ExitCode::Usage, "--resolve needs the Windows build of trainer-pack: run trainer-pack.exe "
                                          "(under Wine, in the game's Wine prefix)"};
}
