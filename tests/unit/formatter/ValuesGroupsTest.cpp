// Values, bridges, groups and selectors.

#include "TestTemplates.h"

#include "formatter/base/Holder.h"
#include "formatter/base/SerializedValue.h"
#include "formatter/resolver/Specifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using formatter::base::Group;
using formatter::base::Text;
using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;
using formatter::temp::value::UnsignedValue;

namespace {

// Reads the text side of the holder and converts nothing, so a test sees whatever the last update
// or received text left there.
std::string serialized(const formatter::base::Value& value)
{
    return value.get_holder()->get_serialized()->get().str();
}

// Writes `text` as received text and reads it into the typed form.
bool receive_text(formatter::base::Value& value, const std::string& text)
{
    // Storing the text and converting it are two steps: this one leaves the typed value alone, and
    // the next reports whether the conversion worked.
    value.get_holder()->get_serialized()->set(Text(text));
    return value.get_holder()->update_concrete_from_serialized();
}

// Returns the keys in stored order with repeats kept, so one vector comparison checks order, count
// and duplicates together.
std::vector<std::string> value_keys(const Group& group)
{
    std::vector<std::string> keys;
    for (const auto& entry : group.get_values())
        keys.push_back(entry.first.str());
    return keys;
}

} // namespace

TEST(Values, DefaultIntIsUnsetAndSerializesAsZero)
{
    IntValue value;
    // Being unset does not block reading: get() gives 0, and the text stays empty until an update
    // is asked for.
    EXPECT_FALSE(value.valid());
    EXPECT_EQ(0, value.get());
    EXPECT_EQ("", serialized(value));
    // The typed side converts even though the value was never set.
    EXPECT_TRUE(value.get_holder()->update_serialized_from_concrete());
    EXPECT_EQ("0", serialized(value));

    StringValue text;
    // The text is empty before and after this call, so the returned true is the sole sign that the
    // conversion ran.
    EXPECT_TRUE(text.get_holder()->update_serialized_from_concrete());
    EXPECT_EQ("", serialized(text));
    // An empty string still counts as set, since the set state is kept apart from the content.
    text.set("");
    EXPECT_TRUE(text.valid());
}

TEST(Values, ConstructedValueIsSetButTextStartsEmpty)
{
    IntValue value(5);
    EXPECT_TRUE(value.valid());
    EXPECT_EQ("", serialized(value));
    // set() does not refresh the text, so the text remains empty until the explicit update below
    // turns -2 into "-2".
    value.set(-2);
    EXPECT_EQ("", serialized(value));
    value.get_holder()->update_serialized_from_concrete();
    EXPECT_EQ("-2", serialized(value));
}

TEST(Values, IntTextsReadAsTheStandardReaderDoes)
{
    struct Case {
        const char* text;
        bool ok;
        int expected;
    };
    // Leading blanks and a sign are accepted, and reading stops at the first character that is not
    // a digit, so "12abc" gives 12. A text without digits fails, as does one step beyond either
    // int limit. The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an
    // int literal.
    const Case cases[] = {
        {"  42", true, 42}, {"+7", true, 7}, {"-0", true, 0}, {"12abc", true, 12},
        {"-2147483648", true, -2147483647 - 1}, {"2147483647", true, 2147483647},
        {"", false, 0}, {"abc", false, 0}, {"2147483648", false, 0}, {"-2147483649", false, 0},
        {"99999999999999999999", false, 0}, {"+", false, 0},
    };
    for (const auto& c : cases) {
        // 99 is not an expected result of any case, so finding it afterwards proves that a failed
        // read left the old value in place.
        IntValue value(99);
        value.set(99);
        EXPECT_EQ(c.ok, receive_text(value, c.text)) << c.text;
        EXPECT_EQ(c.ok ? c.expected : 99, value.get()) << c.text;
    }

    IntValue unset;
    // A failed read must not mark the value as set; the successful read of "3" then does.
    EXPECT_FALSE(receive_text(unset, "x"));
    EXPECT_FALSE(unset.valid());
    EXPECT_TRUE(receive_text(unset, "3"));
    EXPECT_TRUE(unset.valid());
}

TEST(Values, UnsignedTextsKeepTheLow32Bits)
{
    UnsignedValue value;
    // "-1" wraps to 4294967295, which is 2^32 - 1. The next text is 2^32, whose low 32 bits are
    // all zero, so it reads as 0 and still succeeds. Failure begins at 2^64, which no longer fits
    // 64 bits.
    EXPECT_TRUE(receive_text(value, "-1"));
    EXPECT_EQ(4294967295u, value.get());
    EXPECT_TRUE(receive_text(value, "4294967296"));
    EXPECT_EQ(0u, value.get());
    EXPECT_FALSE(receive_text(value, "18446744073709551616"));
    EXPECT_FALSE(receive_text(value, "z"));
    // The two failed reads above do not take back the set state gained from the earlier good ones.
    EXPECT_TRUE(value.valid());
}

