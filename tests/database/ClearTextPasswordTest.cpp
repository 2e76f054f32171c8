// The password against a server that offers no TLS and asks for it in the
// clear (support/FakeMariaDb.h, through mysql_clear_password or the dialog
// plugin's password question): with any ssl option the connection is
// refused before the password leaves, and without one the clear-text plugin
// is refused all the same.
#include "cli/Commands.h"
#include "database/ItemDatabase.h"

#include "support/FakeMariaDb.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace veltrik {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSecret = "S3cretPass!";
constexpr const char* kNoTls = "Der Server bietet kein TLS an, die Optionsdatei verlangt es.";

// For each plugin the fake server switches to.
class ClearTextPasswordTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_EQ(fake_.Error(), ""); }

    // An option file for the fake server with `lines` in [client].
    std::string Conf(const std::string& lines) {
        const std::string file = dir_ / ("c" + std::to_string(++files_) + ".cnf");
        test::PutFile(file, "[client]\nhost=127.0.0.1\nport=" + std::to_string(fake_.Port()) +
                                "\nuser=veltrik\nconnect-timeout=5\n" + lines + "\n");
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        return file;
    }
    // The connection's refusal.
    static std::string Refusal(const std::string& conf, const std::optional<std::string>& asked = std::nullopt) {
        try {
            ItemDatabase db(ReadDatabaseSettings(conf), asked);
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.What(), DatabaseError::Kind::Connection);
            return e.what();
        }
        ADD_FAILURE() << "connected";
        return {};
    }
    void ExpectNoSecret() const {
        EXPECT_EQ(fake_.Received().find(kSecret), std::string::npos);
        for (const std::string& sent : fake_.AfterSwitch()) EXPECT_EQ(sent.find(kSecret), std::string::npos);
    }

    test::FakeMariaDb fake_{GetParam()};
    test::TempDir dir_;
    int files_ = 0;
};

TEST_P(ClearTextPasswordTest, AnySslOptionRefusesAServerWithoutTls) {
    const std::string password = std::string("password=") + kSecret + "\n";
    const std::vector<std::string> options = {
        "ssl",
        "ssl=1",
        "ssl-ca=" + (dir_ / "ca.pem"),
        "ssl-capath=" + dir_.Path(),
        "ssl-cert=" + (dir_ / "cert.pem"),
        "ssl-key=" + (dir_ / "key.pem"),
        "ssl-cipher=AES256-GCM-SHA384",
        "ssl-crl=" + (dir_ / "crl.pem"),
        "tls-version=TLSv1.2",
        "loose-ssl-ca=" + (dir_ / "ca.pem"),
        "ssl-verify-server-cert",
        "ssl-enforce",
    };
    for (const std::string& option : options) {
        SCOPED_TRACE(option);
        const std::string conf = Conf(password + option);
        const std::string refusal = Refusal(conf);
        EXPECT_NE(refusal.find(kNoTls), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(conf), std::string::npos) << refusal;
        ExpectNoSecret();
    }
    EXPECT_GE(fake_.Connections(), static_cast<int>(options.size()));

    // The password typed when asked (a bare password line) neither.
    EXPECT_NE(Refusal(Conf("password\nssl-ca=" + (dir_ / "ca.pem")), std::string(kSecret)).find(kNoTls),
              std::string::npos);
    ExpectNoSecret();

    // veltrik-cli db: exit 2, the reason on stderr.
    std::istringstream in;
    std::ostringstream out, err;
    const int status = cli::RunDb({"db", "pull", "--defaults-file", Conf(password + "ssl")}, in, out, err,
                                  [](const std::string&) { return std::optional<std::string>(kSecret); });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("kein TLS an, die Optionsdatei verlangt es."), std::string::npos) << err.str();
    ExpectNoSecret();
}

// Without an ssl option the connection may go without TLS, but the
// password never goes out in the clear.
TEST_P(ClearTextPasswordTest, WithoutSslTheClearTextPluginIsRefused) {
    for (const std::string& lines : {std::string("password=") + kSecret, std::string("ssl=0\npassword=") + kSecret,
                                     std::string("skip-ssl\npassword=") + kSecret}) {
        SCOPED_TRACE(lines);
        const std::string refusal = Refusal(Conf(lines));
        EXPECT_NE(refusal.find("Der Server verlangt das Passwort im Klartext"), std::string::npos) << refusal;
        EXPECT_EQ(refusal.find(kNoTls), std::string::npos) << refusal;
        ExpectNoSecret();
    }
    // Nothing was sent after the switch to the clear text.
    EXPECT_TRUE(fake_.AfterSwitch().empty());
    // The password asked for after a refusal without one neither: the fake
    // server takes the connection without a password up to its switch.
    const std::string refusal = Refusal(Conf("password"), std::string(kSecret));
    EXPECT_NE(refusal.find("im Klartext"), std::string::npos) << refusal;
    ExpectNoSecret();
}

// The option files' warnings reach veltrik-cli's standard error, before
// the connection and whatever comes of it.
TEST_P(ClearTextPasswordTest, OptionFileWarningsReachStandardError) {
    const std::string conf = Conf(std::string("password=") + kSecret);
    fs::permissions(conf,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunDb({"db", "pull", "--defaults-file", conf}, in, out, err,
                         [](const std::string&) { return std::optional<std::string>(); }),
              2);
    EXPECT_TRUE(err.str().starts_with("veltrik-cli db pull: Warnung: Die Optionsdatei " + conf +
                                      " enth\xC3\xA4lt ein Passwort und ist f\xC3\xBCr andere lesbar"))
        << err.str();
    EXPECT_EQ(err.str().find(kSecret), std::string::npos) << err.str();
}

INSTANTIATE_TEST_SUITE_P(Plugins, ClearTextPasswordTest, ::testing::Values("mysql_clear_password", "dialog"));

} // namespace
} // namespace veltrik
