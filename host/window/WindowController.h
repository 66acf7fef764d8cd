#pragma once

#include <mutex>
#include <string>

#include "appkit/AppKit.h"

/// The main window's controller, made from the window description "WindowController" among the
/// application's resources. Main thread only, apart from the title accessors.
class WindowController : public NSWindowController {
public:
    /// Content lengths used in place of a length below 1 (the window description's own size is
    /// not known before the window loads).
    static constexpr int default_length = 400;
    /// Content lengths are kept at least this large, so that the window stays usable.
    static constexpr int minimum_length = 100;
    /// Content lengths are kept at most this large; larger ones exceed what any display shows.
    static constexpr int maximum_length = 8192;

    /// initWithWindowNibName: "WindowController".
    WindowController();

    /// Once, when the window has been loaded: sizes the content to (width, heigth) kept within
    /// the bounds above and made to fit the screen's work area, centers the window, brings it to
    /// the front and activates the application.
    void windowDidLoad() override;

    /// The title (atomic, copied).
    std::string title() const;
    void setTitle(const std::string& title);

    /// Requested content width.
    int width = 0;
    /// Requested content height.
    int heigth = 0;

    /// The content length used for a requested one.
    static int usable_length(int requested);

private:
    mutable std::mutex title_mutex;
    std::string title_;
};
