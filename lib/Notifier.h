#pragma once

namespace lib {

/// One-operation event interface: notify() signals one event.
class Notifier {
public:
    virtual ~Notifier() = default;

    /// Signals one event; the result carries no meaning (implementations return false).
    virtual bool notify() = 0;
};

} // namespace lib
