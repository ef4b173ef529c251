#pragma once
// An X11 client that watches and drives the program's windows as a player
// would: it finds top-level windows by name, reads the screen's pixels
// (MIT-SHM when the server offers it), learns through the Damage extension
// where a window was drawn on, and sends keys and button presses with XTest.
// Under a compositing manager it reads what the compositor drew instead.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>

#include "bench/screen.h"

namespace bench {

class XClient {
public:
    // Opens $DISPLAY; throws std::runtime_error when it cannot, or when
    // XTest or Damage is missing.
    XClient();
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    Window root() const { return m_root; }
    // Mapped children of the root window, bottom to top.
    std::vector<Window> topLevels();
    // The window's UTF-8 name (_NET_WM_NAME, else WM_NAME); empty when gone.
    std::string name(Window w);
    // The window's inside in root coordinates.
    Rect geometry(Window w);

    // The screen's pixels in r (clipped to the screen), as 0xRRGGBB rows.
    const std::vector<std::uint32_t>& grab(const Rect& r);
    ColorCounts count(const Rect& r);
    // The pixel at (x, y) of the last grab, relative to its rectangle.
    std::uint32_t pixel(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_grabWidth + x]; }

    // From now on, drawing on w is reported to WaitForChange and its
    // rectangles kept for TakeDrawn.
    void watchDrawing(Window w);
    // Waits for drawing on a watched window, or a top-level window shown or
    // hidden, until the deadline. True when something happened.
    bool waitForChange(Clock::time_point deadline);
    // Where watched windows were drawn on since the last call, in root
    // coordinates.
    std::vector<Rect> takeDrawn();
    // Whether events came in since the events were last read, up to the
    // answer to the last request: drawing may have happened before the
    // server carried that request out (it sends its events in order).
    bool eventsCameBeforeLastAnswer() const;

    // Gives w the keyboard focus and waits until the server confirms it.
    bool focus(Window w, Clock::time_point deadline);
    // Presses and releases a key, with a modifier held around it when given.
    void key(KeySym key, KeySym modifier = NoSymbol);
    void movePointer(int x, int y);
    // Sends a press or release of the left button and flushes it.
    void button(bool press);
    // Waits until the server has carried out every request sent so far.
    void roundTrip();

    // Whether a compositing manager owns this screen's _NET_WM_CM_S<n>.
    bool compositorRunning();
    // From now on reads what the running compositor drew: its overlay
    // window, never the root window, whose read-back paints the redirected
    // windows in whether or not the compositor has composed them. Drawing
    // onto the overlay window is what WaitForChange and TakeDrawn report;
    // drawing on the windows themselves is no longer watched. Holding the
    // overlay maps it, as the compositor does: take it only once a
    // compositor runs, release it before the compositor leaves, or the
    // mapped overlay hides the screen.
    void readComposed();
    // Back to the root window and drawing on windows; releases the overlay.
    void readScreen();
    bool readsComposed() const { return m_overlay != 0; }
    // The overlay window read, or none.
    Window overlay() const { return m_overlay; }
    // Whether the server still knows the window: the overlay window is
    // destroyed once no client holds it.
    bool windowExists(Window w);
    // Pixels of the pure colours in r as the root window's read-back gives
    // them, whatever is read otherwise.
    ColorCounts countOnRoot(const Rect& r);

private:
    void attachSharedMemory();
    // An image header of the given size over the one shared segment.
    XImage* shmImageOf(int width, int height);
    // Reads the events that have come in; sets m_changed for drawing and
    // for windows shown or hidden.
    void readEvents();
    // The pixels of r (clipped to the screen) of `drawable` into m_pixels.
    void grabFrom(Drawable drawable, const Rect& wanted);
    void forgetWindowDrawing();

    Display* m_display = nullptr;
    Window m_root = 0;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_damageEvent = 0;
    bool m_useShm = false;
    XShmSegmentInfo m_shm{};
    std::map<std::pair<int, int>, XImage*> m_shmImages;
    std::map<Window, Damage> m_damage;
    // The compositor's overlay window while we read it, and its drawing.
    Window m_overlay = 0;
    Damage m_overlayDamage = 0;
    Atom m_compositorSelection = 0;
    std::vector<Rect> m_drawn;
    bool m_changed = false;
    std::vector<std::uint32_t> m_pixels;
    int m_grabWidth = 0;
};

}  // namespace bench
