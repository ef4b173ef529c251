#pragma once
// Everything the program asked of the X server is sent before its event
// loop sleeps.
//
// Qt 6.4's xcb plugin under the GLib event loop sends its buffered requests
// when X events arrive or a reply is awaited, not before the loop sleeps. A
// request that needs no reply and comes last then waits in the buffer. When
// that request ends a server grab (QXcbWindow::create() grabs the server
// for a desktop-type window, reads a property of the root window and lets
// go), the X server serves no other client (the window manager, the
// compositor, xdotool) until the program happens to send something else.
// Seen as a start under openbox and picom that showed the splash and never
// the prompt, with every client and the X server idle, and as an xdotool
// call in a test that never returned.

namespace ui {

// Once, after the application is made; nothing on other platforms.
void sendX11RequestsBeforeEachWait();

}  // namespace ui
