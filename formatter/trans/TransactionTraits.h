/*
 * Works out the directions of a transaction at compile time, without any object. Both reversed
 * forms read the innermost Transaction and exchange its two sides; they differ in the id they
 * report.
 */
#pragma once

#include "formatter/trans/ReverseTransaction.h"
#include "formatter/trans/Transaction.h"

namespace formatter {
namespace trans {

/// The compile-time properties of a transaction type: what its holder sends and accepts, the
/// type whose name is its id, and its reverse type.
template <typename X>
struct TransactionTraits;

template <typename Send, typename Accept>
struct TransactionTraits<Transaction<Send, Accept>> {
    using innermost_type = Transaction<Send, Accept>;
    using send_type = Send;
    using accept_type = Accept;
    using id_type = Transaction<Send, Accept>;
    using reverse_type = ReverseTransaction<Transaction<Send, Accept>, false>;
};

// With X sending A and accepting B, this sends B and accepts A but keeps the id of X, so a holder
// and its first reverse share one id.
template <typename X>
struct TransactionTraits<ReverseTransaction<X, false>> {
    using innermost_type = typename TransactionTraits<X>::innermost_type;
    using send_type = typename TransactionTraits<innermost_type>::accept_type;
    using accept_type = typename TransactionTraits<innermost_type>::send_type;
    using id_type = typename TransactionTraits<X>::id_type;
    using reverse_type = ReverseTransaction<Transaction<send_type, accept_type>, true>;
};

// The id follows the exchanged sides: reversing (A, B) twice gives X = (B, A) here, which sends A,
// accepts B and has the id of (A, B) again.
template <typename X>
struct TransactionTraits<ReverseTransaction<X, true>> {
    using innermost_type = typename TransactionTraits<X>::innermost_type;
    using send_type = typename TransactionTraits<innermost_type>::accept_type;
    using accept_type = typename TransactionTraits<innermost_type>::send_type;
    using id_type = Transaction<send_type, accept_type>;
    using reverse_type = ReverseTransaction<Transaction<send_type, accept_type>, true>;
};

} // namespace trans
} // namespace formatter
