// CefBrowserView as the program holds it: counted through CefRefPtr, usable as a CefView, and
// released when the last reference goes.
#include <gtest/gtest.h>

#include "include/views/cef_browser_view.h"

namespace {

class CountedView : public CefBrowserView {
 public:
  explicit CountedView(bool* gone) : gone_(gone) {}
  ~CountedView() override { *gone_ = true; }
  bool IsValid() override { return true; }
  CefRefPtr<CefBrowser> GetBrowser() override { return nullptr; }

 private:
  bool* gone_;
  IMPLEMENT_REFCOUNTING(CountedView);
};

TEST(CefBrowserViewTest, HeldAsViewAndReleasedWithTheLastReference) {
  bool gone = false;
  CefRefPtr<CefBrowserView> view = new CountedView(&gone);
  EXPECT_TRUE(view->HasOneRef());
  {
    CefRefPtr<CefView> base = view;
    EXPECT_TRUE(base->IsValid());
    EXPECT_FALSE(view->HasOneRef());
  }
  EXPECT_EQ(view->GetBrowser(), nullptr);
  view = nullptr;
  EXPECT_TRUE(gone);
}

}  // namespace
