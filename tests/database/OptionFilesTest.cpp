// The option files as the mariadb client takes them: their access rights,
// includes that loop, what a password line means and which options ask for
// TLS.
#include "database/OptionFiles.h"

#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrik {
namespace {

namespace fs = std::filesystem;

// The text is written first and the mode set afterwards, since fs::permissions replaces the whole
// mode and so undoes what the umask or an earlier case left on the same path. The modes passed in
// this file keep the owner's read and write bits, so the next case can overwrite the file.
void PutWithMode(const std::string& file, const std::string& text, fs::perms mode) {
    test::PutFile(file, text);
    fs::permissions(file, mode);
}

// Counts entries, not distinct keys: Options keeps a repeated key once per line read, which is how
// the include test sees how often a file was taken.
std::size_t Count(const TDatabaseSettings& s, const std::string& key) {
    return static_cast<std::size_t>(
        std::count_if(s.Options.begin(), s.Options.end(), [&](const auto& o) { return o.first == key; }));
}

// 0600, the mode that draws no warning even with a password in the file; tests about other things
// use it to keep rights out of their results.
constexpr fs::perms kOwner = fs::perms::owner_read | fs::perms::owner_write;

TEST(OptionFilesRights, WorldWritableIsIgnoredAndReadableWithPasswordWarned) {
    using P = fs::perms;
    struct TCase {
        const char* Name;
        P Mode;
        bool Password;
        bool Read;
        const char* Warning; // a part of the one warning, or none
    };
    // Two rules meet here. Read access for others matters only together with a password: 0644
    // warns with one and is silent without, and 0640 shows that the group's bit is enough. Write
    // access for others decides alone: 0602 is refused without any password, and 0666 with one
    // still gives a single warning.
    const std::vector<TCase> cases = {
        {"0600", kOwner, true, true, nullptr},
        {"0644 with password", kOwner | P::group_read | P::others_read, true, true, "enth\xE4lt ein Passwort"},
        {"0640 with password", kOwner | P::group_read, true, true, "f\xFCr andere lesbar"},
        {"0644 without password", kOwner | P::group_read | P::others_read, false, true, nullptr},
        {"0666", kOwner | P::group_read | P::group_write | P::others_read | P::others_write, true, false,
         "f\xFCr alle schreibbar und wird nicht gelesen"},
        {"0602", kOwner | P::others_write, false, false, "f\xFCr alle schreibbar"},
    };
    test::TempDir dir;
    const std::string conf = dir / "my.cnf";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        PutWithMode(conf, std::string("[client]\nuser=admin\n") + (c.Password ? "password=S3cret\n" : ""), c.Mode);
        const TDatabaseSettings s = ReadDatabaseSettings(conf);
        // Exists tells that the file is there, not that it was read, so it holds for the refused
        // modes too.
        EXPECT_TRUE(s.Exists);
        EXPECT_EQ(s.User, c.Read ? "admin" : "");
        EXPECT_EQ(s.HasPassword, c.Read && c.Password);
        if (!c.Read) {
            EXPECT_TRUE(s.Options.empty());
        }
        // The streamed front() is evaluated only when the expectation fails, that is, when there
        // is a warning to show.
        if (!c.Warning) {
            EXPECT_TRUE(s.Warnings.empty()) << s.Warnings.front();
            continue;
        }
        // ASSERT rather than EXPECT, as the lines below index the first warning and must not run
        // on an empty list.
        ASSERT_EQ(s.Warnings.size(), 1u);
        EXPECT_NE(s.Warnings[0].find(c.Warning), std::string::npos) << s.Warnings[0];
        EXPECT_NE(s.Warnings[0].find(conf), std::string::npos) << s.Warnings[0];
        EXPECT_EQ(s.Warnings[0].find("S3cret"), std::string::npos);
    }

    // An included file is taken or left alone by the same rule, and only
    // that one: the including file is read.
    const std::string extra = dir / "extra.cnf";
    // The include stands after user=admin, so a value taken from extra.cnf would come later and
    // could replace it. This file is 0600 and has no password, so the one warning can only belong
    // to the included file.
    PutWithMode(conf, "[client]\nuser=admin\n!include " + extra + "\n", kOwner);
    PutWithMode(extra, "[client]\nuser=intruder\n", kOwner | P::others_write);
    const TDatabaseSettings s = ReadDatabaseSettings(conf);
    EXPECT_EQ(s.User, "admin");
    ASSERT_EQ(s.Warnings.size(), 1u);
    EXPECT_NE(s.Warnings[0].find(extra), std::string::npos) << s.Warnings[0];
}

