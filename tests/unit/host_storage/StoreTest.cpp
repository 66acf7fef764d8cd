// The shared storage store on a throw-away home: addresses, files, permissions and failures.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempHome.h"
#include "shared_storage/ResourceID.h"
#include "shared_storage/SharedStorage.h"
#include "shared_storage/io/IOFile.h"
#include "shared_storage/io/IORawFile.h"

namespace {

namespace fs = std::filesystem;
using zeph::shared_storage::ResourceID;
using zeph::shared_storage::SharedStorage;
using zeph::shared_storage::io::IOFile;
using zeph::shared_storage::io::IORawFile;

// Source and target of the store in one: the bytes written and the bytes read.
struct Bytes : zeph::shared_storage::SerializationInterface, zeph::shared_storage::UnserializationInterface {
    explicit Bytes(std::string text = std::string()) : text(std::move(text)) {}
    std::string_view serialize() const override { return text; }
    void unserialize(const std::string_view& data) override { read.assign(data.data(), data.size()); }
    std::string text;
    std::string read;
};

// The exception text of `step`, or "ok".
template <typename Step>
std::string outcome(Step step) {
    try {
        step();
        return "ok";
    } catch (const std::exception& error) {
        return error.what();
    }
}

std::string file_content(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

std::string id_outcome(const std::string& name_space, const std::string& key) {
    return outcome([&] { ResourceID id(name_space, key); });
}

TEST(ResourceIDTest, OnlyAllLettersOrAllDigitsPass) {
    struct Case {
        std::string name_space, key, expected;
    };
    const std::string ns_error = "Namespace constraint violation!";
    const std::string key_error = "Key constraint violation!";
    const std::vector<Case> cases = {
        {"abcXYZ", "Key", "ok"},
        {"0123456789", "42", "ok"},
        {"letters", "123", "ok"},
        {"", "", "ok"},
        {"", "key", "ok"},
        {"abc1", "key", ns_error},
        {"1abc", "key", ns_error},
        {"a b", "key", ns_error},
        {"a.b", "key", ns_error},
        {"a/b", "key", ns_error},
        {"a\\b", "key", ns_error},
        {"a-b", "key", ns_error},
        {"a_b", "key", ns_error},
        {"..", "key", ns_error},
        {".", "key", ns_error},
        {"/etc", "key", ns_error},
        {"%2e%2e", "key", ns_error},
        {std::string("ab\0cd", 5), "key", ns_error},
        {"\xc3\xbc", "key", ns_error},               // a non-ASCII letter
        {"\xef\xbd\x81", "key", ns_error},           // a full-width letter
        {"\xd9\xa3", "key", ns_error},               // a non-ASCII digit
        {"abc", "a.b", key_error},
        {"abc", "a/b", key_error},
        {"abc", "..", key_error},
        {"abc", "key1", key_error},
        {"abc", std::string("k\0", 2), key_error},
        {"abc", " key", key_error},
        {"1a", "b1", ns_error},  // the namespace is checked first
    };
    for (const Case& c : cases)
        EXPECT_EQ(id_outcome(c.name_space, c.key), c.expected) << "namespace '" << c.name_space << "' key '" << c.key
                                                               << "'";
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(home.home().empty()) << "no temporary home"; }

    fs::path value_path(const std::string& name_space, const std::string& key) const {
        return home.storage() / name_space / key;
    }

    tavrin::test::TempHome home;
    SharedStorage<IORawFile> store;
};

TEST_F(StoreTest, ValuesRoundTripAsTheirExactBytes) {
    const std::vector<std::string> values = {
        std::string("h\0e\0l\0l\0o\0", 10),   // "hello" as UTF-16LE: ten bytes for five characters
        std::string("\xfc\x00\xac\x20\x3d\xd8\x00\xde", 8),  // ü, €, and one astral character
        std::string("\x00\x00", 2),
        std::string(),
        std::string(1 << 20, '\x7f'),
        std::string("odd", 3),
    };
    for (const std::string& value : values) {
        const ResourceID id("values", "one");
        Bytes source(value);
        store.put(id, &source);
        EXPECT_EQ(file_content(value_path("values", "one")), value);
        EXPECT_EQ(fs::file_size(value_path("values", "one")), value.size());
        Bytes target;
        store.get(id, &target);
        EXPECT_EQ(target.read, value);
        EXPECT_TRUE(store.exists(id));
    }
    // The reference and shared-pointer forms reach the same value.
    auto shared = std::make_shared<Bytes>("shared");
    store.put(ResourceID("values", "two"), std::static_pointer_cast<zeph::shared_storage::SerializationInterface>(shared));
    Bytes by_reference;
    store.get(ResourceID("values", "two"), by_reference);
    EXPECT_EQ(by_reference.read, "shared");
    // A shorter value replaces a longer one whole.
    store.put(ResourceID("values", "two"), Bytes("ab"));
    EXPECT_EQ(file_content(value_path("values", "two")), "ab");
}

TEST_F(StoreTest, KeysUpToTheLongestFileNameRoundTrip) {
    // 255 is the file system's name limit; the temporary file of a put must fit beside any key.
    const std::vector<std::size_t> lengths = {1, 200, 248, 249, 250, 254, 255};
    for (const std::size_t length : lengths) {
        SCOPED_TRACE(length);
        const std::string key(length, 'k');
        for (const std::string value : {"first", "second"}) {
            EXPECT_EQ(outcome([&] { store.put(ResourceID("long", key), Bytes(value)); }), "ok");
            Bytes target;
            EXPECT_EQ(outcome([&] { store.get(ResourceID("long", key), &target); }), "ok");
            EXPECT_EQ(target.read, value);
        }
    }
    // Nothing but the values is left in their namespace.
    std::vector<std::size_t> names;
    for (const auto& entry : fs::directory_iterator(home.storage() / "long"))
        names.push_back(entry.path().filename().string().size());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, lengths);
}

