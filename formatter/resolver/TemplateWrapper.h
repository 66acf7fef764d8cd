#pragma once

#include "formatter/base/Types.h"

#include <string>

namespace formatter {
namespace resolver {

/// The wire envelope {"id": transaction id, "data": message}, "id" first.
class TemplateWrapper {
public:
    static const std::string id_key;
    static const std::string data_key;

    /// Replaces `tree` by the envelope around it.
    static void wrap(::formatter::base::StringTree& tree, const std::string& id);
    /// Writes the envelope's id into `id` and replaces `tree` by its message. Throws
    /// "given ptree is not valid wrapped ptree structure" when "id" or "data" is missing.
    static void unwrap(::formatter::base::StringTree& tree, std::string& id);
};

} // namespace resolver
} // namespace formatter
