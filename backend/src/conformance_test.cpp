#include "test_backend.h"

#include "tests/support/test_support.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace tavora::backend::test {
namespace {

class ConformanceTest : public BackendTest {
protected:
    BackendOptions options() override
    {
        BackendOptions options = BackendTest::options();
        options.storageDir = m_files.filePath(QStringLiteral("storage"));
        options.maxBodyBytes = 1024 * 1024;
        return options;
    }
};

// The hosted backend's stock JavaScript client, unchanged, through tables, storage and
// realtime. scripts/setup installs Node and the client; in CI a missing one fails the test.
TEST_F(ConformanceTest, TheStockJavaScriptClientPassesItsChecksUnchanged)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString modules = conformanceModulesDir();
    if (node.isEmpty() || modules.isEmpty()) {
        const char* problem = "node or the stock client is missing; scripts/setup installs them";
        if (qEnvironmentVariable("CI") == QLatin1String("true")) {
            FAIL() << problem;
        }
        GTEST_SKIP() << problem;
    }
    // Beside its modules, where node looks for them.
    const QString script = modules + QStringLiteral("/conformance.mjs");
    QFile::remove(script);
    ASSERT_TRUE(QFile::copy(conformanceScript(), script));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(node,
                  {script, m_backend->publicUrl(), QString::fromLatin1(m_backend->anonKey())});
    ASSERT_TRUE(tavora::test::runUntil(
        [&process] { return process.state() == QProcess::NotRunning; }, std::chrono::minutes(3)));
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String(" passed, 0 failed"))) << output.toStdString();
}

} // namespace
} // namespace tavora::backend::test
