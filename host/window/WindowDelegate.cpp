#include "window/WindowDelegate.h"

std::shared_ptr<WindowDelegate> WindowDelegate::create()
{
    std::shared_ptr<WindowDelegate> delegate(new WindowDelegate());
    delegate->self = delegate;
    return delegate;
}

WindowDelegate::~WindowDelegate()
{
    cefBrowser = nullptr;
}

bool WindowDelegate::windowShouldClose(NSWindow* sender)
{
    NSLog("windowShouldClose");
    cefBrowser = nullptr;
    // The browser's view leaves the window, and the engine then closes that browser.
    if (sender)
        sender->setContentView(nullptr);
    NSLog("windowShouldClose YES");
    return true;
}

void WindowDelegate::windowWillClose(NSNotification* notification)
{
    (void)notification;
    NSLog("Window will close");
    performSelectorOnMainThread(&WindowDelegate::clean, nullptr, false);
}

void WindowDelegate::clean()
{
    NSLog("Cleaning");
    // The window is no longer usable: it must not call back into this delegate.
    std::shared_ptr<WindowController> released;
    {
        std::lock_guard<std::mutex> lock(controller_mutex);
        released = std::move(controller);
    }
    if (released && released->isWindowLoaded() && released->window())
        released->window()->setDelegate(nullptr);
    released.reset();
    // The queued call keeps this object alive until it returns.
    self.reset();
}

std::shared_ptr<WindowController> WindowDelegate::windowController() const
{
    std::lock_guard<std::mutex> lock(controller_mutex);
    return controller;
}

void WindowDelegate::setWindowController(std::shared_ptr<WindowController> controller)
{
    std::lock_guard<std::mutex> lock(controller_mutex);
    this->controller = std::move(controller);
}
