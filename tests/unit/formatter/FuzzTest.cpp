// Random and mutated message bodies through the JSON reader, the envelope, the parser, the reply
// processers and the receive loop: nothing crashes, and valid bodies still give what they carry
// afterwards.

#include "Loopback.h"
#include "TestSupport.h"
#include "TestTemplates.h"

#include "formatter/parser/parser/DefaultParser.h"
#include "formatter/resolver/TemplateWrapper.h"
#include "formatter/resolver/Message.h"
#include "formatter/resolver/commun/UnfitReply.h"
#include "formatter/resolver/formatter/JSON.h"
#include "formatter/trans/holder/ConcreteTransactionHolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <vector>

using formatter::trans::holder::ConcreteTransactionHolder;

namespace {

// The receive loop test waits for a reply with setup_id, while bodies with call_id belong to
// another transaction and must be passed over.
const std::string setup_id = ConcreteTransactionHolder<ftest::SetupTransaction>().id();
const std::string call_id = ConcreteTransactionHolder<ftest::CallTransaction>().id();

// The order matters: expect_valid_bodies_parse picks the first six by index, so a new seed belongs
// at the end. The last one fits no template and is there for its nesting, its literals and its
// extra key.
std::vector<std::string> seeds()
{
    return {
        ftest::envelope(setup_id, R"({"url":"client:\/\/\/a","cache_path":"\/c","width":"800","heigth":"600"})"),
        ftest::envelope(call_id, R"({"function_name":"f","argument":"{\"x\":[1,2]}"})"),
        ftest::envelope(call_id, R"({"type":"message","code":"-7","response":"\u00e9\n"})"),
        ftest::envelope(call_id, R"({"type":"ack","ack":"ack"})"),
        ftest::envelope(call_id, R"({"type":"not_found"})"),
        ftest::envelope("x", R"({"0":"client_start"})"),
        R"({"data":{"a":{"b":{"c":[true,false,null,1.5e3]}}},"id":"y","z":{}})",
    };
}

// One random change of a body: a byte changed, inserted or removed, a cut, or a piece repeated.
std::string mutate(std::string body, std::mt19937& random)
{
    // JSON punctuation, white space, characters of numbers and of true and null, a control byte,
    // 0x7f and a two-byte UTF-8 letter: inserted bytes that are likelier to reach deep into the
    // reader than random ones.
    const std::string specials = "{}[]\":,\\/ \n\t0-+eEtrunl\x01\x7f\xc3\xa9";
    // Gives 0 for an empty body, which is a valid place to insert or cut but not to index; the
    // cases that change or erase a byte therefore check for an empty body first.
    auto position = [&] { return body.empty() ? 0 : std::uniform_int_distribution<std::size_t>(0, body.size() - 1)(random); };
    switch (std::uniform_int_distribution<int>(0, 5)(random)) {
    case 0:
        if (!body.empty())
            body[position()] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
        break;
    case 1:
        body.insert(body.begin() + static_cast<std::ptrdiff_t>(position()),
                    specials[std::uniform_int_distribution<std::size_t>(0, specials.size() - 1)(random)]);
        break;
    case 2:
        if (!body.empty())
            body.erase(position(), 1);
        break;
    case 3:
        // The position is at most size - 1, so a cut always removes at least one byte of a body
        // that has any.
        body.resize(position());
        break;
    case 4: {
        const std::size_t from = position();
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 16)(random);
        // substr() clips the length at the end of the body: from position 3 of 10 bytes, a length
        // of 16 copies 7. The piece is a copy, so inserting it into the same body is well defined.
        body.insert(position(), body.substr(from, length));
        break;
    }
    // Value 5 of the draw: a byte is overwritten with a quote, which opens or ends a text in the
    // wrong place.
    default:
        if (!body.empty())
            body[position()] = '"';
        break;
    }
    return body;
}

