#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "browser/BrowserCallback.h"
#include "browser/BrowserSession.h"
#include "browser/LocalCallbackHandler.h"
#include "lib/thread/Task.h"
#include "protocol/ResponseWrapper.h"

namespace zeph {
namespace browser {

/// The local-callback service: a task that serves the LocalCallback requests arriving on the
/// session connection, one at a time, until it is stopped or the connection ends.
class LocalCallbackResolver : public lib::thread::Task {
public:
    /// State CREATED; makes the handler.
    explicit LocalCallbackResolver(std::shared_ptr<BrowserSession> session);
    ~LocalCallbackResolver() override = default;

    /// Adds a function; call before the task starts.
    void register_callback(std::shared_ptr<BrowserCallback> callback);
    /// The task's body (pool thread): blocks in the receive loop while the service runs.
    void start() override;
    /// Cancels every function and ends a running start() (main thread); does not wait for it.
    /// A stop before start() has begun its loop keeps that loop from running at all.
    void stop() override;

private:
    std::shared_ptr<BrowserSession> session;
    std::shared_ptr<LocalCallbackHandler> handler;
    // Set by start(), read by stop(); both under `guard`.
    std::shared_ptr<zeph::protocol::ResponseWrapper> response;
    std::thread::id thread;
    // Orders stop() against start()'s set-up, so that a stop in between is never lost.
    std::mutex guard;
    bool stopped = false;
};

} // namespace browser
} // namespace zeph