TEST(Values, StringTextIsTakenByteForByte)
{
    StringValue value;
    // The explicit length 5 keeps the zero byte and what follows it; built from the bare literal,
    // the string would end after " a".
    const std::string text(" a\0b ", 5);
    EXPECT_TRUE(receive_text(value, text));
    EXPECT_EQ(text, value.get());
    EXPECT_TRUE(value.valid());
}

TEST(Values, ReceivedTextChangesNothingUntilUpdated)
{
    IntValue value(1);
    // Writes the text directly instead of through receive_text, because that helper would convert
    // at once and hide the step tested here.
    value.get_holder()->get_serialized()->set(Text("8"));
    EXPECT_EQ(1, value.get());
    value.get_holder()->update_concrete_from_serialized();
    EXPECT_EQ(8, value.get());
}

TEST(Values, CloneIsIndependentSharedHandleIsNot)
{
    IntValue unset;
    auto unset_clone = std::dynamic_pointer_cast<IntValue>(unset.get_holder()->clone_concrete());
    ASSERT_TRUE(unset_clone);
    EXPECT_FALSE(unset_clone->valid());

    // The text is filled before cloning so that the empty text of the clone means something: a
    // clone takes over the value and its set state, but not the text.
    IntValue value(4);
    value.get_holder()->update_serialized_from_concrete();
    auto clone = std::dynamic_pointer_cast<IntValue>(value.get_holder()->clone_concrete());
    ASSERT_TRUE(clone);
    EXPECT_TRUE(clone->valid());
    EXPECT_EQ(4, clone->get());
    EXPECT_EQ("", serialized(*clone));
    // Writing 9 to the clone must leave the original at 4.
    clone->set(9);
    EXPECT_EQ(4, value.get());

    IntValue fresh;
    // Unlike a clone, this handle shares its state with fresh: setting 6 through it changes what
    // fresh returns and also marks fresh as set. Both report the same holder.
    auto shared = std::dynamic_pointer_cast<IntValue>(fresh.get_holder()->get_concrete());
    ASSERT_TRUE(shared);
    shared->set(6);
    EXPECT_EQ(6, fresh.get());
    EXPECT_TRUE(fresh.valid());
    EXPECT_EQ(fresh.get_holder(), shared->get_holder());
}

TEST(Values, SharedHandleOutlivesTheOriginal)
{
    std::shared_ptr<formatter::base::Value> survivor;
    {
        // original is destroyed at the end of this block, so whatever the survivor needs must be
        // kept alive by the survivor itself.
        StringValue original("kept");
        survivor = original.get_holder()->get_concrete();
    }
    EXPECT_TRUE(survivor->get_holder()->update_serialized_from_concrete());
    EXPECT_EQ("kept", serialized(*survivor));
}

TEST(Groups, KeysAndOrder)
{
    formatter::temp::group::KeyValue<std::string> empty;
    EXPECT_TRUE(empty.is_empty());

    formatter::temp::group::KeyValue<std::string> group;
    // Setting an existing key appends a second entry instead of replacing the first. With "b"
    // stored as "1" and then "3", a lookup finds "1".
    group.set("b", StringValue("1"));
    group.set("a", StringValue("2"));
    group.set("b", StringValue("3"));
    EXPECT_EQ((std::vector<std::string>{"b", "a", "b"}), value_keys(group));
    auto first = std::dynamic_pointer_cast<StringValue>(group.find_value(Text("b")));
    ASSERT_TRUE(first);
    EXPECT_EQ("1", first->get());

    // The generated key is the converted form of the value: an unset int gives "0", although its
    // own text starts empty.
    EXPECT_EQ("0", Group::generate_key(IntValue()).str());
    EXPECT_EQ("", Group::generate_key(StringValue()).str());
}

TEST(Groups, ArrayCountsItsKeysAndStoresClones)
{
    formatter::temp::group::Array array;
    StringValue first("x");
    StringValue second("y");
    // The array numbers its entries by insertion, starting at "0", so the caller passes no key.
    array.set(first);
    array.set(second);
    EXPECT_EQ((std::vector<std::string>{"0", "1"}), value_keys(array));
    // Changes the stored element through the handle that the lookup returns. first keeps "x",
    // which shows that the array holds its own clone.
    std::dynamic_pointer_cast<StringValue>(array.find_value(Text("0")))->set("changed");
    EXPECT_EQ("x", first.get());
}

TEST(Groups, CopyIsDeepAndAssignmentAppends)
{
    ftest::Text source;
    // Taken from the source before copying, so that a later write to the copy can be checked
    // against the source's own value.
    auto code = std::dynamic_pointer_cast<IntValue>(source.find_value(Text("code")));
    ASSERT_TRUE(code);

    Group copy(source);
    EXPECT_EQ((std::vector<std::string>{"type", "code", "response"}), value_keys(copy));
    auto copied_code = std::dynamic_pointer_cast<IntValue>(copy.find_value(Text("code")));
    ASSERT_TRUE(copied_code);
    // The copy carries over the set state as well as the value: code arrives unset, while type
    // arrives set to "message".
    EXPECT_FALSE(copied_code->valid());
    copied_code->set(3);
    EXPECT_FALSE(code->valid());
    auto copied_type = std::dynamic_pointer_cast<StringValue>(copy.find_value(Text("type")));
    ASSERT_TRUE(copied_type);
    EXPECT_TRUE(copied_type->valid());
    EXPECT_EQ("message", copied_type->get());

    ftest::Yes target;
    // The cast picks the assignment of Group. It appends, so the two entries of the target are
    // followed by the three of the source, and "type" appears twice.
    static_cast<Group&>(target) = source;
    EXPECT_EQ((std::vector<std::string>{"type", "ack", "type", "code", "response"}), value_keys(target));
    // Self-assignment appends the group to itself, 5 entries becoming 10, so the operation must
    // cope with a source that is also its target.
    static_cast<Group&>(target) = target;
    EXPECT_EQ(10u, target.get_values().size());
}