std::string random_bytes(std::mt19937& random)
{
    std::string body(std::uniform_int_distribution<std::size_t>(0, 64)(random), '\0');
    for (char& c : body)
        c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    return body;
}

// The unchanged seeds come first, then about one body in ten is pure random bytes and the others
// are seeds with one to four changes. The fixed random seed gives the same bodies on each run with
// the same standard library, so a failure can be repeated.
std::vector<std::string> corpus(unsigned count)
{
    std::mt19937 random(20261219u);
    const auto base = seeds();
    std::vector<std::string> bodies = base;
    while (bodies.size() < count) {
        if (std::uniform_int_distribution<int>(0, 9)(random) == 0) {
            bodies.push_back(random_bytes(random));
            continue;
        }
        std::string body = base[std::uniform_int_distribution<std::size_t>(0, base.size() - 1)(random)];
        const int rounds = std::uniform_int_distribution<int>(1, 4)(random);
        for (int i = 0; i < rounds; ++i)
            body = mutate(body, random);
        bodies.push_back(body);
    }
    return bodies;
}

// Templates and reply processers that live through the whole corpus, as a loop's holders do:
// a mutated body must not leave them unable to take a valid one afterwards.
struct Receivers {
    std::shared_ptr<ftest::Setup> setup = std::make_shared<ftest::Setup>();
    std::shared_ptr<ftest::Call> call = std::make_shared<ftest::Call>();
    std::shared_ptr<ftest::Fault> fault = std::make_shared<ftest::Fault>();
    std::shared_ptr<ftest::Begin> begin = std::make_shared<ftest::Begin>();
    formatter::trans::processer::ResponseForComplex<ftest::FourWay> four;
    formatter::trans::processer::ResponseForComplex<ftest::TwoWay> two;
    formatter::trans::processer::ResponseForGroup<ftest::FinishItem> finish;

    // Parses `data` everywhere; counts how many receivers took it.
    unsigned take(const boost::property_tree::ptree& data)
    {
        unsigned taken = 0;
        for (const std::shared_ptr<formatter::base::Group>& group :
             std::vector<std::shared_ptr<formatter::base::Group>>{setup, call, fault, begin}) {
            // A fresh parser for each group, while the groups themselves are kept from body to
            // body. parse() returns 0 on success, so the comparison adds 1 for a group that took
            // the data.
            formatter::parser::parser::DefaultParser parser;
            taken += parser.parse(data, group) == 0;
        }
        // A reply that is accepted must also leave a complete result behind, whatever earlier
        // bodies did to this processer.
        if (four.accept(data) == 0) {
            ++taken;
            EXPECT_TRUE(four.result()->valid());
        }
        taken += two.accept(data) == 0;
        taken += finish.accept(data) == 0;
        return taken;
    }
};

std::string text(const std::shared_ptr<formatter::base::Group>& group, const std::string& key)
{
    return formatter::resolver::Specifier(group)[key].get<formatter::temp::value::StringValue>();
}

int number(const std::shared_ptr<formatter::base::Group>& group, const std::string& key)
{
    return formatter::resolver::Specifier(group)[key].get<formatter::temp::value::IntValue>();
}

// Strips the envelope, since the parsers and processers take the data part only.
boost::property_tree::ptree data_of(const std::string& body)
{
    auto tree = ftest::tree_of(body);
    std::string id;
    formatter::resolver::TemplateWrapper::unwrap(tree, id);
    return tree;
}

