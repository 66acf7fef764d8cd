#pragma once

#include "browser/view/AbstractDelegator.h"

namespace zeph {
namespace browser {
namespace view {

/// The main window: size and start URL from the session's configuration.
class MainWindowDelegator : public AbstractDelegator {
public:
    /// Size used without a session.
    static constexpr int default_length = 400;

    /// The configuration's width, or 400 without a session.
    int get_width() override;
    /// The configuration's height, or 400 without a session.
    int get_heigth() override;
    /// The configuration's URL (empty without a session).
    std::string get_default_url() override;

    IMPLEMENT_REFCOUNTING(MainWindowDelegator);
};

} // namespace view
} // namespace browser
} // namespace zeph
