// The envelope bytes, the JSON formatter, request senders and the message factory.

#include "TestSupport.h"
#include "TestTemplates.h"

#include "formatter/resolver/Message.h"
#include "formatter/resolver/TemplateWrapper.h"
#include "formatter/resolver/formatter/JSON.h"
#include "formatter/temp/Generator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using formatter::resolver::TemplateWrapper;
using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;
using formatter::trans::ReverseTransaction;
using formatter::trans::holder::ConcreteTransactionHolder;

namespace {

using ftest::DirectMessage;
using ftest::envelope;
using ftest::ReverseMessage;

// Both message factories write to one connection in memory, so connection->sent holds the bodies
// of either in the order they were sent.
class Envelope : public ::testing::Test {
protected:
    std::shared_ptr<ftest::MemoryConnection> connection = std::make_shared<ftest::MemoryConnection>();
    DirectMessage direct{connection};
    ReverseMessage reverse{connection};
};

} // namespace

// Numbers are written as JSON texts, slashes are escaped and the keys keep the order of the
// template. format() gives the data part alone with a line end, without the id that send() puts
// around it.
TEST_F(Envelope, RequestBytesAreCompactWithIdFirst)
{
    auto request = direct.create_request<ftest::SetupTransaction>();
    request["url"].set(StringValue("client:///resources/pages/proxy.html"));
    request["cache_path"].set(StringValue("/tmp/c"));
    request["width"].set(IntValue(800));
    request["heigth"].set(IntValue(-2));
    ASSERT_TRUE(request.send());
    ASSERT_EQ(1u, connection->sent.size());
    EXPECT_EQ(envelope(request.holder->id(), R"({"url":"client:\/\/\/resources\/pages\/proxy.html","cache_path":"\/tmp\/c","width":"800","heigth":"-2"})"),
              connection->sent[0]);
    EXPECT_EQ(R"({"url":"client:\/\/\/resources\/pages\/proxy.html","cache_path":"\/tmp\/c","width":"800","heigth":"-2"})" "\n",
              request.format());
}

TEST_F(Envelope, EscapesControlBytesAndPassesUtf8)
{
    auto request = reverse.create_request<ftest::CallTransaction>();
    std::string argument = "line\nquote\"back\\tab\tcr\r";
    argument += '\x01';
    argument += "\x7f\xc3\xa9";
    request["function_name"].set(StringValue("f/g"));
    request["argument"].set(StringValue(argument));
    ASSERT_TRUE(request.send());
    ASSERT_EQ(1u, connection->sent.size());
    EXPECT_EQ(envelope(request.holder->id(),
                       "{\"function_name\":\"f\\/g\",\"argument\":\"line\\nquote\\\"back\\\\tab\\tcr\\r\\u0001\x7f\xc3\xa9\"}"),
              connection->sent[0]);

    // The reader gives back the very texts.
    formatter::resolver::formatter::JSON json;
    auto tree = json.unserialize(lib::types::MyVectorBasic<char>(connection->sent[0]));
    std::string id;
    // unwrap() moves the id out and leaves only the data in the tree, so the argument is then
    // found at the root.
    TemplateWrapper::unwrap(tree, id);
    EXPECT_EQ(request.holder->id(), id);
    EXPECT_EQ(argument, tree.get<std::string>("argument"));
}

