#pragma once
/// The test's X display as a user sees it: the program's windows, their titles, closing one as a
/// window manager does when the user clicks its close button, and the user's mouse clicks.

#include <sys/types.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace tavrin_e2e {

class Desktop {
public:
    /// Opens the display that DISPLAY names (bounded retries).
    Desktop();
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool open() const { return display != nullptr; }
    /// The shown top-level windows of process `pid`.
    std::vector<Window> windows_of(pid_t pid);
    /// A window's title (_NET_WM_NAME).
    std::string title(Window window);
    /// The colour (0xRRGGBB) the screen shows at `window`'s point (x, y), whatever window is on top
    /// there; -1 when it cannot be read.
    long colour_at(Window window, int x, int y);
    /// Asks the window to close (WM_DELETE_WINDOW), as the user's close button does.
    bool close(Window window);
    /// Clicks the left mouse button at `x`, `y` of the window's content, as the user's mouse does
    /// (through the XTEST extension).
    bool click(Window window, int x, int y);

private:
    Display* display = nullptr;
};

} // namespace tavrin_e2e
