/*
 * Ties a transaction type to the two processers that carry its messages at run time. The traits
 * supply the directions and the id, and each processer is built when first asked for. Reversing
 * builds a holder of the opposite type and points its processers at this holder's messages, so a
 * request parsed on one side can be read, and its reply filled in, through the other.
 */
#pragma once

#include "formatter/trans/Complex.h"
#include "formatter/trans/TransactionHolder.h"
#include "formatter/trans/TransactionTraits.h"
#include "formatter/trans/processer/RequestForComplex.h"
#include "formatter/trans/processer/RequestForGroup.h"
#include "formatter/trans/processer/ResponseForComplex.h"
#include "formatter/trans/processer/ResponseForGroup.h"

#include <boost/core/demangle.hpp>

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace formatter {
namespace trans {
namespace holder {

/// The holder of transaction type Trans, which sends Send and accepts Accept.
template <typename Trans, typename Send = typename TransactionTraits<Trans>::send_type,
          typename Accept = typename TransactionTraits<Trans>::accept_type>
class ConcreteTransactionHolder : public TransactionHolder {
public:
    using transaction_type = Trans;
    using send_type = Send;
    using accept_type = Accept;
    using id_type = typename TransactionTraits<Trans>::id_type;
    using reverse_type = typename TransactionTraits<Trans>::reverse_type;
    using reverse_holder_type = ConcreteTransactionHolder<reverse_type, Accept, Send>;

    ConcreteTransactionHolder() = default;
    ~ConcreteTransactionHolder() override
    {
        response_processer.reset();
        request_processer.reset();
    }

    // The branch is chosen at compile time: a Send derived from Complex gets a processer that
    // fills complex, any other Send one that fills group. Later calls return the same object, so
    // content set through it is kept.
    std::shared_ptr<processer::Request> request() override
    {
        if (!request_processer) {
            if constexpr (std::is_base_of<Complex, Send>::value)
                request_processer = std::make_shared<processer::RequestForComplex<Send>>();
            else
                request_processer = std::make_shared<processer::RequestForGroup<Send>>();
        }
        return request_processer;
    }

    std::shared_ptr<processer::Response> response() override
    {
        if (!response_processer) {
            if constexpr (std::is_base_of<Complex, Accept>::value)
                response_processer = std::make_shared<processer::ResponseForComplex<Accept>>();
            else
                response_processer = std::make_shared<processer::ResponseForGroup<Accept>>();
        }
        return response_processer;
    }

    // Calls the lazy getters on both holders, so all four processers exist afterwards. The new
    // holder's own default messages are dropped when the pointers are overwritten.
    std::shared_ptr<TransactionHolder> create_reverse() override
    {
        auto reversed = std::make_shared<reverse_holder_type>();
        auto reversed_request = reversed->request();
        auto own_response = response();
        // Both pointers are copied because only one is set, depending on the message kind. The
        // kinds match, since the reversed Send type is this holder's Accept type.
        reversed_request->group = own_response->group;
        reversed_request->complex = own_response->complex;
        auto reversed_response = reversed->response();
        auto own_request = request();
        // Only the message pointers are shared; the category and code of a response stay with the
        // processer that accepted it.
        reversed_response->group = own_request->group;
        reversed_response->complex = own_request->complex;
        return reversed;
    }

    std::shared_ptr<TransactionHolder> create_new() const override
    {
        return std::make_shared<ConcreteTransactionHolder>();
    }

    std::string id() const override { return static_id(); }

    /// The readable name of the id type.
    static const std::string& static_id()
    {
        // Built once, on the first call for this holder type. Ids are compared as text, so lookups
        // depend on both sides producing the same demangled spelling.
        static const std::string text = boost::core::demangle(typeid(id_type).name());
        return text;
    }

private:
    std::shared_ptr<processer::Request> request_processer;
    std::shared_ptr<processer::Response> response_processer;
};

} // namespace holder
} // namespace trans
} // namespace formatter
