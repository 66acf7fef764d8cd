// Parser result codes and the filling of templates.

#include "TestSupport.h"
#include "TestTemplates.h"

#include "formatter/parser/Group.h"
#include "formatter/parser/modifier/DynamicList.h"
#include "formatter/parser/parser/DefaultParser.h"
#include "formatter/resolver/Specifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

using formatter::base::Group;
using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;

using ftest::tree_of;

namespace {

// A template with sub-groups, which only copies of groups can have.
class Nested : public Group {
public:
    // Builds the group from plain keys, each holding a text value, and from named children. The
    // pair type stores a child as a plain Group, so a derived template such as Pair is reduced to
    // its Group part, and the stored sub-group is a fresh copy of that.
    Nested(std::initializer_list<const char*> value_keys, std::initializer_list<std::pair<const char*, Group>> children)
    {
        for (const char* key : value_keys)
            add_value(formatter::base::Text(key), std::make_shared<StringValue>());
        for (const auto& child : children)
            add_group(formatter::base::Text(child.first), std::make_shared<Group>(child.second));
    }
};

// Two text values and no sub-groups: the template for cases that turn on which keys are present
// and on the shape of their values.
class Pair : public formatter::temp::group::KeyValue<std::string> {
public:
    Pair()
    {
        set("a", StringValue());
        set("b", StringValue());
    }
};

// The int value can refuse a text that the string value takes, which is what the code 3 cases
// need.
class StringAndNumber : public formatter::temp::group::KeyValue<std::string> {
public:
    StringAndNumber()
    {
        set("s", StringValue());
        set("n", IntValue());
    }
};

// Uses a new parser for each call, so no accepted groups carry over. The parsed values stay in the
// caller's group, which is where the tests read them afterwards.
int parse(const std::string& json, std::shared_ptr<Group> group)
{
    formatter::parser::parser::DefaultParser parser;
    return parser.parse(tree_of(json), group);
}

using Factory = std::function<std::shared_ptr<Group>()>;

// Returns a factory instead of a group because parsing writes into the template: each table row
// gets one that no earlier row has filled.
template <typename T>
Factory make()
{
    return [] { return std::make_shared<T>(); };
}

// Template with the text value "v" and a sub-group "g" that has the keys "a" and "b" of Pair.
Factory nested()
{
    return [] {
        return std::make_shared<Nested>(std::initializer_list<const char*>{"v"},
                                        std::initializer_list<std::pair<const char*, Group>>{{"g", Pair()}});
    };
}

} // namespace

