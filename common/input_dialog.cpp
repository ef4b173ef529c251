/*
 * Answers with an empty name, which stands for none given.
 */
#include "common/input_dialog.h"

namespace common {

std::string AskPlayerName() { return {}; }

}  // namespace common
