#include "common/common_unit.h"

#include <vector>

#include "common/input_dialog.h"
#include "common/maker_window.h"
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

    // The watcher polls from now on, so the sequence works on the splash window too.
    platform::InstallKeyboardState();
    KeySequenceWatcher = tFotoAutor::CreateWatcher().release();
}

// Releases the input dialog's storage. The watcher is not freed: it lives
// until the process ends.
void CommonCleanup()
{
    std::vector<platform::TMaskEdit*>().swap(InputDialogs.InputDialogEdits);
}

}  // namespace common