TEST_F(Envelope, RepliesAndArrays)
{
    // An answer to a received request goes out with the reversed holder's id.
    auto received = std::make_shared<ConcreteTransactionHolder<ftest::CallTransaction>>()->create_reverse();
    auto answer = direct.create_response(received);
    EXPECT_FALSE(answer.send()) << "an unchosen reply is not sent";
    EXPECT_EQ("", answer.format());
    // Choosing this kind is enough to make the answer complete: its type and ack values are there
    // without any set() call.
    answer.as<formatter::parser::modifier::OneOf<>>().choose<ftest::Yes>();
    ASSERT_TRUE(answer.send());
    EXPECT_EQ(envelope(received->id(), R"({"type":"ack","ack":"ack"})"), connection->sent.back());

    auto message = std::make_shared<ConcreteTransactionHolder<ftest::CallTransaction>>()->create_reverse();
    auto reply = direct.create_response(message);
    // This kind leaves code and response to the caller. A response set to an empty text counts as
    // set and is sent as "".
    formatter::resolver::Specifier chosen = reply.as<formatter::parser::modifier::OneOf<>>().choose<ftest::Text>();
    chosen["code"].set(IntValue(-2));
    chosen["response"].set(StringValue(""));
    ASSERT_TRUE(reply.send());
    EXPECT_EQ(envelope(message->id(), R"({"type":"message","code":"-2","response":""})"), connection->sent.back());

    // The request has a single value under the key "0" that is already filled in, so it can be
    // sent without setting anything.
    auto begin = direct.create_request<ftest::BeginTransaction>();
    ASSERT_TRUE(begin.send());
    EXPECT_EQ(envelope(begin.holder->id(), R"({"0":"client_start"})"), connection->sent.back());
}

TEST_F(Envelope, UnsetValuesAreNotSent)
{
    auto request = direct.create_request<ftest::SetupTransaction>();
    request["url"].set(StringValue("u"));
    request["cache_path"].set(StringValue("c"));
    // width is still missing here, so the whole request is held back: send() returns false,
    // format() is empty and no partial body reaches the connection.
    request["heigth"].set(IntValue(1));
    EXPECT_FALSE(request.send());
    EXPECT_EQ("", request.format());
    EXPECT_TRUE(connection->sent.empty());

    request["width"].set(IntValue(2));
    // The request is complete now, so the false from send() can only come from the connection
    // refusing the write.
    connection->valid = false;
    EXPECT_FALSE(request.send()) << "a refused write is reported";
}

TEST_F(Envelope, TreeThatJsonCannotHoldIsReportedNotThrown)
{
    // An empty key puts its text on the tree's root, which JSON cannot write as an object.
    class EmptyKey : public formatter::temp::group::KeyValue<std::string> {
    public:
        EmptyKey() { set("", StringValue("x")); }
    };
    using Odd = formatter::trans::Transaction<EmptyKey, ftest::TwoWay>;
    // format() must swallow the writer's error and return an empty text. The variable starts as
    // "unset" to show that the call did replace it.
    auto request = direct.create_request<Odd>();
    std::string text = "unset";
    EXPECT_NO_THROW(text = request.format());
    EXPECT_EQ("", text);
}

// generate_ptree reports trouble through its error flag. The value "a" is fine, so the flag must
// come from the child, a reply in which no kind has been chosen yet.
TEST_F(Envelope, InvalidSubGroupStopsTheGenerator)
{
    class WithChild : public formatter::base::Group {
    public:
        WithChild()
        {
            add_value(formatter::base::Text("a"), std::make_shared<StringValue>("x"));
            add_group(formatter::base::Text("child"), std::make_shared<ftest::TwoWay>()->result());
        }
    };
    bool error = false;
    formatter::temp::Generator::generate_ptree(WithChild(), error);
    EXPECT_TRUE(error);

    // A copied sub-group is a plain, valid group; an empty one is written as an empty text.
    class Plain : public formatter::base::Group {
    public:
        Plain() { add_group(formatter::base::Text("child"), std::make_shared<formatter::base::Group>()); }
    };
    // Cleared before the second call, so that the check below speaks of this tree only.
    error = false;
    auto tree = formatter::temp::Generator::generate_ptree(Plain(), error);
    EXPECT_FALSE(error);
    formatter::resolver::formatter::JSON json;
    EXPECT_EQ("{\"child\":\"\"}\n", json.serialize(tree).to_string());
}

