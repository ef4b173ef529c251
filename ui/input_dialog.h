#pragma once
// A modal input dialog built in code at each call: per row a prompt and a
// box (plain or masked), "OK" and "Отмена" under the rows. The player-name
// prompt is its narrowest form and the only one the game uses. The calls
// return at once; the answer comes once the dialog has closed.
//
// The window, while shown, is a top-level widget named InputDialogName with
// its boxes named "inputBox0", "inputBox1" ... and its prompts "promptLabel0"
// ...; the buttons are "okButton" and "cancelButton".

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace ui {

class FixedWindow;

inline constexpr char InputDialogName[] = "inputDialog";

using LinesAnswer = std::function<void(const std::vector<std::string>& lines)>;
using TextAnswer = std::function<void(const std::string& text)>;

// Rows: the largest of 1 and the lengths of prompts, defaults and masks; a
// missing entry is empty (password character 0 shows the text). On "OK"
// with some box not empty, the answer is every box's text without its outer
// blanks, in row order; on "Отмена" or the close box it is empty. An empty
// title means the application title. `from` is the window that asks: it
// gets the keyboard back when the dialog closes, and should it go first the
// dialog goes with it, unanswered. Returns the dialog; a call made while
// another input dialog is shown does nothing at all and returns none.
FixedWindow* inputDialog(QWidget* from, const std::string& title, const std::vector<std::string>& prompts,
                         const std::vector<std::string>& defaults, const std::vector<std::string>& masks,
                         const std::vector<char32_t>& passwordChars, LinesAnswer answered);

// One row; the answer, or empty when cancelled, and at once when another
// input dialog is shown. Returns the dialog, or none.
FixedWindow* inputValue(QWidget* from, const std::string& title, const std::string& prompt,
                        const std::string& defaultText, const std::string& mask, char32_t passwordChar,
                        TextAnswer answered);

// Asks the player's name; the answer is empty when none was given. The name
// is what the history file will hold, so the windows show the same: a
// character code page 1251 has no form for comes as '?'.
void askPlayerName(QWidget* from, TextAnswer answered);

// The text without leading and trailing blanks (code 32 only; tabs stay).
std::string trimBlanks(const std::string& text);

// Line i, counted from 0; empty when i lies outside the lines.
std::string lineAt(const std::vector<std::string>& lines, int i);

}  // namespace ui