// The unmutated seeds still parse to exactly what they carry.
void expect_valid_bodies_parse(Receivers& receivers)
{
    const auto seed = seeds();
    formatter::parser::parser::DefaultParser parser;
    ASSERT_EQ(0, parser.parse(data_of(seed[0]), receivers.setup));
    EXPECT_EQ("client:///a", text(receivers.setup, "url"));
    EXPECT_EQ("/c", text(receivers.setup, "cache_path"));
    EXPECT_EQ(800, number(receivers.setup, "width"));
    EXPECT_EQ(600, number(receivers.setup, "heigth"));

    ASSERT_EQ(0, formatter::parser::parser::DefaultParser().parse(data_of(seed[1]), receivers.call));
    EXPECT_EQ("f", text(receivers.call, "function_name"));
    EXPECT_EQ("{\"x\":[1,2]}", text(receivers.call, "argument"));

    // The index of a seed with the category and code that the processer must report for it.
    struct Reply {
        std::size_t seed;
        int category;
        int code;
    };
    // The code here tells which kind of reply was taken: 3 for the message, 1 for the ack and 0
    // for not_found, which is also the only one with category 0. It is not the code value carried
    // inside a message.
    for (const Reply reply : {Reply{2, 1, 3}, Reply{3, 1, 1}, Reply{4, 0, 0}}) {
        SCOPED_TRACE(seed[reply.seed]);
        ASSERT_EQ(0, receivers.four.accept(data_of(seed[reply.seed])));
        EXPECT_EQ(reply.category, receivers.four.category);
        EXPECT_EQ(reply.code, receivers.four.code);
    }
    // The last accepted was NotFound; a Message before it carried its own code and text.
    ASSERT_EQ(0, receivers.four.accept(data_of(seed[2])));
    EXPECT_EQ(-7, number(receivers.four.result(), "code"));
    EXPECT_EQ("\xc3\xa9\n", text(receivers.four.result(), "response"));

    ASSERT_EQ(0, receivers.two.accept(data_of(seed[3])));
    EXPECT_EQ(1, receivers.two.code);
    ASSERT_EQ(0, formatter::parser::parser::DefaultParser().parse(data_of(seed[5]), receivers.begin));
    EXPECT_EQ("client_start", text(receivers.begin, "0"));
}

} // namespace

TEST(Fuzz, ReaderEnvelopeAndParserGiveResultsForEveryBody)
{
    formatter::resolver::formatter::JSON json;
    Receivers receivers;
    unsigned parsed = 0;
    unsigned wrapped = 0;
    unsigned taken = 0;
    unsigned refused = 0;
    unsigned index = 0;
    for (const auto& body : corpus(4000)) {
        // Counted before the reader can skip the body, so unreadable bodies count too. With 4000
        // bodies the receivers are tested 8 times along the way and once more after the last body.
        if (++index % 500 == 0) {
            ASSERT_NO_FATAL_FAILURE(expect_valid_bodies_parse(receivers)) << "after body " << index;
        }
        boost::property_tree::ptree tree;
        // Only std::runtime_error is an accepted refusal; an exception of another type leaves the
        // loop and fails the test.
        try {
            tree = json.unserialize(lib::types::MyVectorBasic<char>(body));
        } catch (const std::runtime_error&) {
            continue;
        }
        ++parsed;
        std::string id;
        try {
            formatter::resolver::TemplateWrapper::unwrap(tree, id);
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ("given ptree is not valid wrapped ptree structure", e.what());
            continue;
        }
        ++wrapped;
        unsigned count = 0;
        // From here on a body that does not fit must be refused by a return value, not by an
        // exception.
        ASSERT_NO_THROW(count = receivers.take(tree)) << body;
        (count ? taken : refused) += 1;
    }
    ASSERT_NO_FATAL_FAILURE(expect_valid_bodies_parse(receivers));
    // The corpus reaches every stage, and both takes and refuses bodies.
    EXPECT_GT(parsed, 100u);
    EXPECT_GT(wrapped, 50u);
    EXPECT_GT(taken, 10u);
    EXPECT_GT(refused, 10u);
}

