#pragma once
// A modal input dialog built in code at each call: per row a prompt and a
// box (plain or masked), "OK" and "Отмена" under the rows. The player-name
// prompt is its narrowest form and the only one the game uses.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/line_list.h"

namespace ui {

class FixedWindow;
class MaskedLineEdit;

enum class InputAnswer : std::uint8_t {
    None,  // before the first dialog
    Confirmed,
    NotConfirmed,
};

struct InputDialogState {
    // The window while a dialog is built or shown, none otherwise; a call
    // made while it is set does nothing.
    FixedWindow* Window = nullptr;
    // The boxes of the current dialog, in row order.
    std::vector<MaskedLineEdit*> Edits;
    InputAnswer Answer = InputAnswer::None;
};

extern InputDialogState InputDialogs;

// Rows: the largest of 1 and the lengths of prompts, defaults and masks; a
// missing entry is empty (password character 0 shows the text). On "OK"
// with some box not empty, lines gets every box's text without its outer
// blanks, in row order; on "Отмена" or the close box it comes back empty.
// An empty title means the application title.
void InputDialog(const std::string& title, const std::vector<std::string>& prompts,
                 const std::vector<std::string>& defaults, const std::vector<std::string>& masks,
                 const std::vector<char32_t>& passwordChars, platform::TStringList& lines);

// The two buttons of the dialog being shown: "OK" closes it unless every
// box is empty, "Отмена" closes it.
void ConfirmInputDialog();
void CancelInputDialog();

// One row; the answer, or empty when cancelled.
std::string InputValue(const std::string& title, const std::string& prompt, const std::string& defaultText,
                       const std::string& mask, char32_t passwordChar);

// Asks the player's name; empty when none was given.
std::string AskPlayerName();

}  // namespace ui
