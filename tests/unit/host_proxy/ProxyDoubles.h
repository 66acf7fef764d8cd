#pragma once

// Stand-ins for a browser whose main frame records its loads, and for the engine's credentials
// callback.

#include <mutex>
#include <string>
#include <vector>

#include "TestDoubles.h"
#include "include/cef_auth_callback.h"

namespace ptest {

/// A main frame that records every URL it is told to load (from any thread).
class LoadRecordingFrame : public htest::FakeFrame {
public:
    explicit LoadRecordingFrame(std::string url) : htest::FakeFrame(std::move(url)) {}
    void LoadURL(const CefString& target) override {
        std::lock_guard<std::mutex> lock(mutex);
        loads.push_back(target.ToString());
    }
    std::vector<std::string> loaded() {
        std::lock_guard<std::mutex> lock(mutex);
        return loads;
    }

private:
    std::mutex mutex;
    std::vector<std::string> loads;
};

/// A browser whose main frame is a LoadRecordingFrame.
class FrameBrowser : public htest::FakeBrowser {
public:
    explicit FrameBrowser(std::string url = "http://start.example/") : frame(new LoadRecordingFrame(std::move(url))) {}
    CefRefPtr<CefFrame> GetMainFrame() override { return frame; }
    CefRefPtr<CefFrame> GetFocusedFrame() override { return frame; }
    std::vector<std::string> loaded() { return frame->loaded(); }

private:
    CefRefPtr<LoadRecordingFrame> frame;
};

/// Records how a credentials request was answered.
class RecordingAuthCallback : public CefAuthCallback {
public:
    void Continue(const CefString& username, const CefString& password) override {
        ++continued;
        user = username.ToString16();
        this->password = password.ToString16();
    }
    void Cancel() override { ++canceled; }

    int continued = 0;
    int canceled = 0;
    std::u16string user;
    std::u16string password;

private:
    IMPLEMENT_REFCOUNTING(RecordingAuthCallback);
};

} // namespace ptest
