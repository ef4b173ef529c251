#pragma once
// The X server connection of Qt's xcb platform, for the few requests Qt has
// no interface for. Only in a build with xcb (TIRZELYA_XCB).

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

}  // namespace ui::xcb
