#pragma once

namespace formatter {
namespace trans {

/// The opposite direction of the transaction X: it sends what X accepts and accepts what X sends.
/// With Swap false it keeps X's id; with Swap true its id names the swapped pair.
template <typename X, bool Swap>
class ReverseTransaction {
};

} // namespace trans
} // namespace formatter