TEST_F(StoreTest, RemoveDeletesAndAValueNeverStoredIsReported) {
    const ResourceID id("namespace", "key");
    EXPECT_FALSE(store.exists(id));
    Bytes target;
    EXPECT_EQ(outcome([&] { store.get(id, &target); }), "Not valid storage for read!");
    EXPECT_EQ(outcome([&] { store.remove(id); }), "Cannot remove resource!");
    EXPECT_FALSE(fs::exists(value_path("namespace", "key")));

    Bytes source("x");
    store.put(id, &source);
    EXPECT_TRUE(store.exists(id));
    store.remove(id);
    EXPECT_FALSE(store.exists(id));
    EXPECT_FALSE(fs::exists(value_path("namespace", "key")));
    EXPECT_EQ(outcome([&] { store.remove(id); }), "Cannot remove resource!");
}

TEST_F(StoreTest, NamespaceDirectoryIsMadePrivateWhenAValueFileIsCreated) {
    const mode_t old_mask = umask(022);
    store.put(ResourceID("private", "first"), Bytes("1"));
    EXPECT_EQ(mode_of(home.storage() / "private"), fs::perms::owner_all);
    // The directories above keep the default permissions.
    EXPECT_EQ(mode_of(home.storage()), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);

    // The bits are replaced, not added, for each new value file ...
    fs::permissions(home.storage() / "private", fs::perms::all);
    store.put(ResourceID("private", "second"), Bytes("2"));
    EXPECT_EQ(mode_of(home.storage() / "private"), fs::perms::owner_all);
    // ... and left alone when an existing value is written again.
    fs::permissions(home.storage() / "private", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    store.put(ResourceID("private", "second"), Bytes("3"));
    EXPECT_EQ(mode_of(home.storage() / "private"),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    umask(old_mask);
}

TEST_F(StoreTest, EmptyNamespaceAndEmptyKeyStayInsideTheStorageDirectory) {
    // An empty namespace puts the file directly into the storage directory.
    store.put(ResourceID("", "top"), Bytes("t"));
    EXPECT_EQ(file_content(home.storage() / "top"), "t");
    EXPECT_EQ(mode_of(home.storage()), fs::perms::owner_all);

    // An empty key names the namespace directory: a new one is made but holds no value ...
    EXPECT_EQ(outcome([&] { store.put(ResourceID("fresh", ""), Bytes("x")); }), "Cannot create storage!");
    EXPECT_TRUE(fs::is_directory(home.storage() / "fresh"));
    // ... and an existing one is no file to write or read.
    EXPECT_EQ(outcome([&] { store.put(ResourceID("fresh", ""), Bytes("x")); }), "Cannot open storage for writing");
    EXPECT_TRUE(store.exists(ResourceID("fresh", "")));
    EXPECT_FALSE(store.exists(ResourceID("absent", "")));
    Bytes target;
    EXPECT_EQ(outcome([&] { store.get(ResourceID("fresh", ""), &target); }), "Cannot open storage for reading");

    // Only the storage directory below the home was touched.
    std::vector<fs::path> top;
    for (const auto& entry : fs::directory_iterator(home.home())) top.push_back(entry.path().filename());
    EXPECT_EQ(top, std::vector<fs::path>{"Library"});
}

TEST_F(StoreTest, FailuresOfTheFileSystemBecomeTheirTexts) {
    // A file where the namespace directory belongs.
    write_file(home.storage() / "blocked", "a file");
    EXPECT_EQ(outcome([&] { store.put(ResourceID("blocked", "key"), Bytes("x")); }),
              "Cannot create base directory for secure storage. File already exist and it's not a directory!");
    EXPECT_EQ(file_content(home.storage() / "blocked"), "a file");

    // A name longer than the file system allows (in an existing namespace; a missing one answers
    // first), a path longer than the system allows, and a link that points at itself: the status
    // cannot be read.
    store.put(ResourceID("names", "short"), Bytes("s"));
    const std::string long_key(300, 'k');
    EXPECT_EQ(outcome([&] { store.exists(ResourceID("names", long_key)); }), "Cannot check storage validity");
    EXPECT_EQ(outcome([&] { store.put(ResourceID("names", long_key), Bytes("x")); }),
              "Cannot check storage validity");
    EXPECT_EQ(outcome([&] { store.exists(ResourceID(std::string(5000, '1'), "1")); }), "Cannot check storage validity");
    fs::create_symlink("loop", home.storage() / "loop");
    EXPECT_EQ(outcome([&] { store.exists(ResourceID("loop", "key")); }), "Cannot check storage validity");

    // A pipe at the value's place is no value: neither read nor written (either would block).
    fs::create_directories(home.storage() / "pipes");
    ASSERT_EQ(mkfifo((home.storage() / "pipes" / "key").c_str(), 0600), 0);
    Bytes target;
    EXPECT_EQ(outcome([&] { store.get(ResourceID("pipes", "key"), &target); }), "Cannot open storage for reading");
    EXPECT_EQ(outcome([&] { store.put(ResourceID("pipes", "key"), Bytes("x")); }), "Cannot open storage for writing");
}

TEST_F(StoreTest, ValueThatVanishesBeforeTheWriteIsReported) {
    const ResourceID id("vanish", "key");
    IORawFile file(id);
    file.create();
    EXPECT_TRUE(file.is_created());
    fs::remove(value_path("vanish", "key"));
    EXPECT_EQ(outcome([&] { file.write("data"); }), "Not valid storage for write!");
    EXPECT_EQ(outcome([&] {
                  std::string data;
                  file.read(data);
              }),
              "Not valid storage for read!");
    // The counts are the bytes moved.
    file.create();
    EXPECT_EQ(file.write("12345"), 5u);
    std::string data;
    EXPECT_EQ(file.read(data), 5u);
    EXPECT_EQ(data, "12345");
}

TEST_F(StoreTest, WriteThatDoesNotReachTheFileIsNoSuccessAndKeepsTheOldValue) {
    const std::string long_key(255, 'l');
    store.put(ResourceID("limited", "key"), Bytes("old"));
    store.put(ResourceID("limited", long_key), Bytes("long"));
    // In a child whose file size limit is 4 bytes, a 10-byte value cannot be written whole: an old
    // value stays as it was, and a new one is not made at all.
    const std::string answer = tavrin::test::run_in_child([long_key] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4, 4};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
        SharedStorage<IORawFile> child_store;
        std::string result;
        for (const std::string& key : {std::string("key"), long_key, std::string("fresh")})
            result += outcome([&] { child_store.put(ResourceID("limited", key), Bytes("0123456789")); }) + "|";
        return result;
    });
    EXPECT_EQ(answer, "Cannot open storage for writing|Cannot open storage for writing|Cannot open storage for writing|");
    EXPECT_EQ(file_content(value_path("limited", "key")), "old");
    EXPECT_EQ(file_content(value_path("limited", long_key)), "long");
    EXPECT_FALSE(store.exists(ResourceID("limited", "fresh")));
    // Nothing but the old values is left in their namespace.
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(home.storage() / "limited")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<fs::path>{"key", long_key}));
    // The value keeps its permissions when it is replaced.
    fs::permissions(value_path("limited", "key"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    store.put(ResourceID("limited", "key"), Bytes("new"));
    EXPECT_EQ(file_content(value_path("limited", "key")), "new");
    EXPECT_EQ(mode_of(value_path("limited", "key")), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(StoreTest, HomeComesFromTheUserDatabaseNotTheEnvironment) {
    const struct passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    const std::string expected = fs::path(entry->pw_dir) / "Library" / "Application Support" / "Corvantis" /
                                 "shared_storage" / "abc" / "123";
    // In a child: HOME is changed there only, and nothing is written (get_path touches no file).
    const std::string answer = tavrin::test::run_in_child([] {
        IOFile::set_home_for_tests("");
        setenv("HOME", "/nonexistent/home", 1);
        return IOFile::get_path(ResourceID("abc", "123")).string();
    });
    EXPECT_EQ(answer, expected);
    // The path-append rule: an empty component adds only a separator.
    EXPECT_EQ(IOFile::get_path(ResourceID("", "")), home.storage() / "" / "");
}

TEST_F(StoreTest, UserWithoutADatabaseEntryHasNoHome) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to take a user id without an entry";
    uid_t unknown = 54321;
    while (getpwuid(unknown) != nullptr) ++unknown;
    const std::string answer = tavrin::test::run_in_child(
        [] {
            IOFile::set_home_for_tests("");
            SharedStorage<IORawFile> child_store;
            return outcome([&] { child_store.exists(ResourceID("abc", "key")); });
        },
        unknown);
    EXPECT_EQ(answer, "Cannot get user home path!");
}

// The failures only an unprivileged user meets: files and directories it may not use.
TEST_F(StoreTest, PermissionFailuresOfAnUnprivilegedUser) {
    const bool as_root = geteuid() == 0;
    const uid_t user = as_root ? tavrin::test::nobody_uid() : geteuid();
    if (as_root && user == static_cast<uid_t>(-1)) GTEST_SKIP() << "no user 'nobody'";

    // A home owned by the user, one value readable by nobody, one read-only value, and a namespace
    // owned by someone else.
    store.put(ResourceID("locked", "unreadable"), Bytes("secret"));
    store.put(ResourceID("locked", "readonly"), Bytes("kept"));
    fs::permissions(value_path("locked", "unreadable"), fs::perms::none);
    fs::permissions(value_path("locked", "readonly"), fs::perms::owner_read);
    if (as_root) {
        for (const auto& entry : fs::recursive_directory_iterator(home.home()))
            ASSERT_EQ(lchown(entry.path().c_str(), user, user), 0);
        ASSERT_EQ(lchown(home.home().c_str(), user, user), 0);
        // A directory of root's, open to everyone: the user may add a file but not change its bits.
        fs::create_directories(home.storage() / "foreign");
        fs::permissions(home.storage() / "foreign", fs::perms::all);
        fs::create_directories(home.storage() / "closed");
        fs::permissions(home.storage() / "closed", fs::perms::owner_all);
    }

    const fs::path home_dir = home.home();
    const std::string answer = tavrin::test::run_in_child(
        [home_dir, as_root] {
            IOFile::set_home_for_tests(home_dir.string());
            SharedStorage<IORawFile> child_store;
            Bytes target;
            std::string result = outcome([&] { child_store.get(ResourceID("locked", "unreadable"), &target); });
            result += "|" + outcome([&] { child_store.put(ResourceID("locked", "readonly"), Bytes("new")); });
            if (as_root) {
                const std::string foreign = outcome([&] { child_store.put(ResourceID("foreign", "key"), Bytes("x")); });
                result += "|" + std::string(foreign.find("filesystem error") != std::string::npos &&
                                                    foreign.find("permissions") != std::string::npos
                                                ? "path library"
                                                : foreign);
                result += "|" + outcome([&] { child_store.exists(ResourceID("closed", "key")); });
            }
            return result;
        },
        as_root ? user : static_cast<uid_t>(-1));
    std::string expected = "Cannot open storage for reading|Cannot open storage for writing";
    if (as_root) expected += "|path library|Cannot check storage validity";
    EXPECT_EQ(answer, expected);
    // Nothing stored was lost.
    EXPECT_EQ(file_content(value_path("locked", "readonly")), "kept");
}

} // namespace
