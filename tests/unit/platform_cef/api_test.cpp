// CefString conversions, reference counting, and the engine's resource-type and error-code rules.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "include/cef_base.h"
#include "include/cef_string.h"
#include "net/ErrorCodes.h"
#include "scheme/ResourceTypeRule.h"
#include "values/ValueVariant.h"
#include "values/Values.h"

namespace {

// The text covers UTF-8 sequences of one, two, three and four bytes: 10 bytes in, four characters,
// and 1 + 1 + 1 + 2 = 5 UTF-16 units.
TEST(CefStringTest, Utf8RoundTripKeepsEveryPlane) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, e-acute, euro, emoji
  CefString s(text);
  EXPECT_EQ(s.length(), 5u);  // the emoji takes two code units
  EXPECT_EQ(s.ToString16(), std::u16string(u"a\u00e9\u20ac\U0001F600"));
  EXPECT_EQ(s.ToString(), text);
}

TEST(CefStringTest, MalformedInputBecomesReplacementCharacters) {
  // A lead byte whose continuation is cut off becomes a single replacement character, and the
  // valid "a" before it is kept.
  EXPECT_EQ(CefString(std::string("a\xC3")).ToString16(), std::u16string(u"a\uFFFD"));
  EXPECT_EQ(CefString(std::string("\xC0\xAF")).ToString16(), std::u16string(u"\uFFFD\uFFFD"));  // overlong
  // A high surrogate with no low one after it has no UTF-8 form, so it turns into EF BF BD while
  // the following "x" survives.
  const char16_t lone[] = {0xD800, u'x', 0};
  EXPECT_EQ(CefString(lone).ToString(), "\xEF\xBF\xBDx");
}

TEST(CefStringTest, AsciiConversionMapsEachByteToOneUnit) {
  CefString s;
  s.FromASCII("/caf\xE9");
  // The byte E9 alone is not valid UTF-8; widening it gives five units for five bytes, where
  // decoding would have put U+FFFD at the end.
  ASSERT_EQ(s.length(), 5u);
  EXPECT_EQ(s.c_str()[4], char16_t{0xE9});
}

TEST(CefStringTest, AttachedStringWritesTheField) {
  cef_string_t field;
  CefString(&field).FromASCII("cache");
  EXPECT_EQ(field, std::u16string(u"cache"));
  // This stays attached to the field, so the assignment below goes through to it.
  CefString copy = CefString(&field);
  copy = "other";
  EXPECT_EQ(field, std::u16string(u"other")) << "assignment through an attached string edits the field";
  // Built from a string value instead of a field address, so it has storage of its own and later
  // assignments leave the field alone.
  CefString owned(copy.ToString16());
  owned = "mine";
  EXPECT_EQ(field, std::u16string(u"other"));
}

class Counted : public CefBaseRefCounted {
 public:
  explicit Counted(int* deleted) : deleted_(deleted) {}
  // The counter lives outside the object, so the test can still read it after the deletion.
  ~Counted() override { ++*deleted_; }

 private:
  int* deleted_;
  IMPLEMENT_REFCOUNTING(Counted);
};

