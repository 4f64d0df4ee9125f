// The program as a user starts it: a real process on the offscreen platform.
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {
namespace test = tavora::test;

class RunnerProcessTest : public ::testing::Test {
protected:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", m_home.path());
        env.insert("XDG_DATA_HOME", m_home.path() + "/data");
        env.insert("XDG_CONFIG_HOME", m_home.path() + "/config");
        env.insert("XDG_RUNTIME_DIR", m_home.path() + "/run");
        QDir().mkpath(m_home.path() + "/run");
        QFile::setPermissions(m_home.path() + "/run", QFileDevice::ReadOwner |
                                                          QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner);
        return env;
    }

    void start(QProcess& process, const QStringList& args)
    {
        process.setProcessEnvironment(environment());
        process.setProgram(QStringLiteral(TAVORA_BINARY));
        process.setArguments(args);
        process.start();
        ASSERT_TRUE(process.waitForStarted());
    }

    QTemporaryDir m_home;
};

TEST_F(RunnerProcessTest, SecondStartOpensAWindowInTheRunningInstance)
{
    QProcess first;
    QByteArray firstLog;
    start(first, {});
    const auto logHas = [&](const char* text) {
        firstLog += first.readAllStandardError();
        return firstLog.contains(text);
    };
    ASSERT_TRUE(test::runUntil([&]() { return logHas("ensureFileMenu installed"); }))
        << firstLog.constData();

    QProcess second;
    start(second, {"--new-window"});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);

    EXPECT_TRUE(test::runUntil(
        [&]() { return logHas("Tavora: new window opened — total app windows: 2"); }))
        << firstLog.constData();

    // A sign-in callback the system hands to another start goes to the running instance,
    // and its one-time code is never written to the log.
    QProcess third;
    start(third, {"tavora://login-callback?code=one-time-secret"});
    ASSERT_TRUE(third.waitForFinished(60000));
    EXPECT_EQ(third.exitCode(), 0);
    // Checked once the running instance has handled the link (and logged what it does).
    ASSERT_TRUE(test::runUntil([&]() { return logHas("a link was taken by a window"); }))
        << firstLog.constData();
    EXPECT_FALSE(logHas("one-time-secret"));
    EXPECT_FALSE(third.readAllStandardError().contains("one-time-secret"));

    first.terminate();
    EXPECT_TRUE(first.waitForFinished(60000));
}

} // namespace
