#pragma once
// Text from a file made visible and measured for a terminal or a table.
// A history file may come from anyone, and the control characters of a
// name (ESC above all) would act on a terminal: they are shown as escapes
// instead. Files keep their bytes; this is for showing only.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The UTF-8 text with every control character as a visible escape: ESC as
// \e, any other of U+0000 to U+001F, DEL and U+0080 to U+009F as \xHH
// (two lowercase hex digits of the code), and a backslash as \\, so an
// escape cannot be faked. A byte that is not UTF-8 becomes \xHH of itself.
std::string visibleControls(std::string_view utf8);

// The columns the UTF-8 text takes on a terminal: a wide character two,
// a combining one none, any other printable one. Meant for text without
// control characters (see VisibleControls); they count one each.
std::size_t terminalColumns(std::string_view utf8);

// The text cut to at most columns, ending with "…" when it was cut; whole
// characters only, a combining mark staying with its base.
std::string cutToColumns(std::string_view utf8, std::size_t columns);

}  // namespace platform
