#pragma once

#include <stdexcept>
#include <string>

namespace formatter {
namespace resolver {
namespace commun {

/// Thrown by a reply wait when a message under the awaited transaction's id fits none of that
/// transaction's messages: the peer answered, but with something no reply template takes, so
/// the wait ends instead of waiting for a reply that will not come.
class UnfitReply : public std::runtime_error {
public:
    /// `id`: the transaction id of the message.
    explicit UnfitReply(const std::string& id)
        : std::runtime_error("The reply to transaction '" + id + "' fits none of its messages")
    {
    }
};

} // namespace commun
} // namespace resolver
} // namespace formatter