// Six files in a folder, each including the folder: every file is read
// once, and the reading ends.
TEST(OptionFilesIncludes, LoopsEndAndEachFileIsReadOnce) {
    test::TempDir dir;
    const std::string folder = dir / "conf.d";
    fs::create_directory(folder);
    // Writes a.cnf to f.cnf. Each includes the whole folder before its own init-command and itself
    // after it, so a.cnf is met again both before and after its line SET @a=1 is reached.
    for (char name = 'a'; name < 'a' + 6; ++name)
        PutWithMode(folder + "/" + name + ".cnf",
                    "[client]\n!includedir " + folder + "\ninit-command=SET @" + name + "=1\n!include " + folder + "/" +
                        name + ".cnf\n",
                    kOwner);
    const std::string conf = dir / "my.cnf";
    PutWithMode(conf, "[client]\n!includedir " + folder + "\n!include " + conf + "\n!includedir " + folder + "\n",
                kOwner);
    const TDatabaseSettings s = ReadDatabaseSettings(conf);
    // Six entries in all, and below each of the six values is found: together this means once
    // each. A file read twice would raise the count, a skipped one would lose its value.
    EXPECT_EQ(Count(s, "init-command"), 6u);
    for (char name = 'a'; name < 'a' + 6; ++name)
        EXPECT_NE(std::find(s.Options.begin(), s.Options.end(),
                            std::pair<std::string, std::optional<std::string>>("init-command",
                                                                               std::string("SET @") + name + "=1")),
                  s.Options.end())
            << name;
    // The same file through a symbolic link is the same file.
    fs::create_symlink(conf, dir / "link.cnf");
    PutWithMode(dir / "top.cnf", "[client]\n!include " + conf + "\n!include " + (dir / "link.cnf") + "\n", kOwner);
    EXPECT_EQ(Count(ReadDatabaseSettings(dir / "top.cnf"), "init-command"), 6u);
}

// No password line: no password (socket authentication), as for the
// mariadb client; a bare one asks; a later line wins.
TEST(OptionFilesPassword, NoLineMeansNoneAndABareLineAsks) {
    struct TCase {
        const char* Lines;
        bool Has;
        bool Ask;
        std::optional<std::string> Value; // the last password option's value
    };
    // HasPassword and AskPassword are never both true. The groups [client] and [veltrik] are read
    // and [mysqld] is not, so its password changes nothing. With password=S3cret followed by a
    // bare password under [veltrik], the later line takes the value back and asks; the reverse
    // order ends with S3cret and no question.
    const std::vector<TCase> cases = {
        {"", false, false, std::nullopt},
        {"password\n", false, true, std::nullopt},
        {"password=\n", true, false, ""},
        {"password=S3cret # note\n", true, false, "S3cret"},
        {"passwd=S3cret\n", true, false, "S3cret"},
        {"password=S3cret\n[veltrik]\npassword\n", false, true, std::nullopt},
        {"password\n[veltrik]\npassword=S3cret\n", true, false, "S3cret"},
        {"skip-password\n", true, false, std::nullopt},
        {"[mysqld]\npassword=server\n", false, false, std::nullopt},
    };
    test::TempDir dir;
    const std::string conf = dir / "my.cnf";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lines);
        PutWithMode(conf, std::string("[client]\nuser=admin\n") + c.Lines, kOwner);
        const TDatabaseSettings s = ReadDatabaseSettings(conf);
        EXPECT_EQ(s.HasPassword, c.Has);
        EXPECT_EQ(s.AskPassword, c.Ask);
        // Ends as the value of the last password line under either spelling; a bare line resets it
        // to nullopt. Rows whose Value is nullopt skip the comparison.
        std::optional<std::string> value;
        for (const auto& [key, v] : s.Options)
            if (key == "password" || key == "passwd") value = v;
        if (c.Value) {
            EXPECT_EQ(value, c.Value);
        }
    }
}

// Every ssl option asks for TLS; one that says off asks nothing.
TEST(OptionFilesTls, AnySslOptionAsksForTls) {
    struct TCase {
        const char* Lines;
        bool Tls;
        bool Verify;
    };
    // The last two rows differ only in order: skip-ssl after ssl-ca turns TLS off, before it TLS
    // stays on. Underscores and the loose- prefix make no difference to the name, and
    // ssl-verify-server-cert turns on both flags, or neither when set to 0.
    const std::vector<TCase> cases = {
        {"ssl\n", true, false},
        {"ssl=1\n", true, false},
        {"ssl-ca=/etc/ca.pem\n", true, false},
        {"ssl_capath=/etc/ssl/certs\n", true, false},
        {"ssl-cert=/etc/cert.pem\n", true, false},
        {"ssl-key=/etc/key.pem\n", true, false},
        {"ssl-cipher=AES256-SHA\n", true, false},
        {"ssl-crl=/etc/crl.pem\n", true, false},
        {"loose-ssl-ca=/etc/ca.pem\n", true, false},
        {"tls-version=TLSv1.3\n", true, false},
        {"ssl-verify-server-cert\n", true, true},
        {"", false, false},
        {"ssl=0\n", false, false},
        {"ssl=OFF\n", false, false},
        {"ssl-verify-server-cert=0\n", false, false},
        {"ssl-ca=/etc/ca.pem\nskip-ssl\n", false, false},
        {"skip-ssl\nssl-ca=/etc/ca.pem\n", true, false},
    };
    test::TempDir dir;
    const std::string conf = dir / "my.cnf";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lines);
        PutWithMode(conf, std::string("[client]\n") + c.Lines, kOwner);
        const TDatabaseSettings s = ReadDatabaseSettings(conf);
        EXPECT_EQ(s.Tls, c.Tls);
        EXPECT_EQ(s.VerifyServerCert, c.Verify);
    }
}

} // namespace
} // namespace veltrik