TEST(Selectors, ReadAndWriteByKey)
{
    auto message = std::make_shared<ftest::Setup>();
    formatter::resolver::Specifier root{std::shared_ptr<Group>(message)};

    EXPECT_EQ(0, root["width"].get<IntValue>());
    EXPECT_EQ("", root["url"].get<StringValue>());
    // A missing key raises nothing at lookup; the error comes when the result is read or written,
    // as checked further down.
    EXPECT_TRUE(root["nothing"].selects_nothing());

    EXPECT_TRUE(root["width"].set(IntValue(640)));
    EXPECT_EQ(640, root["width"].get<IntValue>());
    // Setting through a selector also refreshes the text, which a plain set() on the value does
    // not do.
    EXPECT_EQ("640", serialized(*root["width"].get_value()));
    EXPECT_TRUE(root["width"].get_value()->valid());

    // Runs the call and demands a runtime_error with exactly this text. An exception of another
    // type passes through and fails the test.
    auto expect_error = [](auto&& call, const std::string& text) {
        try {
            call();
            ADD_FAILURE() << "no error, expected " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(text, e.what());
        }
    };
    // Reading tells a wrong type apart from an empty selection by its message. Writing uses one
    // message for a wrong type, a missing key and a selector that stands on a group.
    expect_error([&] { root["url"].get<IntValue>(); }, "Cannot cast value. Bad Type");
    expect_error([&] { root["nothing"].get<IntValue>(); }, "Value cannot be casted");
    expect_error([&] { root["url"].set(IntValue(1)); }, "Invalid type");
    expect_error([&] { root["nothing"].set(StringValue("x")); }, "Invalid type");
    expect_error([&] { root.set(StringValue("x")); }, "Invalid type");

    // A lookup on a value or on an empty group finds nothing.
    EXPECT_TRUE(root["url"]["url"].selects_nothing());
    formatter::resolver::Specifier empty{std::make_shared<Group>()};
    EXPECT_TRUE(empty["url"].selects_nothing());
}

TEST(Selectors, ChooseFillsTheOneOfGroup)
{
    auto complex = std::make_shared<ftest::FourWay>();
    formatter::resolver::Specifier reply(complex->result());
    EXPECT_FALSE(complex->result()->valid());

    // Choosing appends the members of the chosen type to the result group and makes it valid. The
    // returned selector works on those same values, so the 7 written through chosen is read back
    // through reply.
    auto chosen = formatter::resolver::Specifier(
        reply.as<formatter::parser::modifier::OneOf<>>().choose<ftest::Text>());
    EXPECT_TRUE(complex->result()->valid());
    EXPECT_EQ((std::vector<std::string>{"type", "code", "response"}), value_keys(*complex->result()));
    EXPECT_EQ("message", chosen["type"].get<StringValue>());
    chosen["code"].set(IntValue(7));
    chosen["response"].set(StringValue("done"));
    EXPECT_EQ(7, reply["code"].get<IntValue>());

    // A second choice appends; lookups still find the first.
    reply.as<formatter::parser::modifier::OneOf<>>().choose<ftest::Yes>();
    // Three entries from the first choice plus two from the second.
    EXPECT_EQ(5u, complex->result()->get_values().size());
    EXPECT_EQ("message", reply["type"].get<StringValue>());

    auto two_way = std::make_shared<ftest::TwoWay>();
    formatter::resolver::Specifier other(two_way->result());
    try {
        // This type is not among the choices of the group. The error must come before anything is
        // appended, so the group stays empty and unset.
        other.as<formatter::parser::modifier::OneOf<>>().choose<ftest::Text>();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Cannot find valid object for type T", e.what());
    }
    EXPECT_TRUE(two_way->result()->is_empty());
    EXPECT_FALSE(two_way->result()->valid());

    formatter::resolver::Specifier nothing;
    EXPECT_THROW(nothing.as<formatter::parser::modifier::OneOf<>>().choose<ftest::Yes>(), std::runtime_error);
    // A group that exists but is no one-of group gets its own message, different from that of an
    // unlisted type.
    formatter::resolver::Specifier plain{std::shared_ptr<Group>(std::make_shared<ftest::Yes>())};
    try {
        plain.as<formatter::parser::modifier::OneOf<>>().choose<ftest::Yes>();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("OU, Bad prototype for 'choose'", e.what());
    }
}
