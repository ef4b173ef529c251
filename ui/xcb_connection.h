#pragma once
// The X server connection of Qt's xcb platform, for the few requests Qt has
// no interface for. Only in a build with X11 (TIRZELYA_X11), and only for
// the x11_*.cpp files.

#include <cstdlib>
#include <memory>

#include <QGuiApplication>
#include <xcb/xcb.h>

namespace ui::xcb {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// Qt's connection while the program runs on X11 and the connection is
// sound; null elsewhere.
inline xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && !xcb_connection_has_error(connection) ? connection : nullptr;
}

struct DefaultScreen {
    int number = 0;
    xcb_window_t root = XCB_NONE;
};

// The X screen of Qt's connection: Qt opens the display DISPLAY names, on
// the screen it names.
inline DefaultScreen defaultScreen(xcb_connection_t* connection)
{
    DefaultScreen screen;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen.number))
        std::free(host);
    else
        screen.number = 0;
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen.number && roots.rem; ++i)
        xcb_screen_next(&roots);
    if (roots.rem)
        screen.root = roots.data->root;
    return screen;
}

}  // namespace ui::xcb
