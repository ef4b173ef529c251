#include "common/startup.h"

#include "platform/application.h"
#include "platform/keyboard_state.h"
#include "platform/random.h"

namespace common {

// Tooltips stay up while the pointer rests on a control.
constexpr int HintHidePauseMs = 1000000;

void CommonStartup()
{
    platform::SetHintHidePause(HintHidePauseMs);
    platform::Randomize();
    // No critical-error boxes exist on this platform: failing file calls fail at once.
    platform::InstallKeyboardState();
}

}  // namespace common
