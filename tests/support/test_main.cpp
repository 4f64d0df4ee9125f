// Shared main of every test executable: one QApplication on the offscreen
// platform and a fixed time zone, so that local-time texts are reproducible.
#include <QApplication>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "Europe/Berlin");
    tzset();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("TavoraTests");
    QApplication::setApplicationName("tavora-tests");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
