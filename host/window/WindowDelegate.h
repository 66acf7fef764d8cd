#pragma once

#include <memory>
#include <mutex>

#include "appkit/AppKit.h"
#include "include/cef_browser.h"
#include "window/WindowController.h"

/// The main window's delegate: owns the window controller and, until clean(), itself. Main
/// thread only, apart from the controller accessors.
class WindowDelegate : public NSObject, public NSWindowDelegate {
public:
    /// A delegate that owns itself until clean().
    static std::shared_ptr<WindowDelegate> create();
    ~WindowDelegate() override;

    /// Releases the browser reference and takes the browser's view out of the window, which
    /// closes that browser; then agrees to close.
    bool windowShouldClose(NSWindow* sender) override;
    /// Schedules clean() on a later turn of the main loop.
    void windowWillClose(NSNotification* notification) override;
    /// Releases the window controller and the delegate itself.
    void clean();

    /// The window controller (retained, atomic).
    std::shared_ptr<WindowController> windowController() const;
    void setWindowController(std::shared_ptr<WindowController> controller);

    /// The main browser, empty at construction and from windowShouldClose on.
    CefRefPtr<CefBrowser> cefBrowser;

private:
    WindowDelegate() = default;

    mutable std::mutex controller_mutex;
    std::shared_ptr<WindowController> controller;
    // The delegate's hold on itself: the window refers to it without retaining it.
    std::shared_ptr<WindowDelegate> self;
};
