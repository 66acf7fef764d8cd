#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>

#include "formatter/resolver/definer/ConcreteDefiner.h"
#include "formatter/trans/HolderStorage.h"
#include "formatter/trans/holder/ConcreteTransactionHolder.h"
#include "formatter/trans/processer/Response.h"
#include "protocol/Catalogue.h"
#include "protocol/MessageIdStatic.h"
#include "protocol/definer.h"

namespace {

using formatter::trans::holder::ConcreteTransactionHolder;

// The transaction ids as they must appear in the "id" member of every envelope, put together
// here from their parts the way a reader of the wire would write them down (the demangler
// separates two closing brackets with a blank).
std::string templ(const std::string& name, const std::vector<std::string>& arguments) {
    std::string text = name + "<";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        text += (i ? ", " : "") + arguments[i];
    }
    return text + (text.back() == '>' ? " >" : ">");
}

std::string item(const std::string& message, int category, int code) {
    return templ("formatter::trans::item::ConcreteItem",
                 {"zeph::protocol::temp::" + message, std::to_string(category), std::to_string(code)});
}

std::string complex(const std::string& fallback, const std::vector<std::string>& alternatives) {
    return templ("formatter::trans::complex::ConcreteComplex",
                 {fallback, templ("formatter::parser::modifier::OneOf", alternatives)});
}

std::string transaction(const std::string& first, const std::string& second) {
    return templ("formatter::trans::Transaction", {first, second});
}

const std::string NACK = item("NACK", 0, 2);
const std::string ACK = item("ACK", 1, 1);
const std::string TWO_WAY = complex(NACK, {NACK, ACK});
const std::string FOUR_WAY =
        complex(item("NotFound", 0, 0), {NACK, item("NotFound", 0, 0), item("Message", 1, 3), ACK});

const std::string ID_CONFIG = transaction("zeph::protocol::temp::Config", TWO_WAY);
const std::string ID_START = transaction("zeph::protocol::temp::ClientStart", item("ClientEnd", 1, 4));
const std::string ID_CALLBACK = transaction(FOUR_WAY, "zeph::protocol::temp::RemoteCallback");
const std::string ID_ERROR = transaction(TWO_WAY, "zeph::protocol::temp::Error");

template <class Transaction>
std::string id_of() {
    return ConcreteTransactionHolder<Transaction>().id();
}

} // namespace

TEST(ProtocolCatalogue, WireIdsAreExactTexts) {
    // The lengths the peer's side relies on, of the ids the code computes.
    EXPECT_EQ(id_of<zeph::protocol::ConfigTransaction>().size(), 357u);
    EXPECT_EQ(id_of<zeph::protocol::ClientStartTransaction>().size(), 142u);
    EXPECT_EQ(id_of<zeph::protocol::CallbackTransaction>().size(), 519u);
    EXPECT_EQ(id_of<zeph::protocol::ErrorTransaction>().size(), 355u);

    EXPECT_EQ(id_of<zeph::protocol::ConfigTransaction>(), ID_CONFIG);
    EXPECT_EQ(id_of<zeph::protocol::ClientStartTransaction>(), ID_START);
    EXPECT_EQ(id_of<zeph::protocol::CallbackTransaction>(), ID_CALLBACK);
    EXPECT_EQ(id_of<zeph::protocol::ErrorTransaction>(), ID_ERROR);
    // The requester's view of the callback keeps the callback id.
    EXPECT_EQ(id_of<zeph::protocol::LocalCallbackTransaction>(), ID_CALLBACK);
}

namespace {

using Storage = std::shared_ptr<formatter::trans::HolderStorage>;

// The class of the message that the storage's holder of `id` accepts, checked as type T.
template <class T>
bool accepts(const Storage& storage, const std::string& id) {
    const auto holder = storage->find_by_holder_id(id);
    return holder && std::dynamic_pointer_cast<T>(holder->response()->result()) != nullptr;
}

// The class of the message that the storage's holder of `id` sends, checked as type T.
template <class T>
bool sends(const Storage& storage, const std::string& id) {
    const auto holder = storage->find_by_holder_id(id);
    return holder && std::dynamic_pointer_cast<T>(holder->request()->result()) != nullptr;
}

using FourWayGroup = formatter::parser::modifier::OneOf<zeph::protocol::NackItem, zeph::protocol::NotFoundItem,
                                                        zeph::protocol::MessageItem, zeph::protocol::AckItem>;
using TwoWayGroup = formatter::parser::modifier::OneOf<zeph::protocol::NackItem, zeph::protocol::AckItem>;

} // namespace

