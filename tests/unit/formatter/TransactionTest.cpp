// Processers, transaction holders, their reversal and ids, storages and definers.

#include "TestSupport.h"
#include "TestTemplates.h"

#include "formatter/resolver/CodePair.h"
#include "formatter/resolver/Specifier.h"
#include "formatter/resolver/definer/ConcreteDefiner.h"
#include "formatter/trans/HolderStorage.h"
#include "formatter/trans/holder/ConcreteTransactionHolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

using formatter::resolver::Specifier;
using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;
using formatter::trans::ReverseTransaction;
using formatter::trans::Transaction;
using formatter::trans::holder::ConcreteTransactionHolder;

using ftest::tree_of;

namespace {

// Must match the generated type name character for character, including the blank between closing
// brackets and the item numbers. Changing TwoWay or its items in TestTemplates.h means changing
// this text too.
const std::string two_way_text =
    "formatter::trans::complex::ConcreteComplex<formatter::trans::item::ConcreteItem<ftest::No, 0, 2>, "
    "formatter::parser::modifier::OneOf<formatter::trans::item::ConcreteItem<ftest::No, 0, 2>, "
    "formatter::trans::item::ConcreteItem<ftest::Yes, 1, 1> > >";
// The alternatives stand in the order of the OneOf argument list (No, Missing, Text, Yes), not in
// the order of their codes.
const std::string four_way_text =
    "formatter::trans::complex::ConcreteComplex<formatter::trans::item::ConcreteItem<ftest::Missing, 0, 0>, "
    "formatter::parser::modifier::OneOf<formatter::trans::item::ConcreteItem<ftest::No, 0, 2>, "
    "formatter::trans::item::ConcreteItem<ftest::Missing, 0, 0>, formatter::trans::item::ConcreteItem<ftest::Text, 1, 3>, "
    "formatter::trans::item::ConcreteItem<ftest::Yes, 1, 1> > >";
// Built from the strings above, which works because namespace-scope variables in one source file
// are initialised in order of definition; keep the parts before the ids.
const std::string setup_id = "formatter::trans::Transaction<ftest::Setup, " + two_way_text + " >";
const std::string begin_id =
    "formatter::trans::Transaction<ftest::Begin, formatter::trans::item::ConcreteItem<ftest::Finish, 1, 4> >";
// The reply complex comes first, since this transaction sends the reply and accepts the call.
const std::string call_id = "formatter::trans::Transaction<" + four_way_text + ", ftest::Call>";
const std::string fault_id = "formatter::trans::Transaction<" + two_way_text + ", ftest::Fault>";

using List1 = formatter::resolver::definer::ConcreteDefiner<ftest::SetupTransaction, ftest::BeginTransaction,
                                                           ReverseTransaction<ftest::CallTransaction, false>>;
using List2 = formatter::resolver::definer::ConcreteDefiner<ftest::CallTransaction, ftest::FaultTransaction>;

} // namespace

TEST(CodePair, ValidWhenBothAreNonNegative)
{
    EXPECT_TRUE(static_cast<bool>(formatter::resolver::CodePair(0, 0)));
    EXPECT_TRUE(static_cast<bool>(formatter::resolver::CodePair(1, 3)));
    // A default-built pair counts as not set, and one negative half is enough to make a pair
    // invalid.
    EXPECT_FALSE(static_cast<bool>(formatter::resolver::CodePair()));
    EXPECT_FALSE(static_cast<bool>(formatter::resolver::CodePair(0, -1)));
    EXPECT_FALSE(static_cast<bool>(formatter::resolver::CodePair(-1, 0)));
}

