#include "window/WindowController.h"

WindowController::WindowController() : NSWindowController("WindowController") {}

int WindowController::usable_length(int requested)
{
    // Tested before the minimum, because zero and negative lengths count as not set rather than as
    // too small: 0 gives 400, while 1 to 99 give 100.
    if (requested < 1)
        return default_length;
    if (requested < minimum_length)
        return minimum_length;
    if (requested > maximum_length)
        return maximum_length;
    return requested;
}

void WindowController::windowDidLoad()
{
    NSWindowController::windowDidLoad();
    NSLog("windowDidLoad");
    NSWindow* loaded = window();
    if (!loaded)
        return;
    // Within the bounds, and then within the screen: a window larger than the work area would
    // be centred with its title bar off the screen.
    const NSSize fitted = loaded->constrainContentSize(NSMakeSize(usable_length(width), usable_length(heigth)));
    const int content_width = static_cast<int>(fitted.width);
    const int content_height = static_cast<int>(fitted.height);
    if (content_width != width || content_height != heigth)
        NSLog("windowDidLoad: content size %dx%d used in place of %dx%d", content_width, content_height, width,
              heigth);
    loaded->setContentSize(NSMakeSize(content_width, content_height));
    loaded->center();
    loaded->orderFront(nullptr);
    NSApp->activateIgnoringOtherApps(true);
}

std::string WindowController::title() const
{
    std::lock_guard<std::mutex> lock(title_mutex);
    return title_;
}

void WindowController::setTitle(const std::string& title)
{
    std::lock_guard<std::mutex> lock(title_mutex);
    title_ = title;
}