TEST(ProtocolCatalogue, DefinerListsHoldTheirTransactionsInBothDirections) {
    namespace temp = zeph::protocol::temp;
    const zeph::protocol::definer::first list1;
    const zeph::protocol::definer::second list2;

    const Storage list1_direct = list1.get();
    EXPECT_TRUE(sends<temp::Config>(list1_direct, ID_CONFIG));
    EXPECT_TRUE(accepts<TwoWayGroup>(list1_direct, ID_CONFIG));
    EXPECT_TRUE(sends<temp::ClientStart>(list1_direct, ID_START));
    EXPECT_TRUE(accepts<temp::ClientEnd>(list1_direct, ID_START));
    EXPECT_TRUE(sends<temp::RemoteCallback>(list1_direct, ID_CALLBACK));
    EXPECT_TRUE(accepts<FourWayGroup>(list1_direct, ID_CALLBACK));
    EXPECT_FALSE(list1_direct->find_by_holder_id(ID_ERROR));

    const Storage list1_reverse = list1.get_reverse();
    EXPECT_TRUE(accepts<temp::Config>(list1_reverse, ID_CONFIG));
    EXPECT_TRUE(sends<TwoWayGroup>(list1_reverse, ID_CONFIG));
    EXPECT_TRUE(accepts<temp::ClientStart>(list1_reverse, ID_START));
    // Reversing the reversed callback keeps the requester's view: it accepts replies only.
    EXPECT_TRUE(sends<temp::RemoteCallback>(list1_reverse, ID_CALLBACK));
    EXPECT_TRUE(accepts<FourWayGroup>(list1_reverse, ID_CALLBACK));

    const Storage list2_direct = list2.get();
    EXPECT_TRUE(accepts<temp::RemoteCallback>(list2_direct, ID_CALLBACK));
    EXPECT_TRUE(sends<FourWayGroup>(list2_direct, ID_CALLBACK));
    EXPECT_TRUE(accepts<temp::Error>(list2_direct, ID_ERROR));
    EXPECT_TRUE(sends<TwoWayGroup>(list2_direct, ID_ERROR));
    EXPECT_FALSE(list2_direct->find_by_holder_id(ID_CONFIG));

    const Storage list2_reverse = list2.get_reverse();
    EXPECT_TRUE(sends<temp::RemoteCallback>(list2_reverse, ID_CALLBACK));
    EXPECT_TRUE(accepts<FourWayGroup>(list2_reverse, ID_CALLBACK));
    EXPECT_TRUE(sends<temp::Error>(list2_reverse, ID_ERROR));
    EXPECT_TRUE(accepts<TwoWayGroup>(list2_reverse, ID_ERROR));
}

TEST(ProtocolCatalogue, MessageIdsAndTheLocalCallbackAnnouncement) {
    using zeph::protocol::MessageIdStatic;
    namespace message = zeph::protocol::message;

    testing::internal::CaptureStdout();
    EXPECT_EQ(MessageIdStatic<message::Error>::id(), ID_ERROR);
    EXPECT_EQ(MessageIdStatic<message::RemoteCallback>::id(), ID_CALLBACK);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    EXPECT_EQ(MessageIdStatic<message::LocalCallback>::id(), ID_CALLBACK);
    EXPECT_EQ(MessageIdStatic<message::LocalCallback>::id(), ID_CALLBACK);
    const std::string line = "CLIENTT CLocalID: " + ID_CALLBACK + "\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line + line);
}

namespace {

boost::property_tree::ptree tree_of(std::initializer_list<std::pair<const char*, const char*>> entries) {
    boost::property_tree::ptree tree;
    for (const auto& entry : entries) {
        tree.put(entry.first, entry.second);
    }
    return tree;
}

} // namespace

TEST(ProtocolCatalogue, RepliesAreToldApartByTheirKeysAlone) {
    struct Case {
        const char* what;
        bool four_way;
        boost::property_tree::ptree data;
        int code; // item code of the accepted reply, -1 when none is accepted
    };
    const Case cases[] = {
        {"ack keys, other texts", false, tree_of({{"type", "x"}, {"ack", "y"}}), 1},
        {"nack", false, tree_of({{"type", "nack"}, {"nack", "nack"}}), 2},
        {"message keys to Config", false, tree_of({{"type", "message"}, {"code", "1"}, {"response", "r"}}), -1},
        {"type only to Config", false, tree_of({{"type", "not_found"}}), -1},
        {"type only", true, tree_of({{"type", "anything"}}), 0},
        {"message", true, tree_of({{"type", "message"}, {"code", "7"}, {"response", "r"}}), 3},
        {"message without a number", true, tree_of({{"type", "message"}, {"code", "x"}, {"response", "r"}}), -1},
        {"request keys", true, tree_of({{"function_name", "f"}, {"argument", "a"}}), -1},
        {"ack", true, tree_of({{"type", "ack"}, {"ack", "ack"}}), 1},
    };
    for (const auto& c : cases) {
        // The requester's view: Config expects the two-way reply, a callback the four-way reply.
        std::shared_ptr<formatter::trans::TransactionHolder> holder;
        if (c.four_way) {
            holder = std::make_shared<ConcreteTransactionHolder<zeph::protocol::LocalCallbackTransaction>>();
        } else {
            holder = std::make_shared<ConcreteTransactionHolder<zeph::protocol::ConfigTransaction>>();
        }
        const auto processer = holder->response();
        const int result = processer->accept(c.data);
        EXPECT_EQ(result == 0 ? processer->code : -1, c.code) << c.what;
    }
}
