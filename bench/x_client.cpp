/*
 * Talks to the X server over one connection: it reads screen pixels, gathers drawing and window
 * events, and sends synthetic input. Pixel reads go through grabFrom, which clips, fetches and
 * copies into m_pixels, the buffer that grab, count, countOnRoot and pixel share. Events go
 * through readEvents, which fills m_drawn and sets m_changed for takeDrawn and waitForChange to
 * use up. m_overlay picks the mode: zero means the root window and watched windows, otherwise the
 * compositor's overlay. A switch of mode discards the events gathered so far.
 */
#include "bench/x_client.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xcomposite.h>

namespace bench {
namespace {

// Global because Xlib keeps one error handler for the whole process; attachSharedMemory compares
// the count before and after a request to learn whether it failed.
int ErrorCount = 0;

// Windows come and go under us; a request about one that has just vanished
// is counted, not fatal.
int countErrors(Display*, XErrorEvent*)
{
    ++ErrorCount;
    return 0;
}

// At 1024 entries readEvents drops the oldest 512, so the list stays bounded and is shifted only
// once per 512 new rectangles.
constexpr std::size_t MaxDrawn = 1024;

}  // namespace

XClient::XClient()
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        throw std::runtime_error("cannot open the X display");
    XSetErrorHandler(countErrors);
    const int screen = DefaultScreen(m_display);
    m_root = RootWindow(m_display, screen);
    m_screenWidth = DisplayWidth(m_display, screen);
    m_screenHeight = DisplayHeight(m_display, screen);

    // With these masks a pixel word already reads as 0xRRGGBB, so grabFrom needs no colour
    // conversion.
    const Visual* visual = DefaultVisual(m_display, screen);
    if (DefaultDepth(m_display, screen) != 24 || visual->red_mask != Red || visual->green_mask != Lime
        || visual->blue_mask != Blue)
        throw std::runtime_error("the screen is not 24-bit true colour");

    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor))
        throw std::runtime_error("the X server has no XTest");
    if (!XDamageQueryExtension(m_display, &m_damageEvent, &error))
        throw std::runtime_error("the X server has no Damage");
    XDamageQueryVersion(m_display, &major, &minor);
    if (XShmQueryExtension(m_display))
        attachSharedMemory();
    // For screen 0 this is _NET_WM_CM_S0. False creates the atom if need be, so it is valid before
    // any compositor has started.
    m_compositorSelection = XInternAtom(m_display, ("_NET_WM_CM_S" + std::to_string(screen)).c_str(), False);

    // Map and unmap of top-level windows wake WaitForChange.
    XSelectInput(m_display, m_root, SubstructureNotifyMask);
    // Once this returns the event selection is in force, so a top-level window mapped afterwards
    // is reported.
    XSync(m_display, False);
}

XClient::~XClient()
{
    // Releases the overlay if it is held; this needs the display still open.
    readScreen();
    for (auto& [size, image] : m_shmImages) {
        // The pixels belong to the shared segment, not to the image; clearing the pointer keeps
        // XDestroyImage from freeing them.
        image->data = nullptr;
        XDestroyImage(image);
    }
    if (m_useShm) {
        XShmDetach(m_display, &m_shm);
        shmdt(m_shm.shmaddr);
    }
    XCloseDisplay(m_display);
}

void XClient::attachSharedMemory()
{
    // One segment the size of the screen; every grab uses a part of it.
    m_shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(m_screenWidth) * m_screenHeight * 4, IPC_CREAT | 0600);
    // m_useShm stays false, and grabFrom falls back to XGetImage.
    if (m_shm.shmid < 0)
        return;
    m_shm.shmaddr = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
    m_shm.readOnly = False;
    const int errorsBefore = ErrorCount;
    XShmAttach(m_display, &m_shm);
    // XShmAttach has no reply. The sync brings in any error before the counts are compared, and
    // has the server attached before the segment is marked for removal.
    XSync(m_display, False);
    // Marked for removal now, so the segment goes away with its last user.
    shmctl(m_shm.shmid, IPC_RMID, nullptr);
    m_useShm = ErrorCount == errorsBefore;
    if (!m_useShm)
        shmdt(m_shm.shmaddr);
}

std::vector<Window> XClient::topLevels()
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (!XQueryTree(m_display, m_root, &root, &parent, &children, &count))
        return result;
    for (unsigned i = 0; i < count; ++i) {
        // A child can vanish after XQueryTree listed it; the call then returns 0 and the window is
        // left out.
        XWindowAttributes a{};
        if (XGetWindowAttributes(m_display, children[i], &a) && a.map_state == IsViewable)
            result.push_back(children[i]);
    }
    XFree(children);
    return result;
}

