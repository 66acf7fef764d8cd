// Random and mutated message bodies through the JSON reader, the envelope, the parser, the reply
// processers and the receive loop: every body gets a result and nothing crashes.

#include "TestSupport.h"
#include "TestTemplates.h"

#include "formatter/parser/parser/DefaultParser.h"
#include "formatter/resolver/TemplateWrapper.h"
#include "formatter/resolver/commun/ForwardPacket.h"
#include "formatter/resolver/formatter/JSON.h"
#include "formatter/trans/holder/ConcreteTransactionHolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using formatter::trans::holder::ConcreteTransactionHolder;

namespace {

const std::string setup_id = ConcreteTransactionHolder<ftest::SetupTransaction>().id();
const std::string call_id = ConcreteTransactionHolder<ftest::CallTransaction>().id();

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
    const std::string specials = "{}[]\":,\\/ \n\t0-+eEtrunl\x01\x7f\xc3\xa9";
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
        body.resize(position());
        break;
    case 4: {
        const std::size_t from = position();
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 16)(random);
        body.insert(position(), body.substr(from, length));
        break;
    }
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

// Parses the data against every kind of template and reply; only codes come back.
void parse_everywhere(const boost::property_tree::ptree& data)
{
    std::vector<std::shared_ptr<formatter::base::Group>> groups = {
        std::make_shared<ftest::Setup>(), std::make_shared<ftest::Call>(), std::make_shared<ftest::Fault>(),
        std::make_shared<ftest::Begin>(), std::make_shared<ftest::TwoWay>()->result(),
        std::make_shared<ftest::FourWay>()->result(),
    };
    for (const auto& group : groups) {
        formatter::parser::parser::DefaultParser parser;
        const int code = parser.parse(data, group);
        EXPECT_TRUE(code == 0 || (code >= 1 && code <= 5) || code == 10 || code == 11 || code == 123 || code == 124)
            << code;
    }
    formatter::trans::processer::ResponseForComplex<ftest::FourWay> four;
    formatter::trans::processer::ResponseForComplex<ftest::TwoWay> two;
    formatter::trans::processer::ResponseForGroup<ftest::FinishItem> finish;
    if (four.accept(data) == 0) {
        EXPECT_TRUE(four.result()->valid());
    }
    two.accept(data);
    finish.accept(data);
}

} // namespace

TEST(Fuzz, ReaderEnvelopeAndParserGiveResultsForEveryBody)
{
    formatter::resolver::formatter::JSON json;
    unsigned parsed = 0;
    unsigned wrapped = 0;
    for (const auto& body : corpus(4000)) {
        boost::property_tree::ptree tree;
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
        EXPECT_NO_THROW(parse_everywhere(tree));
    }
    // The corpus reaches every stage.
    EXPECT_GT(parsed, 100u);
    EXPECT_GT(wrapped, 50u);
}

TEST(Fuzz, ReceiveLoopSurvivesEveryBody)
{
    unsigned closed = 0;
    for (const auto& body : corpus(40)) {
        auto connection = std::make_shared<ftest::MemoryConnection>();
        connection->close_when_drained = true;
        connection->deliver(body);
        ftest::DirectMessage message(connection);
        auto request = message.create_request<ftest::SetupTransaction>();
        formatter::resolver::CodePair pair;
        EXPECT_NO_THROW(pair = request.response().receive(15));
        if (pair) {
            EXPECT_TRUE(pair.code == 1 || pair.code == 2);
        }
        closed += connection->closed;
    }
    EXPECT_GT(closed, 0u);
    formatter::resolver::commun::ForwardPacket::sem.wait();
    EXPECT_TRUE(formatter::resolver::commun::ForwardPacket::data_queue.empty());
    formatter::resolver::commun::ForwardPacket::sem.post();
}
