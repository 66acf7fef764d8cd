#include "browser/zcef/DisplayHandler.h"

#include <memory>

#include "appkit/NSString.h"
#include "appkit/NSWindow.h"

namespace zeph {
namespace browser {
namespace zcef {

void DisplayHandler::OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) {
    (void)flag;
    if (!browser || !browser->GetHost()) {
        return;
    }
    // The handle is the browser's own view; its window is found through the view's top-level widget.
    NSWindow* window = NSWindow::windowForWidget(static_cast<GtkWidget*>(browser->GetHost()->GetWindowHandle()));
    if (!window) {
        return;
    }
    std::shared_ptr<NSString> text = NSString::stringWithUTF8String(title.ToString().c_str());
    window->setTitle(text ? text->string() : std::string());
}

} // namespace zcef
} // namespace browser
} // namespace zeph
