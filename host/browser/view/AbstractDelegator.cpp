/*
 * Stores the view and the session for derived classes; a later call replaces the earlier object
 * and drops its reference.
 */
#include "browser/view/AbstractDelegator.h"

namespace zeph {
namespace browser {
namespace view {

void AbstractDelegator::set_view(CefRefPtr<CefBrowserView> view)
{
    this->view = view;
}

void AbstractDelegator::set_session(std::shared_ptr<BrowserSession> session)
{
    this->session = std::move(session);
}

} // namespace view
} // namespace browser
} // namespace zeph
