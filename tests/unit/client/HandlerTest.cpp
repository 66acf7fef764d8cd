// The client library's handler kinds: their map accessors, ids, and the reply wrapper that
// fills a response handler from an accepted reply.
#include "formatter/trans/holder/ConcreteTransactionHolder.h"
#include "protocol/Catalogue.h"
#include "protocol/_ImplResponseCallback.h"
#include "protocol/handler/ErrorHandler.h"
#include "protocol/handler/LocalResponseHandler.h"
#include "protocol/handler/RemoteHandler.h"

#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

namespace {

using zeph::protocol::handler::AbstractCallbackResponse;

struct Errors : zeph::protocol::handler::ErrorHandler {
    int error() override { return 0; }
};

struct Replies : zeph::protocol::handler::LocalResponseHandler {
    void callback() override { ++calls; }
    int calls = 0;
};

struct Remote : zeph::protocol::handler::RemoteHandler {
    int callback(AbstractCallbackResponse&) override { return 0; }
};

const std::string callback_id = formatter::trans::holder::ConcreteTransactionHolder<
    zeph::protocol::LocalCallbackTransaction>::static_id();

} // namespace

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
    EXPECT_FALSE(handler.get_native_handler()->end_receive_loop());
}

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
    EXPECT_TRUE(handler.get_native_handler()->end_receive_loop());
}

TEST(ClientHandlers, LocalResponseAndRemoteHandlersServeTheCallbackId)
{
    Replies local;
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
        wrapper->execute();
        EXPECT_EQ(handler.get_map(), c.map);
        EXPECT_EQ(handler.calls, 1);
    }
}
