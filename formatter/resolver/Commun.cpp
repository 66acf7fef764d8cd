/*
 * Turns a group into message text, either for display or for sending. Both paths generate a string
 * tree and serialize it, and both log a failure instead of letting a serializer's std::exception
 * out. Only the sending path adds the envelope with the holder's id before it serializes and hands
 * the bytes to the connection.
 */
#include "formatter/resolver/Commun.h"

#include "formatter/resolver/TemplateWrapper.h"
#include "formatter/temp/Generator.h"
#include "lib/log/Log.h"

#include <exception>

namespace formatter {
namespace resolver {

Commun::Commun(std::shared_ptr<Connection> connection, std::shared_ptr<Formatter> formatter,
               std::shared_ptr<::formatter::trans::HolderStorage> request_storage,
               std::shared_ptr<::formatter::trans::HolderStorage> response_storage,
               std::shared_ptr<::formatter::trans::TransactionHolder> holder)
    : connection(std::move(connection)), formatter(std::move(formatter)), request_storage(std::move(request_storage)),
      response_storage(std::move(response_storage)), holder(std::move(holder))
{
}

std::string Commun::temp_format(std::shared_ptr<::formatter::base::Group> group) const
{
    bool error = false;
    ::formatter::base::StringTree tree;
    if (group)
        tree = ::formatter::temp::Generator::generate_ptree(*group, error);
    // A null group skips generation and is reported like a failed one; without the test above it
    // would be dereferenced.
    if (!group || error) {
        lib::log::Log::log(lib::log::Log::ERROR, "%s: Cannot generate generic structure!", "temp_format");
        return std::string();
    }
    try {
        return formatter->serialize(tree).to_string();
    } catch (const std::exception& e) {
        // A key that names no member (an empty key makes the tree's root carry a text).
        lib::log::Log::log(lib::log::Log::ERROR, "%s: Cannot serialize message - %s", "temp_format", e.what());
        // Callers get the same empty text for a generation and a serialization failure; only the
        // log line tells them apart.
        return std::string();
    }
}

bool Commun::send_group(const char* operation, std::shared_ptr<::formatter::base::Group> group) const
{
    bool error = false;
    ::formatter::base::StringTree tree;
    if (group)
        tree = ::formatter::temp::Generator::generate_ptree(*group, error);
    if (!group || error) {
        lib::log::Log::log(lib::log::Log::ERROR, "%s: Cannot generate generic structure!", operation);
        return false;
    }
    // Wrapping comes after the error check, so a partly generated tree gets no envelope. The
    // holder must be set here, as its id is read without a test.
    TemplateWrapper::wrap(tree, holder->id());
    ::formatter::base::Bytes bytes;
    // The bytes are complete before the connection is touched, so a serialization failure sends
    // nothing.
    try {
        bytes = formatter->serialize(tree);
    } catch (const std::exception& e) {
        lib::log::Log::log(lib::log::Log::ERROR, "%s: Cannot serialize message - %s", operation, e.what());
        return false;
    }
    // False can therefore also mean that the connection did not write the packet, in which case
    // nothing is logged here.
    return connection->send(bytes);
}

} // namespace resolver
} // namespace formatter