// Pins down the result code for each pairing of template and JSON, including which code wins when
// several would apply. For example {"A":"1","b":"2"} both lacks "a" and has an unknown key, and
// the missing key is reported: 1, not 123.
TEST(Parser, CodesForTreesAndTemplates)
{
    // The group is a factory that is called only when its row runs.
    struct Case {
        const char* name;
        Factory group;
        const char* json;
        int code;
    };
    // The rows show 1 for a missing value, 2 for a value that is not text, 3 for text the value
    // type refuses, 4 for a missing sub-group and 5 for one that is not a filled object. An
    // unknown key gives 123 in a group without sub-groups and 124 beside one. A code from inside a
    // sub-group is returned unchanged. 2147483648 is one above the largest 32-bit signed int,
    // hence 3.
    const Case cases[] = {
        {"exact keys", make<Pair>(), R"({"a":"1","b":"2"})", 0},
        {"key order does not matter", make<Pair>(), R"({"b":"2","a":"1"})", 0},
        {"missing key", make<Pair>(), R"({"a":"1"})", 1},
        {"extra key", make<Pair>(), R"({"a":"1","b":"2","c":"3"})", 123},
        {"key given twice", make<Pair>(), R"({"a":"1","b":"2","a":"3"})", 123},
        {"value is an object", make<Pair>(), R"({"a":{"x":"1"},"b":"2"})", 2},
        {"value is an array", make<Pair>(), R"({"a":["1"],"b":"2"})", 2},
        {"empty object counts as empty text", make<Pair>(), R"({"a":{},"b":"2"})", 0},
        {"number and literal read as text", make<Pair>(), R"({"a":5,"b":true})", 0},
        {"key differs in case", make<Pair>(), R"({"A":"1","b":"2"})", 1},
        {"key with trailing blank", make<Pair>(), R"({"a ":"1","b":"2"})", 1},
        {"int not a number", make<StringAndNumber>(), R"({"s":"x","n":"abc"})", 3},
        {"int out of range", make<StringAndNumber>(), R"({"s":"x","n":"2147483648"})", 3},
        {"int from empty object", make<StringAndNumber>(), R"({"s":"x","n":{}})", 3},
        {"int fine", make<StringAndNumber>(), R"({"s":"x","n":"-12"})", 0},
        {"empty template, empty object", make<Group>(), R"({})", 0},
        {"empty template, any entry", make<Group>(), R"({"a":"1"})", 123},
        {"array template", make<ftest::Begin>(), R"({"0":"anything"})", 0},
        {"array template, wrong key", make<ftest::Begin>(), R"({"1":"client_start"})", 1},
        {"nested fits", nested(), R"({"v":"1","g":{"a":"x","b":"y"}})", 0},
        {"nested value missing first", nested(), R"({"g":{"a":"x"}})", 1},
        {"nested group missing", nested(), R"({"v":"1"})", 4},
        {"nested group is text", nested(), R"({"v":"1","g":"x"})", 5},
        {"nested group is empty object", nested(), R"({"v":"1","g":{}})", 5},
        {"nested group code passes through", nested(), R"({"v":"1","g":{"a":"x"}})", 1},
        {"nested group extra key inside", nested(), R"({"v":"1","g":{"a":"x","b":"y","c":"z"}})", 123},
        {"nested extra key outside", nested(), R"({"v":"1","g":{"a":"x","b":"y"},"w":"1"})", 124},
        {"two-way against ack", make<formatter::parser::modifier::OneOf<ftest::NoItem, ftest::YesItem>>(),
         R"({"type":"ack","ack":"ack"})", 0},
        {"two-way against type only", make<formatter::parser::modifier::OneOf<ftest::NoItem, ftest::YesItem>>(),
         R"({"type":"ack"})", 11},
        {"four-way against type only", make<formatter::parser::modifier::OneOf<ftest::NoItem, ftest::MissingItem, ftest::TextItem, ftest::YesItem>>(),
         R"({"type":"x"})", 0},
        {"four-way message without number",
         make<formatter::parser::modifier::OneOf<ftest::NoItem, ftest::MissingItem, ftest::TextItem, ftest::YesItem>>(),
         R"({"type":"message","code":"x","response":"r"})", 11},
        {"empty OneOf", make<formatter::parser::modifier::OneOf<>>(), R"({})", 11},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the name tells
    // which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(c.code, parse(c.json, c.group())) << c.name;
}

// A non-zero code does not mean an untouched template: values read before the failure remain in
// the group, so a caller has to check the code before using them.
TEST(Parser, ReceivedTextsAreWrittenUpToTheFailure)
{
    auto pair = std::make_shared<Pair>();
    EXPECT_EQ(123, parse(R"({"a":"one","b":"two","c":"3"})", pair));
    // The braces matter: with parentheses this line would declare a function taking a parameter
    // named pair.
    formatter::resolver::Specifier select{std::shared_ptr<Group>(pair)};
    EXPECT_EQ("one", select["a"].get<StringValue>());
    EXPECT_EQ("two", select["b"].get<StringValue>());
    EXPECT_TRUE(select["a"].get_value()->valid());

    auto mixed = std::make_shared<StringAndNumber>();
    // "s" is stored while "letters" is refused for the int, so one group ends up with a valid and
    // an invalid value.
    EXPECT_EQ(3, parse(R"({"s":"kept","n":"letters"})", mixed));
    formatter::resolver::Specifier other{std::shared_ptr<Group>(mixed)};
    EXPECT_EQ("kept", other["s"].get<StringValue>());
    EXPECT_FALSE(other["n"].get_value()->valid());

    auto twice = std::make_shared<Pair>();
    // The first "a" fills the value; the repeated one counts as an unknown key and does not
    // overwrite it.
    EXPECT_EQ(123, parse(R"({"a":"first","b":"2","a":"second"})", twice));
    EXPECT_EQ("first", formatter::resolver::Specifier(std::shared_ptr<Group>(twice))["a"].get<StringValue>());
}

// An alternative is chosen by which keys the tree has, not by what "type" says: "whatever" is
// accepted just as "message" would be.
TEST(Parser, OneOfAcceptsByKeySetsOnly)
{
    using FourWayGroup = formatter::parser::modifier::OneOf<ftest::NoItem, ftest::MissingItem, ftest::TextItem, ftest::YesItem>;
    auto alternatives = std::make_shared<FourWayGroup>();
    formatter::parser::parser::DefaultParser parser;
    EXPECT_EQ(0, parser.parse(tree_of(R"({"type":"whatever","code":"7","response":"r"})"), alternatives));
    const auto& accepted = parser.get_accepted()->get_list();
    // ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(1u, accepted.size());
    // Index 2 is TextItem, third in the template arguments. The comparison is by pointer, so the
    // accepted entry is the alternative itself and not a copy.
    EXPECT_EQ(alternatives->get_alternatives()[2], accepted.front());
    formatter::resolver::Specifier message(accepted.front());
    EXPECT_EQ(7, message["code"].get<IntValue>());
    EXPECT_EQ("whatever", message["type"].get<StringValue>());
    // Parsing fills the alternatives but never marks the OneOf group itself.
    EXPECT_FALSE(alternatives->valid());

    // A second parser starts with an empty accepted list, although the alternatives still hold
    // values from the first parse. With "type" as the sole key the match moves to index 1,
    // MissingItem.
    formatter::parser::parser::DefaultParser only_type;
    EXPECT_EQ(0, only_type.parse(tree_of(R"({"type":"t"})"), alternatives));
    ASSERT_EQ(1u, only_type.get_accepted()->get_list().size());
    EXPECT_EQ(alternatives->get_alternatives()[1], only_type.get_accepted()->get_list().front());
}

// The accepted list names the parts that matched inside the parsed group, not the outer group
// itself.
TEST(Parser, AcceptedListRecordsSubGroupsAndListElements)
{
    // The first call makes the factory, the second builds the group.
    auto group = nested()();
    formatter::parser::parser::DefaultParser parser;
    EXPECT_EQ(0, parser.parse(tree_of(R"({"v":"1","g":{"a":"x","b":"y"}})"), group));
    ASSERT_EQ(1u, parser.get_accepted()->get_list().size());
    // The entry is the sub-group stored under "g", compared by pointer, so values read through it
    // are those of the parsed template.
    EXPECT_EQ(group->get_groups().begin()->second.data(), parser.get_accepted()->get_list().front());

    auto list = std::make_shared<formatter::parser::modifier::DynamicList>();
    list->push_back(std::make_shared<Pair>());
    list->push_back(std::make_shared<StringAndNumber>());
    formatter::parser::parser::DefaultParser list_parser;
    // The keys "a" and "b" fit the first element but lack the "s" and "n" of the second. The list
    // as a whole returns 10, and the one element that fits is still recorded.
    EXPECT_EQ(10, list_parser.parse(tree_of(R"({"a":"1","b":"2"})"), list));
    EXPECT_EQ(1u, list_parser.get_accepted()->get_list().size());
}
