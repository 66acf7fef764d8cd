/*
 * Defines the messages of the test protocol as groups whose constructors register their fields,
 * then binds them into items, reply complexes and transactions. A value built with text is a fixed
 * marker that tells one reply from another, while a value built empty is a slot that accepted data
 * fills. An item ties a group to the category and code that a response records on accept. A
 * transaction names the message it sends first and the one it accepts second, and Lists gathers
 * the transactions for the direct and reverse message types.
 */
#pragma once

// Message templates of a small test protocol, shaped like the real one: key/value requests, an
// array request, reply items and two reply complexes.

#include "formatter/parser/modifier/OneOf.h"
#include "formatter/temp/group/Array.h"
#include "formatter/temp/group/KeyValue.h"
#include "formatter/temp/value/Values.h"
#include "formatter/trans/Transaction.h"
#include "formatter/trans/complex/ConcreteComplex.h"
#include "formatter/trans/item/ConcreteItem.h"

#include <string>

namespace ftest {

using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;

// The key "heigth" must stay spelled as it is, because the tests feed and look up that exact text.
// Numbers arrive as JSON strings, so "4" is read back as the integer 4, and a message that lacks
// the other keys is refused.
class Setup : public formatter::temp::group::KeyValue<std::string> {
public:
    Setup()
    {
        set("url", StringValue());
        set("cache_path", StringValue());
        set("width", IntValue());
        set("heigth", IntValue());
    }
};

// CallTransaction names this group second, so its holder accepts a Call and sends a FourWay; the
// false reverse in the first list swaps the two.
class Call : public formatter::temp::group::KeyValue<std::string> {
public:
    Call()
    {
        set("function_name", StringValue());
        set("argument", StringValue());
    }
};

class Fault : public formatter::temp::group::KeyValue<std::string> {
public:
    Fault()
    {
        set("message", StringValue());
        set("code", IntValue());
    }
};

class Begin : public formatter::temp::group::Array {
public:
    Begin() { set(StringValue("client_start")); }
};

// Array elements are keyed by position, so this message is accepted from {"0":"client_end"}.
class Finish : public formatter::temp::group::Array {
public:
    Finish() { set(StringValue("client_end")); }
};

// Both fields are fixed, so choosing this alternative gives a valid message with nothing left to
// set.
class Yes : public formatter::temp::group::KeyValue<std::string> {
public:
    Yes()
    {
        set("type", StringValue("ack"));
        set("ack", StringValue("ack"));
    }
};

class No : public formatter::temp::group::KeyValue<std::string> {
public:
    No()
    {
        set("type", StringValue("nack"));
        set("nack", StringValue("nack"));
    }
};

class Missing : public formatter::temp::group::KeyValue<std::string> {
public:
    Missing() { set("type", StringValue("not_found")); }
};

// The "code" field is payload and separate from the item code: a reply carrying "7" still records
// the item pair 1, 3.
class Text : public formatter::temp::group::KeyValue<std::string> {
public:
    Text()
    {
        set("type", StringValue("message"));
        set("code", IntValue());
        set("response", StringValue());
    }
};

using MissingItem = formatter::trans::item::ConcreteItem<Missing, 0, 0>;
using YesItem = formatter::trans::item::ConcreteItem<Yes, 1, 1>;
using NoItem = formatter::trans::item::ConcreteItem<No, 0, 2>;
using TextItem = formatter::trans::item::ConcreteItem<Text, 1, 3>;
using FinishItem = formatter::trans::item::ConcreteItem<Finish, 1, 4>;

using TwoWay = formatter::trans::complex::ConcreteComplex<NoItem, formatter::parser::modifier::OneOf<NoItem, YesItem>>;
using FourWay = formatter::trans::complex::ConcreteComplex<
    MissingItem, formatter::parser::modifier::OneOf<NoItem, MissingItem, TextItem, YesItem>>;

using SetupTransaction = formatter::trans::Transaction<Setup, TwoWay>;
using BeginTransaction = formatter::trans::Transaction<Begin, FinishItem>;
using CallTransaction = formatter::trans::Transaction<FourWay, Call>;
using FaultTransaction = formatter::trans::Transaction<TwoWay, Fault>;

} // namespace ftest

#include "formatter/resolver/Message.h"
#include "formatter/resolver/definer/ConcreteDefiner.h"
#include "formatter/resolver/formatter/JSON.h"
#include "formatter/trans/ReverseTransaction.h"

namespace ftest {

/// The two transaction lists of the test protocol, shaped like the real ones.
struct Lists {
    using first = formatter::resolver::definer::ConcreteDefiner<
        SetupTransaction, BeginTransaction, formatter::trans::ReverseTransaction<CallTransaction, false>>;
    using second = formatter::resolver::definer::ConcreteDefiner<CallTransaction, FaultTransaction>;
};

using DirectMessage = formatter::resolver::Message<formatter::resolver::formatter::JSON, Lists, formatter::trans::direct>;
using ReverseMessage = formatter::resolver::Message<formatter::resolver::formatter::JSON, Lists, formatter::trans::reverse>;

} // namespace ftest