namespace {

// Runs a Setup reply wait (flags 15) over `connection` with a bound; the outcome by kind.
enum class Outcome { reply, ended, unfit, hung };

Outcome run_wait(const std::shared_ptr<formatter::resolver::Connection>& connection, formatter::resolver::CodePair& pair)
{
    ftest::DirectMessage message(connection);
    auto response = message.create_request<ftest::SetupTransaction>().response();
    // The wait runs on its own thread so that it can be bounded, and the lambda holds its own copy
    // of the response.
    auto result = std::async(std::launch::async, [response]() mutable { return response.receive(15); });
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Closing the connection is what ends a stuck wait. It has to come first, because both
        // wait() and the destructor of a future from std::async block until the thread is done.
        connection->close();
        result.wait();
        return Outcome::hung;
    }
    try {
        // get() throws again here whatever receive() threw on its thread, so an unfit reply is
        // caught on this side.
        pair = result.get();
    } catch (const formatter::resolver::commun::UnfitReply&) {
        return Outcome::unfit;
    }
    // An empty pair means that the wait ended without a reply.
    return pair ? Outcome::reply : Outcome::ended;
}

} // namespace

TEST(Fuzz, ReceiveLoopSurvivesEveryBody)
{
    // Each mutated body, then a valid reply: the wait returns the reply unless the body itself
    // was one, was unreadable (the connection is closed) or was a broken reply to the awaited
    // transaction. Over a connection in memory and over the real loopback adapter.
    const std::string valid = ftest::envelope(setup_id, R"({"type":"nack","nack":"nack"})");
    unsigned closed = 0;
    for (const bool loopback : {false, true}) {
        for (const auto& body : corpus(40)) {
            SCOPED_TRACE((loopback ? "loopback: " : "memory: ") + body);
            std::unique_ptr<ftest::Loopback> link;
            std::shared_ptr<formatter::resolver::Connection> connection;
            auto memory = std::make_shared<ftest::MemoryConnection>();
            if (loopback) {
                link = std::make_unique<ftest::Loopback>();
                connection = link->near;
                // Both bodies are sent before the wait starts, so the loop meets the mutated one
                // first.
                ASSERT_TRUE(link->far->send(lib::types::MyVectorBasic<char>(body)));
                ASSERT_TRUE(link->far->send(lib::types::MyVectorBasic<char>(valid)));
            } else {
                memory->close_when_drained = true;
                memory->deliver(body);
                memory->deliver(valid);
                connection = memory;
            }
            formatter::resolver::CodePair pair;
            const Outcome outcome = run_wait(connection, pair);
            ASSERT_NE(Outcome::hung, outcome);
            std::string id;
            bool readable = true;
            // Reads the body a second time without the loop, to learn independently what the loop
            // should have made of it.
            try {
                auto tree = formatter::resolver::formatter::JSON().unserialize(lib::types::MyVectorBasic<char>(body));
                formatter::resolver::TemplateWrapper::unwrap(tree, id);
            } catch (const std::exception&) {
                readable = false;
            }
            // Ending without a reply is right only for a body that cannot be read, and the
            // connection must then refuse further writes.
            if (outcome == Outcome::ended) {
                EXPECT_FALSE(readable);
                EXPECT_FALSE(connection->send(lib::types::MyVectorBasic<char>(valid))) << "the connection is closed";
                ++closed;
            } else if (outcome == Outcome::unfit) {
                // The valid reply fits, so an unfit one must be the body itself, carrying the
                // awaited id with data that is no proper reply, as the first seed does.
                EXPECT_EQ(setup_id, id);
            } else {
                // Code 1 is possible when the body was itself an ack to the awaited transaction;
                // for a body with another id only the nack sent after it can be the answer.
                EXPECT_TRUE(pair.code == 1 || pair.code == 2) << pair.code;
                if (id != setup_id) {
                    EXPECT_EQ(2, pair.code) << "the valid reply after the body";
                }
            }
        }
    }
    // Makes sure that the corpus held at least one unreadable body, as the checks on a closed
    // connection would otherwise never have run.
    EXPECT_GT(closed, 0u);
}