TEST(CefRefPtrTest, CountStartsAtZeroAndTheLastReleaseDeletes) {
  int deleted = 0;
  auto* raw = new Counted(&deleted);
  // A new object has no references yet; the first CefRefPtr that wraps it takes the first one.
  EXPECT_FALSE(raw->HasAtLeastOneRef());
  {
    CefRefPtr<Counted> a(raw);
    EXPECT_TRUE(raw->HasOneRef());
    // Pointers of base and derived type share the object's one count, which is now 2.
    CefRefPtr<CefBaseRefCounted> b = a;
    EXPECT_FALSE(raw->HasOneRef());
    EXPECT_TRUE(raw->HasAtLeastOneRef());
    // Moving hands the reference over: a becomes empty and the count stays at 2, held by b and c
    // until the block ends.
    CefRefPtr<Counted> c(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(c, b);
  }
  EXPECT_EQ(deleted, 1);
  auto* second = new Counted(&deleted);
  second->AddRef();
  // Release returns true when it dropped the last reference and deleted the object, so second must
  // not be used after this.
  EXPECT_TRUE(second->Release());
  EXPECT_EQ(deleted, 2);
}

TEST(ResourceTypeRuleTest, AcceptHeaderThenExtension) {
  const std::string doc = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
  const std::string css = "text/css,*/*;q=0.1";
  const std::string img = "image/webp,image/avif,video/*;q=0.8,image/png,image/svg+xml,image/*;q=0.8,*/*;q=0.5";
  struct Case {
    std::string accept, path;
    // Separates the two document rows: the same Accept header means a main frame or a sub frame
    // depending on this flag.
    bool main;
    cef_resource_type_t type;
  } cases[] = {
      {doc, "/index.html", true, RT_MAIN_FRAME},    {doc, "/frame.html", false, RT_SUB_FRAME},
      {css, "/style", false, RT_STYLESHEET},        {img, "/logo.SVG", false, RT_IMAGE},
      {"*/*", "/app.js", false, RT_SCRIPT},         {"*/*", "/a/font.TTF", false, RT_FONT_RESOURCE},
      {"*/*", "/font.woff2", false, RT_FONT_RESOURCE}, {"*/*", "/x.css", false, RT_STYLESHEET},
      {"*/*", "/clip.mp4", false, RT_MEDIA},        {"*/*", "/data.json", false, RT_SUB_RESOURCE},
      {"", "/dir.v1/file", false, RT_SUB_RESOURCE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tavrin::engine::resource_type_for(c.accept, c.path, c.main), c.type) << c.accept << " " << c.path;
}

TEST(ErrorCodesTest, LoadErrorsMapToCefCodes) {
  // error_code_for receives the network and policy domains as arguments, so these two quarks can
  // take the place of WebKit's own. A code has meaning only together with its domain.
  const GQuark network = g_quark_from_static_string("test-network-error");
  const GQuark policy = g_quark_from_static_string("test-policy-error");
  struct Case {
    GQuark domain;
    int code;
    cef_errorcode_t expected;
  } cases[] = {
      {network, 302, ERR_ABORTED},
      {policy, 102, ERR_ABORTED},
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, ERR_ABORTED},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, ERR_CONNECTION_REFUSED},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, ERR_CONNECTION_TIMED_OUT},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, ERR_NAME_NOT_RESOLVED},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, ERR_ADDRESS_UNREACHABLE},
      {G_IO_ERROR, G_IO_ERROR_PROXY_AUTH_FAILED, ERR_PROXY_CONNECTION_FAILED},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, ERR_CERT_INVALID},
      {network, 301, ERR_UNKNOWN_URL_SCHEME},
      {policy, 103, ERR_UNSAFE_PORT},
      {G_IO_ERROR, G_IO_ERROR_FAILED, ERR_FAILED},
  };
  for (const auto& c : cases) {
    GError* error = g_error_new_literal(c.domain, c.code, "x");
    EXPECT_EQ(tavrin::engine::error_code_for(error, {network, policy}), c.expected)
        << g_quark_to_string(c.domain) << " " << c.code;
    g_error_free(error);
  }
  // A missing error still gives a definite failure code.
  EXPECT_EQ(tavrin::engine::error_code_for(nullptr, {network, policy}), ERR_FAILED);
}

}  // namespace

