#include "common/startup.h"

#include "platform/application.h"
#include "platform/keyboard_state.h"
#include "platform/random.h"

namespace common {

void CommonStartup()
{
    platform::SeedRandomFromClock();
    // No critical-error boxes exist on this platform: failing file calls fail at once.
    platform::InstallKeyboardState();
}

}  // namespace common