TEST(Processers, ComplexAcceptRecordsTheItemPair)
{
    struct Case {
        const char* json;
        int category;
        int code;
    };
    const Case cases[] = {
        {R"({"type":"ack","ack":"ack"})", 1, 1},
        {R"({"type":"nack","nack":"nack"})", 0, 2},
    };
    // A new response is built for each case because accepted values pile up in the group; a shared
    // one would hold four values after the second round instead of two.
    for (const auto& c : cases) {
        formatter::trans::processer::ResponseForComplex<ftest::TwoWay> response;
        EXPECT_FALSE(response.result()->valid());
        EXPECT_EQ(0, response.accept(tree_of(c.json)));
        EXPECT_EQ(c.category, response.category);
        EXPECT_EQ(c.code, response.code);
        EXPECT_TRUE(response.result()->valid());
        EXPECT_EQ(2u, response.result()->get_values().size());
    }

    formatter::trans::processer::ResponseForComplex<ftest::FourWay> four;
    EXPECT_EQ(0, four.accept(tree_of(R"({"type":"message","code":"7","response":"hello"})")));
    EXPECT_EQ(1, four.category);
    EXPECT_EQ(3, four.code);
    // The specifier works on the response's own group, so it is still usable for the lookup after
    // the later accepts.
    Specifier reply(four.result());
    EXPECT_EQ(7, reply["code"].get<IntValue>());
    EXPECT_EQ("hello", reply["response"].get<StringValue>());

    // A reply that fits no alternative leaves pair and group as they were.
    EXPECT_NE(0, four.accept(tree_of(R"({"function_name":"f","argument":"a"})")));
    // Still the code of the text item, and the three values are its type, code and response.
    EXPECT_EQ(3, four.code);
    EXPECT_EQ(3u, four.result()->get_values().size());

    // A second accepted reply appends; lookups still find the first.
    EXPECT_EQ(0, four.accept(tree_of(R"({"type":"not_found"})")));
    // The pair is overwritten by the newest reply, here 0, 0, while the values are appended: three
    // from the text reply plus one "type" make four.
    EXPECT_EQ(0, four.category);
    EXPECT_EQ(0, four.code);
    EXPECT_EQ(4u, four.result()->get_values().size());
    EXPECT_EQ("message", reply["type"].get<StringValue>());
}

TEST(Processers, GroupAcceptRecordsItemsOnly)
{
    formatter::trans::processer::ResponseForGroup<ftest::FinishItem> finish;
    EXPECT_EQ(0, finish.accept(tree_of(R"({"0":"client_end"})")));
    EXPECT_EQ(1, finish.category);
    EXPECT_EQ(4, finish.code);

    // Setup is a plain group without item numbers, so the pair stays 0, 0 even after success. That
    // is also the pair of MissingItem, so success has to be read from the return value of accept.
    formatter::trans::processer::ResponseForGroup<ftest::Setup> setup;
    EXPECT_EQ(0, setup.accept(tree_of(R"({"url":"u","cache_path":"/c","width":"3","heigth":"4"})")));
    EXPECT_EQ(0, setup.category);
    EXPECT_EQ(0, setup.code);
    Specifier values(setup.result());
    EXPECT_EQ("u", values["url"].get<StringValue>());
    EXPECT_EQ(4, values["heigth"].get<IntValue>());
    // Three of the four keys are absent, and accept reports this as 1 rather than 0.
    EXPECT_EQ(1, setup.accept(tree_of(R"({"url":"u"})")));
}

TEST(Transactions, IdsAreTheReadableTypeNames)
{
    EXPECT_EQ(setup_id, ConcreteTransactionHolder<ftest::SetupTransaction>().id());
    EXPECT_EQ(begin_id, ConcreteTransactionHolder<ftest::BeginTransaction>().id());
    EXPECT_EQ(call_id, ConcreteTransactionHolder<ftest::CallTransaction>().id());
    EXPECT_EQ(fault_id, ConcreteTransactionHolder<ftest::FaultTransaction>().id());
    // A false reverse keeps the id, at any depth.
    EXPECT_EQ(call_id, (ConcreteTransactionHolder<ReverseTransaction<ftest::CallTransaction, false>>().id()));
    // The extra parentheses keep the macro from splitting its argument at the commas of the
    // template list.
    EXPECT_EQ(call_id,
              (ConcreteTransactionHolder<ReverseTransaction<ReverseTransaction<ftest::CallTransaction, false>, false>>().id()));
}

