#pragma once

// Small stand-ins for the engine's browser, frame and query callback, and a scripted client peer
// on a real loopback connection.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngineStubs.h"
#include "ThreadCount.h"
#include "include/wrapper/cef_message_router.h"

namespace htest {

/// A main frame showing `url`.
class FakeFrame : public tavrin::test::StubFrame {
public:
    explicit FakeFrame(std::string url = "client:///resources/pages/index.html") : url(std::move(url)) {}
    CefString GetURL() override { return CefString(url); }

private:
    std::string url;
    IMPLEMENT_REFCOUNTING(FakeFrame);
};

/// A browser that is only the same as itself.
class FakeBrowser : public tavrin::test::StubBrowser {
public:
    bool IsSame(CefRefPtr<CefBrowser> that) override { return that.get() == this; }

private:
    IMPLEMENT_REFCOUNTING(FakeBrowser);
};

/// One answer given to a query callback.
struct Answer {
    bool success = false;
    int code = 0;
    std::u16string text;
    std::string utf8() const { return CefString(text).ToString(); }
};

/// Records every answer (the engine's router keeps only the first; tests look at all of them).
class RecordingCallback : public CefMessageRouterBrowserSide::Callback {
public:
    void Success(const CefString& response) override { add({true, 0, response.ToString16()}); }
    void Failure(int error_code, const CefString& error_message) override {
        add({false, error_code, error_message.ToString16()});
    }

    /// Waits until at least `count` answers arrived (at most 60 s); false on time-out.
    bool wait_for(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return answers.size() >= count; });
    }
    std::vector<Answer> all() {
        std::lock_guard<std::mutex> lock(mutex);
        return answers;
    }
    std::size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return answers.size();
    }
    /// The first answer; a default one when none came.
    Answer first() {
        std::lock_guard<std::mutex> lock(mutex);
        return answers.empty() ? Answer{} : answers.front();
    }

private:
    void add(Answer answer) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            answers.push_back(std::move(answer));
        }
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Answer> answers;
    IMPLEMENT_REFCOUNTING(RecordingCallback);
};

/// The threads of this process now.
using tavrin::test::thread_count;

/// A one-shot gate: wait() blocks until open() (bounded; false on time-out).
class Latch {
public:
    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            is_open = true;
        }
        changed.notify_all();
    }
    bool wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, [&] { return is_open; });
    }
    bool opened() {
        std::lock_guard<std::mutex> lock(mutex);
        return is_open;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool is_open = false;
};

} // namespace htest
