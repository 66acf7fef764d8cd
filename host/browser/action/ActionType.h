#pragma once

namespace zeph {
namespace browser {
namespace action {

/// The points of a browser's life at which actions run.
enum ActionType : int {
    /// Run from the life-span handler's OnBeforeClose.
    BEFORE_CLOSE = 1,
};

} // namespace action
} // namespace browser
} // namespace zeph