// The static assertions stop the build when a direction changes. CallTransaction sends FourWay and
// accepts Call; one false reverse swaps them, and a second false reverse around it does not swap
// them back.
TEST(Transactions, ReverseTypesFollowTheTable)
{
    using Row2 = ConcreteTransactionHolder<ReverseTransaction<ftest::CallTransaction, false>>;
    using Row3 = ConcreteTransactionHolder<ReverseTransaction<Transaction<ftest::Call, ftest::FourWay>, true>>;
    using Row17 = ConcreteTransactionHolder<ReverseTransaction<ReverseTransaction<ftest::CallTransaction, false>, false>>;
    static_assert(std::is_same<Row2::send_type, ftest::Call>::value, "row 2 sends the request");
    static_assert(std::is_same<Row2::accept_type, ftest::FourWay>::value, "row 2 accepts the reply");
    static_assert(std::is_same<Row17::send_type, ftest::Call>::value, "row 17 keeps row 2's direction");
    // Row 17 and row 2 have the same directions, so both reverse to the same type: a true reverse
    // of the pair written as request, then reply.
    static_assert(std::is_same<Row17::reverse_holder_type, Row3>::value, "row 17 reverses to row 3");
    static_assert(std::is_same<Row2::reverse_holder_type, Row3>::value, "row 2 reverses to row 3");
    static_assert(std::is_same<Row3::send_type, ftest::FourWay>::value, "row 3 sends the reply");

    // Reversing a true reverse names the swapped pair.
    auto received = std::make_shared<ConcreteTransactionHolder<ReverseTransaction<ftest::BeginTransaction, false>>>();
    // The first reversal keeps the id Begin, Finish; the second yields Finish, Begin. An id
    // therefore survives one reversal here but not two.
    auto once = received->create_reverse();
    EXPECT_EQ(begin_id, once->id());
    auto twice = once->create_reverse();
    EXPECT_EQ("formatter::trans::Transaction<formatter::trans::item::ConcreteItem<ftest::Finish, 1, 4>, ftest::Begin>",
              twice->id());
}

// Reversing crosses the two sides: the request of one holder and the response of the other share
// one message object, so the pointers are compared and not just the contents.
TEST(Transactions, ReverseSharesBothMessages)
{
    auto holder = std::make_shared<ConcreteTransactionHolder<ftest::CallTransaction>>();
    auto reversed = holder->create_reverse();
    EXPECT_EQ(holder->id(), reversed->id());
    EXPECT_EQ(holder->response()->result(), reversed->request()->result());
    EXPECT_EQ(holder->request()->result(), reversed->response()->result());
    EXPECT_TRUE((std::dynamic_pointer_cast<
                 ConcreteTransactionHolder<ReverseTransaction<ftest::CallTransaction, false>>>(reversed) != nullptr));

    // A write through one is seen through the other; the reversed processers keep their own pair.
    EXPECT_EQ(0, holder->response()->accept(tree_of(R"({"function_name":"f","argument":"a"})")));
    EXPECT_EQ("f", Specifier(reversed->request()->result())["function_name"].get<StringValue>());
    // Choosing the alternative fills the group directly, without accept. The message becomes valid
    // for both holders, yet the recorded code stays 0 instead of the 1 of YesItem.
    Specifier(reversed->response()->result()).as<formatter::parser::modifier::OneOf<>>().choose<ftest::Yes>();
    EXPECT_TRUE(holder->request()->result()->valid());
    EXPECT_EQ(0, reversed->response()->code);
}

