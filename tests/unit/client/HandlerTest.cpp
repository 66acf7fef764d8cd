// The client library's handler kinds: their map accessors, ids, the reply wrapper that fills a
// response handler from an accepted reply, and the error wrapper's answer by the handler's result.
#include "formatter/resolver/Connection.h"
#include "formatter/trans/holder/ConcreteTransactionHolder.h"
#include "protocol/Catalogue.h"
#include "protocol/_ImplResponseCallback.h"
#include "protocol/handler/ErrorHandler.h"
#include "protocol/handler/LocalResponseHandler.h"
#include "protocol/handler/RemoteHandler.h"

#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using zeph::protocol::handler::AbstractCallbackResponse;

// The settable result lets a test choose which answer the error wrapper gives; calls shows that
// the handler ran once.
struct Errors : zeph::protocol::handler::ErrorHandler {
    int error() override
    {
        ++calls;
        return result;
    }
    int result = 0;
    int calls = 0;
};

/// A link that keeps what is sent on it; nothing ever arrives.
struct Recording : formatter::resolver::Connection {
    bool is_valid() override { return true; }
    bool send(const lib::types::MyVectorBasic<char>& body) override
    {
        sent.push_back(body.to_string());
        return true;
    }
    void close() override {}
    std::shared_ptr<lib::types::MyVectorBasic<char>> receive() override { return nullptr; }
    void cancel_receive() override {}
    std::vector<std::string> sent;
};

// Only counts its calls; what the tests check is the map that the wrapper fills before the
// callback.
struct Replies : zeph::protocol::handler::LocalResponseHandler {
    void callback() override { ++calls; }
    int calls = 0;
};

struct Remote : zeph::protocol::handler::RemoteHandler {
    int callback(AbstractCallbackResponse&) override { return 0; }
};

// The id shared by local response handlers and remote handlers, taken from the transaction type so
// that no literal id is repeated here.
const std::string callback_id = formatter::trans::holder::ConcreteTransactionHolder<
    zeph::protocol::LocalCallbackTransaction>::static_id();

} // namespace

// Before a map is set the accessors fall back to an empty message and -1. Afterwards the code,
// which travels as text, is read as a number: "5" gives 5.
TEST(ClientHandlers, ErrorHandlerReadsMessageAndCode)
{
    Errors handler;
    EXPECT_EQ(handler.get_message(), "");
    EXPECT_EQ(handler.get_code(), -1);
    handler.set_map({{"message", "Cannot load URL"}, {"code", "5"}});
    EXPECT_EQ(handler.get_message(), "Cannot load URL");
    EXPECT_EQ(handler.get_code(), 5);
    EXPECT_EQ(handler.id(), formatter::trans::holder::ConcreteTransactionHolder<
                                zeph::protocol::ErrorTransaction>::static_id());
    EXPECT_NE(handler.get_native_handler(), nullptr);
}

TEST(ClientHandlers, ErrorWrapperAnswersByTheHandlersResult)
{
    struct Case {
        int result;
        const char* sent; // the reply's data, or nullptr for no reply
    };
    // Result 0 answers ack, 1 answers nack and 2 sends nothing. The 7 stands for a value with no
    // meaning of its own, which is answered with nack as well.
    const Case cases[] = {
        {0, "\"data\":{\"type\":\"ack\",\"ack\":\"ack\"}}"},
        {1, "\"data\":{\"type\":\"nack\",\"nack\":\"nack\"}}"},
        {2, nullptr},
        {7, "\"data\":{\"type\":\"nack\",\"nack\":\"nack\"}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // An Error request as a receive loop accepts it, reversed for the answer.
        auto accepted =
            std::make_shared<formatter::trans::holder::ConcreteTransactionHolder<zeph::protocol::ErrorTransaction>>();
        // accept() takes the data part alone, without the id envelope around it, and returns 0
        // when the data fits.
        boost::property_tree::ptree data;
        data.put("message", "Cannot load URL");
        data.put("code", "5");
        ASSERT_EQ(accepted->response()->accept(data), 0);
        auto link = std::make_shared<Recording>();
        Errors handler;
        handler.result = c.result;
        auto* wrapper = handler.get_native_handler();
        // execute() reads the message from the holder and answers over the connection, so both
        // must be set before it runs.
        wrapper->holder = accepted->create_reverse();
        wrapper->connection = link;
        wrapper->execute();
        EXPECT_EQ(handler.calls, 1);
        EXPECT_EQ(handler.get_message(), "Cannot load URL");
        EXPECT_EQ(handler.get_code(), 5);
        // With result 2 the handler has still been called and its map filled; only the answer is
        // left out.
        if (!c.sent) {
            EXPECT_TRUE(link->sent.empty());
            continue;
        }
        ASSERT_EQ(link->sent.size(), 1u);
        const std::string& body = link->sent.front();
        // rfind with position 0 is a prefix test: the id must be the first key of the body. It is
        // the handler's own id, although the holder was reversed for the answer.
        EXPECT_EQ(body.rfind("{\"id\":\"" + handler.id() + "\",", 0), 0u) << body;
        EXPECT_NE(body.find(c.sent), std::string::npos) << body;
    }
}

// Only the type is required. A missing code reads as an empty text here, unlike in the error
// handler, where it reads as -1.
TEST(ClientHandlers, ResponseHandlerNeedsTypeOthersDefaultEmpty)
{
    Replies handler;
    try {
        handler.get_type();
        FAIL() << "no type";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Ou, the requested data does not contain 'type' key. Maybe mishmash in handler/message?");
    }
    EXPECT_EQ(handler.get_code(), "");
    EXPECT_EQ(handler.get_response(), "");
}

TEST(ClientHandlers, LocalResponseAndRemoteHandlersServeTheCallbackId)
{
    Replies local;
    // id() of a local response handler also prints a line to stdout, so the output is captured
    // around the call and compared. The remote handler below is checked for its id only.
    testing::internal::CaptureStdout();
    EXPECT_EQ(local.id(), callback_id);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CLIENTT CLocalID: " + callback_id + "\n");
    EXPECT_EQ(Remote().id(), callback_id);
}

TEST(ClientHandlers, ReplyWrapperFillsTheHandlerFromTheAcceptedReply)
{
    struct Case {
        std::map<std::string, std::string> reply;
        std::map<std::string, std::string> map;
    };
    // A message reply passes its own code and response on. The other kinds have neither, so the
    // map gets code "0" and an empty response; the "ack" key of an ack reply is not copied into
    // the map.
    const Case cases[] = {
        {{{"type", "message"}, {"code", "12"}, {"response", "done"}},
         {{"type", "message"}, {"code", "12"}, {"response", "done"}}},
        {{{"type", "ack"}, {"ack", "ack"}}, {{"type", "ack"}, {"code", "0"}, {"response", ""}}},
        {{{"type", "not_found"}}, {{"type", "not_found"}, {"code", "0"}, {"response", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.at("type"));
        auto holder = std::make_shared<
            formatter::trans::holder::ConcreteTransactionHolder<zeph::protocol::LocalCallbackTransaction>>();
        boost::property_tree::ptree data;
        for (const auto& [key, value] : c.reply)
            data.put(key, value);
        ASSERT_EQ(holder->response()->accept(data), 0);
        Replies handler;
        auto* wrapper = handler.get_native_handler();
        wrapper->holder = holder;
        // Unlike the error wrapper above, this one is given no connection: the test only moves a
        // reply from the holder into the handler, then expects one callback.
        wrapper->execute();
        EXPECT_EQ(handler.get_map(), c.map);
        EXPECT_EQ(handler.calls, 1);
    }
}
