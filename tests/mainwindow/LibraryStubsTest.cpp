// The database connector, its TLS library and the merge library of the main
// program, loaded at the first call of one of their functions
// (mainwindow/LibraryStubs):
// nothing loaded at start, and calls that reach the libraries with every
// argument as the caller passed it, also from threads calling at once.
#include "common/LineMerge.h"
#include "mainwindow/LibraryStubs.h"

#include <dlfcn.h>
#include <git2.h>
#include <mysql.h>
#include <openssl/crypto.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace veltrik::ui {
namespace {

// The soname of the stubbed library whose name starts with `prefix`; the
// test is skipped where nothing is stubbed.
std::string Library(const std::string& prefix) {
    for (const std::string& soname : StubbedLibraries())
        if (soname.rfind(prefix, 0) == 0) return soname;
    return {};
}

bool Loaded(const std::string& soname) {
    void* handle = dlopen(soname.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// Whether each was loaded when the test program started, before any test.
const bool kConnectorAtStart = Loaded(Library("libmariadb.so."));
const bool kMergeAtStart = Loaded(Library("libgit2.so."));
const bool kTlsAtStart = Loaded(Library("libcrypto.so."));

class LibraryStubsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (StubbedLibraries().empty()) GTEST_SKIP() << "no stubs on this processor";
        connector_ = Library("libmariadb.so.");
        merge_ = Library("libgit2.so.");
        tls_ = Library("libcrypto.so.");
        ASSERT_FALSE(connector_.empty());
        ASSERT_FALSE(merge_.empty());
        ASSERT_FALSE(tls_.empty());
    }
    std::string connector_, merge_, tls_;
};

TEST_F(LibraryStubsTest, NoneIsLoadedAtStart) {
    EXPECT_EQ(StubbedLibraries().size(), 3u);
    EXPECT_FALSE(kConnectorAtStart);
    EXPECT_FALSE(kMergeAtStart);
    EXPECT_FALSE(kTlsAtStart);
}

TEST_F(LibraryStubsTest, TheMergeLoadsOnlyTheMergeLibrary) {
    const bool connectorBefore = Loaded(connector_);
    const std::string base = "1\n2\n3\n4\n5\n6\n7\n";
    EXPECT_EQ(MergeLineTexts(base, "A\n2\n3\n4\nA\n6\n7\n", "1\n2\nF\n4\n5\n6\nF\n").front().Merged,
              "A\n2\nF\n4\nA\n6\nF\n");
    const std::vector<TMergePart> conflict = MergeLineTexts(base, "1\n2\nA\n4\n5\n6\n7\n", "1\n2\nF\n4\n5\n6\n7\n");
    ASSERT_EQ(conflict.size(), 3u);
    EXPECT_TRUE(conflict[1].Conflict);
    EXPECT_EQ(conflict[1].Mine.Lines, std::vector<std::string>{"A"});
    EXPECT_EQ(conflict[1].Theirs.Lines, std::vector<std::string>{"F"});
    EXPECT_TRUE(Loaded(merge_));
    EXPECT_EQ(Loaded(connector_), connectorBefore);
}

TEST_F(LibraryStubsTest, ConnectorCallsKeepEveryArgument) {
    const bool mergeBefore = Loaded(merge_);
    MYSQL* mysql = mysql_init(nullptr);
    ASSERT_NE(mysql, nullptr);
    EXPECT_TRUE(Loaded(connector_));
    EXPECT_EQ(Loaded(merge_), mergeBefore);
    // A variadic call, and one whose last two arguments lie on the stack:
    // the socket's path comes back in the connector's message.
    const unsigned int timeout = 1;
    EXPECT_EQ(mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout), 0);
    const char* socket = "/nonexistent/veltrik-stub-test.sock";
    EXPECT_EQ(mysql_real_connect(mysql, "localhost", "user", "secret", nullptr, 0, socket, 0), nullptr);
    EXPECT_EQ(mysql_errno(mysql), 2002u);
    EXPECT_NE(std::string(mysql_error(mysql)).find(socket), std::string::npos) << mysql_error(mysql);
    mysql_close(mysql);
    // The connector brought its TLS library; the database thread's last
    // call reaches that one, from a thread of its own.
    EXPECT_TRUE(Loaded(tls_));
    std::thread([] {
        mysql_thread_init();
        mysql_thread_end();
        OPENSSL_thread_stop();
    }).join();
}

TEST_F(LibraryStubsTest, FirstCallsFromThreadsAtOnce) {
    constexpr int kThreads = 8;
    std::atomic<int> waiting{kThreads};
    std::vector<unsigned long> versions(kThreads);
    std::vector<int> majors(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            versions[static_cast<std::size_t>(i)] = mysql_get_client_version();
            int minor = 0, revision = 0;
            git_libgit2_version(&majors[static_cast<std::size_t>(i)], &minor, &revision);
        });
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(versions[static_cast<std::size_t>(i)], versions[0]);
        EXPECT_EQ(majors[static_cast<std::size_t>(i)], majors[0]);
    }
    EXPECT_GT(versions[0], 0ul);
    EXPECT_GE(majors[0], 1);
    EXPECT_TRUE(Loaded(connector_));
    EXPECT_TRUE(Loaded(merge_));
}

} // namespace
} // namespace veltrik::ui
