// The App's OnRegisterCustomSchemes runs in web processes too: the helper module's App records
// what it registered there and shows it to the page, which puts it into its title.

#include <gtest/gtest.h>
#include <glib.h>

#include <string>

#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/wrapper/cef_library_loader.h"

namespace {

// Loads a data: page whose script copies window.registeredSchemes into the document title.
// OnTitleChange stores that title in the client, and run_until turns the engine's loop by hand
// until the awaited state appears. All of this needs the framework loaded and CefInitialize to
// have succeeded first.
constexpr int kWaitSeconds = 60;

class Client : public CefClient, public CefDisplayHandler, public CefLifeSpanHandler {
 public:
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& value) override { title = value.ToString(); }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { closed = true; }
  std::string title;
  bool closed = false;
  IMPLEMENT_REFCOUNTING(Client);
};

// Runs the main loop until `ready` holds or kWaitSeconds pass.
template <typename Ready>
bool run_until(Ready ready) {
  // The monotonic clock counts microseconds, so 60 seconds adds 60,000,000, and changes to the
  // wall clock don't move the deadline.
  const gint64 end = g_get_monotonic_time() + kWaitSeconds * G_USEC_PER_SEC;
  while (!ready()) {
    if (g_get_monotonic_time() > end) return false;
    CefDoMessageLoopWork();
    g_usleep(1000);
  }
  return true;
}

TEST(WebProcessSchemeTest, TheAppRegistersItsSchemesInTheWebProcess) {
  ASSERT_EQ(cef_load_library(TAVRIN_TEST_FRAMEWORK), 1);
  static char arg0[] = "platform_process_scheme_test";
  static char* argv[] = {arg0, nullptr};
  CefMainArgs args(1, argv);
  CefSettings settings;
  settings.no_sandbox = 1;
  // No App is passed here, so the schemes in the title can't come from this process.
  ASSERT_TRUE(CefInitialize(args, settings, nullptr, nullptr));

  CefRefPtr<Client> client = new Client();
  CefWindowInfo window_info;
  window_info.width = 300;
  window_info.height = 200;
  CefRefPtr<CefBrowser> browser = CefBrowserHost::CreateBrowserSync(
      window_info, client, "data:text/html,<script>document.title='done:'+window.registeredSchemes;</script>",
      CefBrowserSettings(), nullptr, nullptr);
  ASSERT_TRUE(browser);
  // Waits for the prefix only, so a wrong list, such as "done:undefined", fails at the comparison
  // below without using up the timeout.
  EXPECT_TRUE(run_until([&] { return client->title.rfind("done:", 0) == 0; })) << client->title;
  EXPECT_EQ(client->title, "done:tavrinone,tavrintwo");

  browser->GetHost()->CloseBrowser(true);
  EXPECT_TRUE(run_until([&] { return client->closed; }));
  // Drops this reference before CefShutdown, as CEF requires browser objects to be released by
  // then.
  browser = nullptr;
  CefShutdown();
}

}  // namespace
