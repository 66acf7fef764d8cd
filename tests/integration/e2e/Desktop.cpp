/*
 * Talks to the X server through Xlib on one connection that the constructor opens and the
 * destructor closes. Callers find a process's windows first, then pass the returned ids to the
 * title, colour, close and click methods. Without a connection these methods return an empty
 * result, -1 or false. Closing and clicking merely send events, so a caller has to poll for their
 * effect.
 */
#include "Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstring>

#include "ProcessTools.h"

namespace tavrin_e2e {

Desktop::Desktop()
{
    // On a loaded machine the X server may refuse a connection for a moment: asked again.
    int refused = 0;
    // The count of refusals is kept across attempts; if the last one fails too, display stays null
    // and open() reports false.
    poll_until([&] {
        display = XOpenDisplay(nullptr);
        refused += display == nullptr;
        return display != nullptr;
    });
    if (refused)
        std::fprintf(stderr, "Desktop: the display refused %d connections\n", refused);
}

Desktop::~Desktop()
{
    if (display)
        XCloseDisplay(display);
}

std::vector<Window> Desktop::windows_of(pid_t pid)
{
    std::vector<Window> found;
    if (!display)
        return found;
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Without a window manager the top-level windows are the root's children.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // Unmapped windows, and those with an unmapped ancestor, are skipped.
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &left,
                               &data) == Success &&
            data) {
            // Xlib hands back format 32 items as an array of long, 8 bytes apiece on 64-bit Linux,
            // hence the cast to unsigned long rather than to a 32-bit type.
            if (format == 32 && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid)
                found.push_back(children[i]);
            XFree(data);
        }
    }
    if (children)
        XFree(children);
    return found;
}

std::string Desktop::title(Window window)
{
    if (!display)
        return std::string();
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length counts 32-bit units, so up to 16384 bytes of title are read; a longer one is cut
    // there.
    if (XGetWindowProperty(display, window, name, 0, 4096, False, utf8, &type, &format, &items, &left, &data) ==
            Success &&
        data) {
        text.assign(reinterpret_cast<char*>(data), items);
        XFree(data);
    }
    return text;
}

long Desktop::colour_at(Window window, int x, int y)
{
    if (!display)
        return -1;
    const Window root = DefaultRootWindow(display);
    int root_x = 0, root_y = 0;
    Window child = 0;
    // For a window whose content starts at (100, 50) on the screen, point (240, 160) becomes root
    // point (340, 210).
    if (!XTranslateCoordinates(display, window, root, x, y, &root_x, &root_y, &child))
        return -1;
    // Read from the root window: what the screen shows there, as a screenshot would.
    XImage* image = XGetImage(display, root, root_x, root_y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return -1;
    // The mask keeps the result within 0 to 0xFFFFFF, so no colour can be mistaken for the -1 of a
    // failure.
    const long pixel = static_cast<long>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

bool Desktop::close(Window window)
{
    if (!display)
        return false;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    // No reply is awaited here, so without the flush the event could stay in Xlib's output buffer.
    XFlush(display);
    return sent;
}

bool Desktop::click(Window window, int x, int y)
{
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &event_base, &error_base, &major, &minor))
        return false;
    int root_x = 0, root_y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &root_x, &root_y, &child))
        return false;
    // The button events carry no position: the pointer must be moved first, and the press lands on
    // whatever window is topmost there.
    XTestFakeMotionEvent(display, DefaultScreen(display), root_x, root_y, CurrentTime);
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    XFlush(display);
    return true;
}

} // namespace tavrin_e2e