TEST(Wrapper, UnwrapChecksTheEnvelope)
{
    formatter::resolver::formatter::JSON json;
    struct Case {
        const char* body;
        bool valid;
        const char* id;
    };
    // The order of the keys does not matter, extra keys are ignored and a numeric id is read as
    // the text "5". A missing id or data is refused, as is a root that is an array or a plain
    // text.
    const Case cases[] = {
        {R"({"id":"x","data":{"a":"1"}})", true, "x"},
        {R"({"data":{"a":"1"},"id":"x","extra":"y"})", true, "x"},
        {R"({"id":5,"data":{}})", true, "5"},
        {R"({"data":{"a":"1"}})", false, ""},
        {R"({"id":"x"})", false, ""},
        {R"(["x",{}])", false, ""},
        {R"("x")", false, ""},
    };
    for (const auto& c : cases) {
        auto tree = json.unserialize(lib::types::MyVectorBasic<char>(std::string(c.body)));
        std::string id;
        if (c.valid) {
            TemplateWrapper::unwrap(tree, id);
            EXPECT_EQ(c.id, id) << c.body;
        } else {
            // The message is compared as well, because other steps throw std::runtime_error too
            // and the type alone would not show that the envelope check refused the body.
            try {
                TemplateWrapper::unwrap(tree, id);
                ADD_FAILURE() << "no error for " << c.body;
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ("given ptree is not valid wrapped ptree structure", e.what());
            }
        }
    }
    // A body that breaks off is refused by the reader itself, before any envelope check.
    EXPECT_THROW(json.unserialize(lib::types::MyVectorBasic<char>(std::string("{\"id\":"))), std::runtime_error);
    // Deep nesting is refused before the recursive reader sees it; brackets in strings do not count.
    EXPECT_THROW(json.unserialize(lib::types::MyVectorBasic<char>(std::string(200000, '['))), std::runtime_error);
    // The id holds four opening brackets, an escaped quote and four opening braces. A depth count
    // that took the escaped quote for the end of the text would count the braces after it and
    // refuse a valid body.
    std::string nested = "{\"id\":\"[[[[\\\"{{{{\",\"data\":";
    // The outer object is the first level, so the loop adds max_depth - 1 more and the body lands
    // exactly on the limit. With a limit of 3 it would add 2 levels, and 3 braces close them all.
    for (unsigned i = 1; i < formatter::resolver::formatter::JSON::max_depth; ++i)
        nested += "{\"a\":";
    nested += "\"x\"" + std::string(formatter::resolver::formatter::JSON::max_depth, '}');
    auto deep = json.unserialize(lib::types::MyVectorBasic<char>(nested));
    std::string deep_id;
    TemplateWrapper::unwrap(deep, deep_id);
    EXPECT_EQ("[[[[\"{{{{", deep_id);
    // One more object around the same body takes it one level past the limit.
    EXPECT_THROW(json.unserialize(lib::types::MyVectorBasic<char>("{\"a\":" + nested + "}")), std::runtime_error);

    formatter::base::StringTree data;
    data.put("k", "v");
    // wrap() works in place: the tree that held only "k" becomes the envelope, with the old
    // content under "data".
    TemplateWrapper::wrap(data, "the id");
    EXPECT_EQ("{\"id\":\"the id\",\"data\":{\"k\":\"v\"}}\n", json.serialize(data).to_string());
}

namespace {

// The number of values a tree holds: its root and every node below it.
std::size_t values_in(const formatter::base::StringTree& tree)
{
    std::size_t count = 1;
    for (const auto& child : tree)
        count += values_in(child.second);
    return count;
}

// An array of `elements` copies of `element` (which holds `cost` values), topped up with numbers
// to `values` values in all; `separator` goes between the entries.
std::string array_of_values(std::size_t values, const std::string& element, std::size_t cost,
                            const std::string& separator = ",")
{
    std::string text = "[";
    std::size_t left = values - 1;
    bool first = true;
    auto add = [&](const std::string& entry) {
        if (!first)
            text += separator;
        first = false;
        text += entry;
    };
    for (; left >= cost; left -= cost)
        add(element);
    for (; left > 0; --left)
        add("0");
    return text + "]";
}

} // namespace