TEST(Transactions, CreateNewIsEmpty)
{
    auto holder = std::make_shared<ConcreteTransactionHolder<ftest::SetupTransaction>>();
    Specifier(holder->request()->result())["url"].set(StringValue("x"));
    auto fresh = holder->create_new();
    EXPECT_EQ(holder->id(), fresh->id());
    // The id is kept but the message object is a different one, so the "url" set on the old holder
    // does not show up in the new one.
    EXPECT_NE(holder->request()->result(), fresh->request()->result());
    EXPECT_FALSE(Specifier(fresh->request()->result())["url"].get_value()->valid());
}

TEST(Storage, FirstHolderOfAnIdWinsAndUnknownIdsAreEmpty)
{
    auto first = std::make_shared<ConcreteTransactionHolder<ftest::CallTransaction>>();
    // A false reverse keeps the id, so this holder collides with the first one although its
    // directions are swapped.
    auto second = std::make_shared<ConcreteTransactionHolder<ReverseTransaction<ftest::CallTransaction, false>>>();
    formatter::trans::HolderStorage storage{first, second};
    EXPECT_EQ(1u, storage.holders.size());
    EXPECT_EQ(first, storage.find_by_holder_id(call_id));

    std::string without_blank = setup_id;
    // Removes the last blank between closing brackets, turning the ending "> >" into ">>". The
    // lookup compares exact text, so this one character is enough to miss.
    without_blank.replace(without_blank.rfind("> >"), 3, ">>");
    formatter::trans::HolderStorage setups{std::make_shared<ConcreteTransactionHolder<ftest::SetupTransaction>>()};
    EXPECT_TRUE(setups.find_by_holder_id(setup_id) != nullptr);
    EXPECT_EQ(nullptr, setups.find_by_holder_id(without_blank));
}

TEST(Definer, EveryCallMakesNewHoldersOfTheListedTransactions)
{
    List1 list1;
    auto a = list1.get();
    auto b = list1.get();
    ASSERT_EQ(3u, a->holders.size());
    // Equal ids lead to different holder objects, so two storages from the same definer do not
    // share messages.
    EXPECT_NE(a->find_by_holder_id(setup_id), b->find_by_holder_id(setup_id));
    EXPECT_TRUE(a->find_by_holder_id(begin_id) != nullptr);
    EXPECT_TRUE(a->find_by_holder_id(call_id) != nullptr);

    // List 1 reversed: its callback entry still accepts replies (row 17).
    auto reversed = list1.get_reverse();
    // The id is unchanged by the reversal, so the same key finds the entry in both the plain and
    // the reversed storage.
    auto callback = reversed->find_by_holder_id(call_id);
    ASSERT_TRUE(callback != nullptr);
    // Accepting into a new holder leaves the stored one empty, so the second check does not start
    // from the values of the first.
    EXPECT_EQ(0, callback->create_new()->response()->accept(tree_of(R"({"type":"ack","ack":"ack"})")));
    EXPECT_NE(0, callback->create_new()->response()->accept(tree_of(R"({"function_name":"f","argument":"a"})")));
    auto setup = reversed->find_by_holder_id(setup_id);
    ASSERT_TRUE(setup != nullptr);
    // Setup is sent by the plain list, so the reversed entry is the one that accepts its request
    // fields.
    EXPECT_EQ(0, setup->create_new()->response()->accept(
                     tree_of(R"({"url":"u","cache_path":"c","width":"1","heigth":"2"})")));

    List2 list2;
    auto direct = list2.get();
    EXPECT_EQ(2u, direct->holders.size());
    // List 2 holds the call transaction unreversed, so it accepts the call itself, which the
    // reversed callback entry above refuses.
    EXPECT_EQ(0, direct->find_by_holder_id(call_id)->create_new()->response()->accept(
                     tree_of(R"({"function_name":"f","argument":"a"})")));
    EXPECT_EQ(0, direct->find_by_holder_id(fault_id)->create_new()->response()->accept(
                     tree_of(R"({"message":"m","code":"5"})")));
}
