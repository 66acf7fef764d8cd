#pragma once

#include <memory>

#include "lib/Notifier.h"

namespace zeph {
namespace browser {
class Browser;
} // namespace browser

/// Told when the client connection is found lost: asks every browser window to close. Called
/// first on the server's network thread, then on the thread of each receive loop that later
/// reads or cancels on the lost connection.
class ConnectionClosed : public lib::Notifier {
public:
    /// Keeps the browser whose windows are closed.
    explicit ConnectionClosed(std::shared_ptr<zeph::browser::Browser> browser);
    ~ConnectionClosed() override = default;

    /// Closes all browser windows (the closing itself happens on the UI thread); returns false.
    /// Any thread.
    bool notify() override;

private:
    std::shared_ptr<zeph::browser::Browser> browser;
};

} // namespace zeph
