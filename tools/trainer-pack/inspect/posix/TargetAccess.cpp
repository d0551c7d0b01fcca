// Reading a game's memory takes the Windows build of trainer-pack (natively
// or under Wine) or the Linux one (linux/); other systems refuse.
#include "trainer-pack/inspect/TargetAccess.h"

#include "trainer-pack/common/ExitCode.h"

ReadableTarget openTargetForReading(uint32_t) {
    throw CommandFailure{ExitCode::Usage, "--resolve needs the Windows build of trainer-pack: run trainer-pack.exe "
                                          "(under Wine, in the game's Wine prefix)"};
}
