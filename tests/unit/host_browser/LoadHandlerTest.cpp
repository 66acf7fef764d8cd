// The load handler's Error report to a scripted client over a real loopback protocol link: ACK, NACK,
// no answer within the bound, a closed or missing connection; the error page follows in every case.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "Doubles.h"
#include "Loopback.h"
#include "ScriptedPeer.h"
#include "browser/BrowserSession.h"
#include "browser/helper/ReplyWait.h"
#include "browser/zcef/LoadHandler.h"
#include "protocol/MessageIdStatic.h"
#include "protocol/message/Error.h"

namespace host_browser_test {
namespace {

using zeph::browser::zcef::LoadHandler;
// Compared as the exact text the frame was told to load, so a moved page has to be changed here
// too.
const std::string error_page = "client:///resources/pages/error/no_connection.html";

// Members are built in order and destroyed in reverse, so the link exists before the session uses
// it and outlives it. A test's own peer is a local variable and is gone before either of them.
class LoadHandlerTest : public ::testing::Test {
protected:
    LoadHandlerTest() : session(std::make_shared<zeph::browser::BrowserSession>()) {
        // The program side holds the near end. A test hands the far end to its ScriptedPeer, so
        // whatever the handler sends over this connection is what the peer reads.
        session->connection = zeph::protocol::connection::ServerConnection(link.near);
    }