TEST(Wrapper, BodiesAreReadUpToTheValueBound)
{
    using formatter::resolver::formatter::JSON;
    const std::size_t bound = JSON::max_values;
    struct Case {
        const char* name;
        std::string element;
        std::size_t cost;
        std::string separator;
    };
    const Case cases[] = {
        {"numbers", "1", 1, ","},
        {"spaced numbers", "1", 1, " ,\n\t"},
        {"texts holding separators", "\"a,b[c{d\\\"],\"", 1, ","},
        {"empty objects and arrays", "{}", 1, ","},
        {"objects with a member", "{\"k\":\"v\"}", 2, ","},
        {"arrays in arrays", "[[1,2],[]]", 5, ","},
    };
    JSON json;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string at_bound = array_of_values(bound, c.element, c.cost, c.separator);
        formatter::base::StringTree tree;
        ASSERT_NO_THROW(tree = json.unserialize(lib::types::MyVectorBasic<char>(at_bound)));
        EXPECT_EQ(bound, values_in(tree));
        const std::string past = array_of_values(bound + 1, c.element, c.cost, c.separator);
        EXPECT_THROW(json.unserialize(lib::types::MyVectorBasic<char>(past)), std::runtime_error);
    }
    // An object's members count as its values do; a single long text is one value.
    std::string members = "{";
    for (std::size_t i = 0; i < bound; ++i)
        members += (i ? ",\"" : "\"") + std::to_string(i) + "\":\"v\"";
    EXPECT_THROW(json.unserialize(lib::types::MyVectorBasic<char>(members + "}")), std::runtime_error);
    const std::string text = "{\"id\":\"" + std::string(4 * bound, ',') + "\"}";
    EXPECT_EQ(2u, values_in(json.unserialize(lib::types::MyVectorBasic<char>(text))));
}

// The direct factory pairs three request holders with two response holders, and the reverse
// factory has the two sizes exchanged. The reverse one also wraps the transaction type in
// ReverseTransaction.
TEST_F(Envelope, FactoryContextsPickTheListsAndHolderTypes)
{
    auto sender = direct.create_request<ftest::SetupTransaction>();
    EXPECT_TRUE((std::dynamic_pointer_cast<ConcreteTransactionHolder<ftest::SetupTransaction>>(sender.holder) != nullptr));
    EXPECT_EQ(3u, sender.request_storage->holders.size());
    EXPECT_EQ(2u, sender.response_storage->holders.size());

    auto reversed = reverse.create_request<ftest::CallTransaction>();
    EXPECT_TRUE((std::dynamic_pointer_cast<ConcreteTransactionHolder<ReverseTransaction<ftest::CallTransaction, false>>>(
                     reversed.holder) != nullptr));
    EXPECT_EQ(2u, reversed.request_storage->holders.size());
    EXPECT_EQ(3u, reversed.response_storage->holders.size());

    // The response side made from a sender shares its holder and its response storage, so a reply
    // that is accepted there fills the very group checked here.
    auto response = sender.response();
    EXPECT_EQ(sender.response_storage, response.response_storage);
    EXPECT_EQ(sender.holder, response.holder);
    EXPECT_EQ(sender.holder->response()->result(), response.get_group());

    auto listener = reverse.create_response(nullptr);
    EXPECT_FALSE(listener.holder);
    // Each call builds a response storage of its own, so two listeners do not share the holders
    // that replies are parsed into.
    EXPECT_NE(direct.create_response(nullptr).response_storage, direct.create_response(nullptr).response_storage);

    // Reading a request that has arrived through a sender over its holder.
    auto arrived = std::make_shared<ConcreteTransactionHolder<ftest::CallTransaction>>();
    ASSERT_EQ(0, arrived->response()->accept(ftest::tree_of(R"({"function_name":"f","argument":"a"})")));
    // Reversing the holder of an arrived request turns it round, so that a sender built over it
    // reads the received values instead of setting new ones.
    auto reader = direct.create_request(arrived->create_reverse());
    EXPECT_EQ("f", reader["function_name"].get<StringValue>());
}
