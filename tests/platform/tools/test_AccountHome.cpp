// With HOME unset, empty or "/" (cron, `env -i`), the settings and the data
// are kept under the account's own home folder, never under "/".
#include "platform/tools/AccountHome.h"
#include "platform/tools/SettingsStore.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// The environment variable as it was, put back at the end of the test.
class KeptVariable {
public:
    explicit KeptVariable(const char* name) : name_(name)
    {
        if (const char* v = std::getenv(name))
            value_ = v;
    }
    ~KeptVariable()
    {
        if (value_)
            ::setenv(name_, value_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> value_;
};

TEST(AccountHome, WithoutAHomeTheAccountsHomeFolderIsUsed)
{
    const KeptVariable home("HOME"), config("XDG_CONFIG_HOME"), data("XDG_DATA_HOME");
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const QString own = QString::fromLocal8Bit(account->pw_dir);
    if (own.isEmpty() || own == QStringLiteral("/") || !QDir(own).exists())
        GTEST_SKIP() << "the account running the tests has no home folder of its own";
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    const std::function<void()> ways[] = {
        [] { ::unsetenv("HOME"); },
        [] { ::setenv("HOME", "", 1); },
        [] { ::setenv("HOME", "/", 1); },
    };
    for (const auto& way : ways) {
        way();
        EXPECT_EQ(AccountHome::Settle(), std::string());
        EXPECT_EQ(QString::fromLocal8Bit(std::getenv("HOME")), own);
        EXPECT_EQ(SettingsStore::defaultFolder(), QDir::cleanPath(own + QStringLiteral("/.config/orbalyx")));
    }
    // A home the environment names is left as it is.
    ::setenv("HOME", "/srv/elsewhere", 1);
    EXPECT_EQ(AccountHome::Settle(), std::string());
    EXPECT_STREQ(std::getenv("HOME"), "/srv/elsewhere");
}

}  // namespace