    ftest::Loopback link;
    std::shared_ptr<zeph::browser::BrowserSession> session;
};

TEST_F(LoadHandlerTest, ErrorReportIsSentAndTheErrorPageFollowsWhateverTheAnswer) {
    // Two answers for three load errors, because the aborted load must not use one up.
    ScriptedPeer peer(link.far, {ScriptedPeer::ACK, ScriptedPeer::NACK});
    CefRefPtr<LoadHandler> handler = new LoadHandler(session);
    CefRefPtr<FakeFrame> frame = new FakeFrame();
    // An aborted load reports nothing: the first request the peer sees is the next one.
    handler->OnLoadError(new FakeBrowser(1), frame, ERR_ABORTED, "aborted", "http://127.0.0.1:1/");
    EXPECT_TRUE(frame->loaded.empty());
    handler->OnLoadError(new FakeBrowser(1), frame, ERR_CONNECTION_REFUSED, "refused", "http://127.0.0.1:9/a");
    handler->OnLoadError(new FakeBrowser(1), frame, ERR_NAME_NOT_RESOLVED, "", "");
    // Checked straight after the calls: the page has been requested by the time OnLoadError
    // returns, after the ACK as well as after the NACK.
    EXPECT_EQ(frame->loaded, (std::vector<std::string>{error_page, error_page}));
    // The peer records a request only after it has answered it, so the handler can be back before
    // the second envelope is stored. The wait closes that gap.
    auto received = peer.wait_for(2);
    ASSERT_EQ(received.size(), 2u);
    for (const auto& envelope : received) {
        EXPECT_EQ(envelope.get<std::string>("id"), zeph::protocol::MessageIdStatic<zeph::protocol::message::Error>::id());
        // The property tree keeps values as text, so the code compares as "5" whether it was sent
        // as a number or as a string.
        EXPECT_EQ(envelope.get<std::string>("data.code"), "5");
        EXPECT_EQ(envelope.get<std::string>("data.message"), "Cannot load URL");
        // Counts the direct children of "data": code and message make two, and a third field would
        // fail here.
        EXPECT_EQ(envelope.get_child("data").size(), 2u) << "neither the URL nor the error text is sent";
    }
}

TEST_F(LoadHandlerTest, ReplyWaitGivesTheAnswerAndEndsWithoutOneWithinItsBound) {
    // One answer per report, in this order. The ACK after SILENT shows that a wait without a reply
    // does not spoil the next one.
    ScriptedPeer peer(link.far, {ScriptedPeer::ACK, ScriptedPeer::NACK, ScriptedPeer::SILENT, ScriptedPeer::ACK});
    // Builds a new message on every call, so no two waits share one.
    auto report = [&] {
        auto error = std::make_shared<zeph::protocol::message::Error>(session->connection);
        error->set_code(5);
        error->set_message("Cannot load URL");
        return error;
    };
    using zeph::browser::helper::ReplyWait;
    // The 60 seconds are only an upper limit for slow machines; the wait ends when the answer
    // comes. The result code is 1 for an ACK, 2 for a NACK and -1 for no reply.
    ReplyWait::Reply ack = ReplyWait::send_and_receive(report(), std::chrono::seconds(60));
    EXPECT_EQ(ack.code, 1);
    // Matched without spaces, since the peer writes its JSON compactly.
    EXPECT_NE(ack.json.find("\"type\":\"ack\""), std::string::npos) << ack.json;
    EXPECT_EQ(ReplyWait::send_and_receive(report(), std::chrono::seconds(60)).code, 2);
    // No answer: the wait ends at its bound without a reply.
    ReplyWait::Reply none = ReplyWait::send_and_receive(report(), std::chrono::milliseconds(300));
    EXPECT_EQ(none.code, -1);
    EXPECT_TRUE(none.json.empty());
    // The cancelled wait leaves the link usable: the next report gets its answer.
    EXPECT_EQ(ReplyWait::send_and_receive(report(), std::chrono::seconds(60)).code, 1);
    // The unanswered request counts too: the peer records what it received even when it stays
    // silent.
    EXPECT_EQ(peer.wait_for(4).size(), 4u);
}

TEST_F(LoadHandlerTest, SilentClientDelaysTheErrorPageOnlyUpToTheBound) {
    ScriptedPeer peer(link.far, {ScriptedPeer::SILENT, ScriptedPeer::ACK});
    // A short bound of its own keeps the silent case quick.
    CefRefPtr<LoadHandler> handler = new LoadHandler(session, std::chrono::milliseconds(200));
    CefRefPtr<FakeFrame> frame = new FakeFrame();
    // The browser is null here, so the handler has to manage with the frame alone.
    handler->OnLoadError(nullptr, frame, ERR_CONNECTION_REFUSED, "", "");
    // No time is measured; what counts is that the page was requested before the call returned,
    // although no answer came.
    EXPECT_EQ(frame->loaded, (std::vector<std::string>{error_page}));
    handler->OnLoadError(nullptr, frame, ERR_CONNECTION_REFUSED, "", "");
    EXPECT_EQ(frame->loaded.size(), 2u);
    EXPECT_EQ(peer.wait_for(2).size(), 2u);
    // The handler above was given 200 ms, so the class's own constant is checked separately, and
    // only for being at least a second.
    EXPECT_GE(LoadHandler::error_reply_timeout, std::chrono::seconds(1));
}

TEST_F(LoadHandlerTest, ClosedOrMissingConnectionStillShowsTheErrorPage) {
    CefRefPtr<FakeFrame> frame = new FakeFrame();
    // Closed before the handler reports anything, and no peer runs in this test, so no answer can
    // ever come.
    session->connection.close();
    CefRefPtr<LoadHandler> closed = new LoadHandler(session);
    closed->OnLoadError(nullptr, frame, ERR_FAILED, "", "");
    // This session never had a connection assigned, unlike the first one, whose connection was
    // closed.
    CefRefPtr<LoadHandler> unconnected = new LoadHandler(std::make_shared<zeph::browser::BrowserSession>());
    unconnected->OnLoadError(nullptr, frame, ERR_FAILED, "", "");
    CefRefPtr<LoadHandler> no_session = new LoadHandler(nullptr);
    no_session->OnLoadError(nullptr, frame, ERR_FAILED, "", "");
    // Without a frame there is nothing to load: the call must simply return and adds no page to
    // the list.
    no_session->OnLoadError(nullptr, nullptr, ERR_FAILED, "", "");
    // Neither the error text nor the URL is read, whatever a page made of them.
    const char16_t lone[] = {0xDFFF, u'x', 0};
    // The error text starts with a low surrogate that has no partner. The URL holds a character
    // outside the basic plane and 1,048,576 percent signs that form no valid escape.
    no_session->OnLoadError(nullptr, frame, ERR_INVALID_URL, CefString(lone),
                            CefString("http://\xF0\x9F\x98\x80/" + std::string(1 << 20, '%')));
    // Four pages for five calls: closed, unconnected and twice without a session. The call with
    // the null frame adds none.
    EXPECT_EQ(frame->loaded, (std::vector<std::string>{error_page, error_page, error_page, error_page}));
}

}  // namespace
}  // namespace host_browser_test
