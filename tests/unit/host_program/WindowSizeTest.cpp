// The main window's size rules: the delegator's values and the content lengths the window
// controller uses for them.

#include <gtest/gtest.h>

#include <memory>

#include "browser/BrowserSession.h"
#include "browser/view/MainWindowDelegator.h"
#include "window/WindowController.h"

namespace {

TEST(MainWindowDelegatorTest, SizeAndUrlComeFromTheConfiguration)
{
    CefRefPtr<zeph::browser::view::MainWindowDelegator> delegator = new zeph::browser::view::MainWindowDelegator();
    EXPECT_EQ(delegator->get_width(), 400);
    EXPECT_EQ(delegator->get_heigth(), 400);
    EXPECT_EQ(delegator->get_default_url(), "");

    auto session = std::make_shared<zeph::browser::BrowserSession>();
    session->config.width = 1024;
    session->config.height = 768;
    session->config.url = "client:///resources/pages/index.html";
    delegator->set_session(session);
    EXPECT_EQ(delegator->get_width(), 1024);
    EXPECT_EQ(delegator->get_heigth(), 768);
    EXPECT_EQ(delegator->get_default_url(), "client:///resources/pages/index.html");
}

TEST(WindowControllerTest, ContentLengthsStayUsable)
{
    const struct {
        int requested;
        int used;
    } cases[] = {
        {-2147483647 - 1, 400}, {-1, 400}, {0, 400}, {1, 100}, {99, 100}, {100, 100},
        {1024, 1024}, {8192, 8192}, {8193, 8192}, {100000, 8192}, {2147483647, 8192},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowController::usable_length(c.requested), c.used) << c.requested;
}

} // namespace
