#pragma once

#include "formatter/resolver/Connection.h"
#include "formatter/resolver/Formatter.h"
#include "formatter/resolver/Specifier.h"
#include "formatter/trans/HolderStorage.h"
#include "formatter/trans/TransactionHolder.h"

#include <memory>
#include <string>

namespace formatter {
namespace resolver {

/// What a request sender and a response share; copies share every member object.
class Commun : public Specifier {
public:
    Commun(std::shared_ptr<Connection> connection, std::shared_ptr<Formatter> formatter,
           std::shared_ptr<::formatter::trans::HolderStorage> request_storage,
           std::shared_ptr<::formatter::trans::HolderStorage> response_storage,
           std::shared_ptr<::formatter::trans::TransactionHolder> holder);
    Commun(const Commun&) = default;
    Commun& operator=(const Commun&) = default;

    /// The message as compact JSON text without the envelope (final line feed included).
    virtual std::string format() const = 0;

    /// `group` as compact JSON text without the envelope; empty text (with a log line) when the
    /// group cannot be generated.
    std::string temp_format(std::shared_ptr<::formatter::base::Group> group) const;

    std::shared_ptr<Connection> connection;
    std::shared_ptr<Formatter> formatter;
    std::shared_ptr<::formatter::trans::HolderStorage> request_storage;
    std::shared_ptr<::formatter::trans::HolderStorage> response_storage;
    std::shared_ptr<::formatter::trans::TransactionHolder> holder;

protected:
    ~Commun() = default;

    /// Generates, wraps with the holder's id, serializes and writes `group`; false (with the
    /// "Cannot generate generic structure!" line for `operation`) when it cannot be generated.
    bool send_group(const char* operation, std::shared_ptr<::formatter::base::Group> group) const;
};

} // namespace resolver
} // namespace formatter
