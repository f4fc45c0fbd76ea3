#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "default.warning=false");
    // No test may reach a real printer, nor find one that announces itself on the network.
    qputenv("CUPS_SERVER", "/dev/null");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/dev/null");
    testing::InitGoogleMock(&argc, argv);
    const QApplication application(argc, argv);
    // What a program writes where it was started, such as the error log of a start that failed, stays out of the
    // directory that the tests were run from.
    const QTemporaryDir startingPlace;
    if (!startingPlace.isValid() || !QDir::setCurrent(startingPlace.path()))
        return 1;
    return RUN_ALL_TESTS();
}
