#pragma once

namespace formatter {
namespace trans {

/// A transaction: its holder sends Send and accepts Accept. The readable name of this type is the
/// transaction id on the wire.
template <typename Send, typename Accept>
class Transaction {
};

} // namespace trans
} // namespace formatter