std::string XClient::name(Window w)
{
    const Atom netName = XInternAtom(m_display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    // The length counts 32-bit units, so up to 4096 bytes of the name are read. Without the
    // property data stays null and WM_NAME is tried.
    if (XGetWindowProperty(m_display, w, netName, 0, 1024, False, utf8, &type, &format, &items, &after, &data)
            == Success
        && data) {
        name.assign(reinterpret_cast<const char*>(data), items);
        XFree(data);
        return name;
    }
    char* plain = nullptr;
    if (XFetchName(m_display, w, &plain) && plain) {
        name = plain;
        XFree(plain);
    }
    return name;
}

Rect XClient::geometry(Window w)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(m_display, w, &a))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame; translating the window's own (0, 0) gives root coordinates.
    XTranslateCoordinates(m_display, w, m_root, 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

XImage* XClient::shmImageOf(int width, int height)
{
    // One header is kept per size, and all of them point at the same memory: the next shared grab
    // overwrites the last, which is why grabFrom copies the pixels out.
    XImage*& image = m_shmImages[{width, height}];
    if (!image) {
        const int screen = DefaultScreen(m_display);
        image = XShmCreateImage(m_display, DefaultVisual(m_display, screen), DefaultDepth(m_display, screen), ZPixmap,
                                m_shm.shmaddr, &m_shm, width, height);
        if (!image)
            throw std::runtime_error("XShmCreateImage failed");
    }
    return image;
}

const std::vector<std::uint32_t>& XClient::grab(const Rect& wanted)
{
    // The overlay window covers the screen from its top-left corner: its
    // coordinates are the root window's.
    grabFrom(m_overlay ? m_overlay : m_root, wanted);
    return m_pixels;
}

void XClient::grabFrom(Drawable drawable, const Rect& wanted)
{
    // On a screen 1920 wide, x = -10 with width 50 gives x0 = 0 and x1 = 40, so 40 columns; x =
    // 2000 gives 1920 for both, so none. The lower bound x0 keeps the width from going negative.
    const int x0 = std::clamp(wanted.x, 0, m_screenWidth);
    const int y0 = std::clamp(wanted.y, 0, m_screenHeight);
    const int x1 = std::clamp(wanted.x + wanted.width, x0, m_screenWidth);
    const int y1 = std::clamp(wanted.y + wanted.height, y0, m_screenHeight);
    const int width = x1 - x0;
    const int height = y1 - y0;
    // The clipped width is the row stride that pixel() uses: at width 40, pixel(3, 2) reads index
    // 83. Its origin is the clipped corner, not the wanted one.
    m_grabWidth = width;
    m_pixels.resize(static_cast<std::size_t>(width) * height);
    if (width == 0 || height == 0)
        return;

    XImage* image = nullptr;
    if (m_useShm) {
        image = shmImageOf(width, height);
        // A failed shared read is tried again below with XGetImage before giving up.
        if (!XShmGetImage(m_display, drawable, image, x0, y0, AllPlanes))
            image = nullptr;
    }
    XImage* plain = nullptr;
    if (!image)
        image = plain = XGetImage(m_display, drawable, x0, y0, width, height, AllPlanes, ZPixmap);
    if (!image)
        throw std::runtime_error("cannot read the screen");
    if (image->bits_per_pixel != 32)
        throw std::runtime_error("the screen image is not 32 bits a pixel");

    for (int y = 0; y < height; ++y) {
        // Rows are found by bytes_per_line, since an image row may be padded; m_pixels is packed.
        // The mask clears the top byte, which a 24-bit pixel does not use.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
        std::uint32_t* out = m_pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            out[x] = row[x] & 0xFFFFFF;
    }
    // Only an image from XGetImage is freed here; shared headers stay in m_shmImages for the next
    // grab of that size.
    if (plain)
        XDestroyImage(plain);
}

ColorCounts XClient::count(const Rect& r)
{
    ColorCounts c;
    for (std::uint32_t p : grab(r))
        c.add(p);
    return c;
}

// This replaces m_pixels too, so a reference from grab() and later pixel() calls then show the
// root window's pixels.
ColorCounts XClient::countOnRoot(const Rect& r)
{
    grabFrom(m_root, r);
    ColorCounts c;
    for (std::uint32_t p : m_pixels)
        c.add(p);
    return c;
}

// Watching a window twice has no further effect. While the overlay is read the call does nothing,
// so windows must be watched anew after readScreen.
void XClient::watchDrawing(Window w)
{
    // A window that has gone may leave its number to a new one.
    readEvents();
    // Its drawing reaches the screen only when the compositor composes it.
    if (m_overlay || m_damage.count(w))
        return;
    // Every drawing reported with its rectangle, as it happens.
    m_damage[w] = XDamageCreate(m_display, w, XDamageReportRawRectangles);
    XFlush(m_display);
}

void XClient::readEvents()
{
    // XPending also flushes the output buffer and takes in what has arrived, without blocking.
    while (XPending(m_display)) {
        XEvent e;
        XNextEvent(m_display, &e);
        if (e.type == m_damageEvent + XDamageNotify) {
            const auto& d = *reinterpret_cast<XDamageNotifyEvent*>(&e);
            // Kept for a reader that may never come; the newest matter.
            if (m_drawn.size() >= MaxDrawn)
                m_drawn.erase(m_drawn.begin(), m_drawn.begin() + MaxDrawn / 2);
            // Top-level windows and the overlay: their position is on the
            // root window.
            m_drawn.push_back({d.geometry.x + d.area.x, d.geometry.y + d.area.y, d.area.width, d.area.height});
            m_changed = true;
        } else if (e.type == MapNotify || e.type == UnmapNotify) {
            m_changed = true;
        } else if (e.type == DestroyNotify) {
            // The server freed its damage object with it.
            m_damage.erase(e.xdestroywindow.window);
        }
    }
}

std::vector<Rect> XClient::takeDrawn()
{
    readEvents();
    // m_changed stays set, so a waitForChange after this may return at once for rectangles already
    // taken.
    return std::exchange(m_drawn, {});
}

// QueuedAlready neither reads the connection nor flushes, so this sees just the events that Xlib
// queued while it waited for a reply. Any readEvents in between empties that queue.
bool XClient::eventsCameBeforeLastAnswer() const { return XEventsQueued(m_display, QueuedAlready) > 0; }

bool XClient::waitForChange(Clock::time_point deadline)
{
    for (;;) {
        // The queue is emptied before polling, because events already read into Xlib's queue would
        // not make the socket readable.
        readEvents();
        if (m_changed) {
            m_changed = false;
            return true;
        }
        const double left = msBetween(Clock::now(), deadline);
        if (left <= 0)
            return false;
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        // Rounding up turns 0.3 ms into 1; rounding down would give a timeout of 0 and spin until
        // the deadline.
        poll(&fd, 1, static_cast<int>(std::ceil(left)));
    }
}

bool XClient::focus(Window w, Clock::time_point deadline)
{
    XSetInputFocus(m_display, w, RevertToParent, CurrentTime);
    XSync(m_display, False);
    // The focus is requested once and then only polled. The deadline is tested after the query, so
    // even a past deadline gets one check.
    for (;;) {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focused, &revert);
        if (focused == w)
            return true;
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Order matters: modifier down, key down, key up, modifier up. Keycode 0 is no valid key and so
// stands for no modifier. The last argument of the XTest calls is a delay in milliseconds, and
// CurrentTime is 0, so nothing is held back.
void XClient::key(KeySym key, KeySym modifier)
{
    const KeyCode code = XKeysymToKeycode(m_display, key);
    const KeyCode mod = modifier == NoSymbol ? 0 : XKeysymToKeycode(m_display, modifier);
    if (mod)
        XTestFakeKeyEvent(m_display, mod, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    if (mod)
        XTestFakeKeyEvent(m_display, mod, False, CurrentTime);
    XFlush(m_display);
}

void XClient::movePointer(int x, int y)
{
    // Screen -1 means the one the pointer is on. Unlike key and button, this waits until the
    // server has carried out the move.
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XSync(m_display, False);
}

void XClient::button(bool press)
{
    XTestFakeButtonEvent(m_display, 1, press ? True : False, CurrentTime);
    XFlush(m_display);
}

void XClient::roundTrip() { XSync(m_display, False); }

bool XClient::compositorRunning() { return XGetSelectionOwner(m_display, m_compositorSelection) != None; }

bool XClient::windowExists(Window w)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(m_display, w, &a) != 0;
}

// The damage objects go first, then the sync brings in reports still on their way, so that
// clearing afterwards leaves none behind. Queued map and unmap notices are dropped as well.
void XClient::forgetWindowDrawing()
{
    for (const auto& [window, damage] : m_damage)
        XDamageDestroy(m_display, damage);
    m_damage.clear();
    XSync(m_display, False);
    readEvents();
    m_drawn.clear();
    m_changed = false;
}

void XClient::readComposed()
{
    if (m_overlay)
        return;
    // The overlay window came with Composite 0.3, so 0.2 is refused and 0.4 or 1.0 passes. These
    // checks precede any change of state: a throw here leaves the root window being read as
    // before.
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XCompositeQueryExtension(m_display, &event, &error) || !XCompositeQueryVersion(m_display, &major, &minor)
        || (major == 0 && minor < 3))
        throw std::runtime_error("the X server has no Composite overlay window");
    if (!compositorRunning())
        throw std::runtime_error("no compositing manager runs: its overlay window would hide the screen");
    // Window watches must end here, or their rectangles would mix with those of the overlay in
    // m_drawn.
    forgetWindowDrawing();
    // The compositor holds the overlay already: asking for it neither maps
    // nor changes it. The damage object only reports, as any client's may.
    m_overlay = XCompositeGetOverlayWindow(m_display, m_root);
    m_overlayDamage = XDamageCreate(m_display, m_overlay, XDamageReportRawRectangles);
    XSync(m_display, False);
}

void XClient::readScreen()
{
    if (!m_overlay)
        return;
    // The damage object goes before the overlay, since releasing the last hold destroys that
    // window and its damage with it.
    XDamageDestroy(m_display, m_overlayDamage);
    XCompositeReleaseOverlayWindow(m_display, m_root);
    m_overlay = 0;
    m_overlayDamage = 0;
    XSync(m_display, False);
    readEvents();
    m_drawn.clear();
    m_changed = false;
}

}  // namespace bench
