#include "common/common_unit.h"

#include <vector>

#include "common/input_dialog.h"
#include "platform/application.h"
#include "platform/random.h"

namespace common {

// Tooltips stay up while the pointer rests on a control.
constexpr int HintHidePauseMs = 1000000;

void CommonStartup()
{
    platform::SetHintHidePause(HintHidePauseMs);
    platform::Randomize();
    // No critical-error boxes exist on this platform: failing file calls fail at once.
}

void CommonCleanup()
{
    std::vector<platform::TMaskEdit*>().swap(InputDialogs.InputDialogEdits);
}

}  // namespace common
