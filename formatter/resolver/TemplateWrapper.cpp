/*
 * Wraps a message tree in a two-child envelope and unwraps it again. Both directions work in
 * place: the result is built in a local tree and swapped into the caller's.
 */
#include "formatter/resolver/TemplateWrapper.h"

#include <stdexcept>

namespace formatter {
namespace resolver {

const std::string TemplateWrapper::id_key = "id";
const std::string TemplateWrapper::data_key = "data";

void TemplateWrapper::wrap(::formatter::base::StringTree& tree, const std::string& id)
{
    ::formatter::base::StringTree envelope;
    envelope.push_back(::formatter::base::StringTree::value_type(id_key, ::formatter::base::StringTree(id)));
    envelope.push_back(::formatter::base::StringTree::value_type(data_key, tree));
    tree.swap(envelope);
}

void TemplateWrapper::unwrap(::formatter::base::StringTree& tree, std::string& id)
{
    auto id_child = tree.find(id_key);
    auto data_child = tree.find(data_key);
    // Tested before anything is written, so a throw leaves both `tree` and `id` as they were.
    if (id_child == tree.not_found() || data_child == tree.not_found())
        throw std::runtime_error("given ptree is not valid wrapped ptree structure");
    id = id_child->second.data();
    ::formatter::base::StringTree data = data_child->second;
    // `data` is a copy because data_child points into the tree being replaced.
    tree.swap(data);
}

} // namespace resolver
} // namespace formatter
