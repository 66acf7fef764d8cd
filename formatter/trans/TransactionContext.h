#pragma once

namespace formatter {
namespace trans {

/// Which of the definer's transaction lists a message factory uses.
enum TransactionContext : int {
    reverse = 0, ///< the program's accept loop and its RemoteCallback and Error senders
    direct = 1,  ///< the program's configuration reply and local-callback receiver; the client library
};

} // namespace trans
} // namespace formatter
