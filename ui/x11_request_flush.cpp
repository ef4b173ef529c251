/*
 * Hooks the event dispatcher's aboutToBlock signal, so that requests buffered in xcb go out before
 * the loop sleeps.
 */
#include "ui/x11_request_flush.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#if TIRZELYA_XCB
#include "ui/xcb_connection.h"
#endif

namespace ui {

void sendX11RequestsBeforeEachWait()
{
#if TIRZELYA_XCB
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !xcb::connection())
        return;
    // An empty buffer costs a lock and nothing else.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, QCoreApplication::instance(), [] {
        // Looked up again on each wait, because the connection can fail after the hook is made.
        if (xcb_connection_t* connection = xcb::connection())
            xcb_flush(connection);
    });
#endif
}

}  // namespace ui