namespace {

TEST(ValuesTest, ContainersShareWhatTheyAreGiven) {
  using namespace tavrin::engine;
  CefRefPtr<CefDictionaryValue> dict = new DictionaryValue();
  CefRefPtr<CefValue> value = new Value();
  value->SetDictionary(dict);
  // Set after the dictionary was handed to the value; reading it back through the value proves
  // that both refer to the same data.
  dict->SetString("mode", "auto-detect");
  EXPECT_EQ(value->GetDictionary()->GetString("mode").ToString(), "auto-detect");
  CefRefPtr<CefListValue> list = new ListValue();
  // Writing past the end grows the list: index 2 on an empty list gives size 3, with nulls at 0
  // and 1.
  EXPECT_TRUE(list->SetString(2, "third"));
  EXPECT_EQ(list->GetSize(), 3u);
  EXPECT_EQ(list->GetType(0), VTYPE_NULL);
  // Reading past the end does not grow the list; the type is invalid and the string is empty.
  EXPECT_EQ(list->GetType(7), VTYPE_INVALID);
  EXPECT_EQ(list->GetString(7).ToString(), "");
  CefRefPtr<CefListValue> copy = list->Copy();
  copy->SetInt(2, 5);
  EXPECT_EQ(list->GetString(2).ToString(), "third") << "Copy is deep";
}

TEST(ValuesTest, ListSurvivesTheVariantRoundTrip) {
  using namespace tavrin::engine;
  CefRefPtr<CefListValue> nested = new ListValue();
  nested->SetBool(0, true);
  CefRefPtr<CefDictionaryValue> dict = new DictionaryValue();
  dict->SetDouble("pi", 3.5);
  dict->SetString("text", "h\xC3\xA9");
  CefRefPtr<CefListValue> list = new ListValue();
  list->SetString(0, "script");
  list->SetInt(1, -7);
  list->SetNull(2);
  list->SetList(3, nested);
  list->SetDictionary(4, dict);

  // A new GVariant has a floating reference; sinking it makes the test the owner, so the unref
  // below releases it. The type "av", an array of variants, lets elements of different types sit
  // in one list.
  GVariant* variant = g_variant_ref_sink(to_variant(list));
  EXPECT_STREQ(g_variant_get_type_string(variant), "av");
  CefRefPtr<CefListValue> back = list_from_variant(variant);
  // The variant is released before the checks, so the rebuilt list has to stand on its own.
  g_variant_unref(variant);
  ASSERT_EQ(back->GetSize(), 5u);
  EXPECT_EQ(back->GetString(0).ToString(), "script");
  EXPECT_EQ(back->GetInt(1), -7);
  EXPECT_EQ(back->GetType(2), VTYPE_NULL);
  EXPECT_TRUE(back->GetList(3)->GetBool(0));
  EXPECT_EQ(back->GetDictionary(4)->GetDouble("pi"), 3.5);
  EXPECT_EQ(back->GetDictionary(4)->GetString("text").ToString(), "h\xC3\xA9");
  // A variant of another type gives an empty list instead of a null pointer.
  EXPECT_EQ(list_from_variant(g_variant_new_string("not a list"))->GetSize(), 0u);
}

TEST(ValuesTest, StringsKeepEveryCodeUnitThroughTheVariant) {
  using namespace tavrin::engine;
  // The embedded zero and the lone surrogates are the hard cases, because a plain GVariant string
  // must be valid UTF-8 without zero bytes. The explicit length 3 keeps the constructor from
  // stopping at that zero.
  const std::u16string texts[] = {
      u"plain", u"h\u00e9 \U0001F600", std::u16string(u"a\0b", 3), std::u16string(1, char16_t(0xD800)),
      std::u16string(u"x") + char16_t(0xDC00) + u"y", std::u16string(),
  };
  CefRefPtr<CefListValue> list = new ListValue();
  CefRefPtr<CefDictionaryValue> dict = new DictionaryValue();
  // Each text goes in twice, as list element i and under the dictionary key i written as a string,
  // to test both paths.
  for (size_t i = 0; i < std::size(texts); ++i) {
    list->SetString(i, CefString(texts[i]));
    dict->SetString(std::to_string(i), CefString(texts[i]));
  }
  // The six texts take indexes 0 to 5, so the dictionary sits at index 6.
  list->SetDictionary(std::size(texts), dict);

  GVariant* variant = g_variant_ref_sink(to_variant(list));
  CefRefPtr<CefListValue> back = list_from_variant(variant);
  g_variant_unref(variant);
  for (size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(back->GetString(i).ToString16(), texts[i]) << "list element " << i;
    EXPECT_EQ(back->GetDictionary(std::size(texts))->GetString(std::to_string(i)).ToString16(), texts[i])
        << "dictionary value " << i;
  }
}

}  // namespace
