// SPDX-License-Identifier: GPL-3.0-or-later
// "Abrir carpeta contenedora" asks the file manager, over the session bus, to show the file selected:
// on a private bus, first with no file manager (the request fails at once, so the caller opens the
// folder), then with a stand-in that records what it was asked.

#include "platform/QtPlatform.h"

#include <QDBusConnection>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <mutex>

namespace {

class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList fPedidos()
    {
        std::lock_guard<std::mutex> l(m);
        return pedidos;
    }

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        (void)startupId;
        std::lock_guard<std::mutex> l(m);
        pedidos << uris;
    }

private:
    std::mutex m;
    QStringList pedidos;
};

TEST(ShowInFolder, AsksTheFileManagerOverTheSessionBus)
{
    // A session bus of the test's own.
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (!bus.waitForStarted(5000))
        GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    const QByteArray direccion = bus.readLine().trimmed();
    ASSERT_FALSE(direccion.isEmpty());
    // The program's own connection is made on first use, from this address.
    qputenv("DBUS_SESSION_BUS_ADDRESS", direccion);

    lumetra::QtPlatform platform;
    const QString archivo = QStringLiteral("/fotos/año 2009/IMG 1#.JPG");
    // With no file manager on the bus the request fails at once, unless the bus can start one.
    if (!QFile::exists(QStringLiteral("/usr/share/dbus-1/services/org.freedesktop.FileManager1.service"))) {
        EXPECT_FALSE(platform.fMostrarEnCarpeta(archivo));
    }

    // The stand-in answers on a thread of its own, since the request waits for the reply.
    QThread hilo;
    FileManager gestor;
    gestor.moveToThread(&hilo);
    hilo.start();
    {
        QDBusConnection c
            = QDBusConnection::connectToBus(QString::fromUtf8(direccion), QStringLiteral("gestor"));
        ASSERT_TRUE(c.isConnected());
        ASSERT_TRUE(c.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        ASSERT_TRUE(c.registerObject(
            QStringLiteral("/org/freedesktop/FileManager1"), &gestor, QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(platform.fMostrarEnCarpeta(archivo));
        EXPECT_EQ(
            gestor.fPedidos(), QStringList {QStringLiteral("file:///fotos/a%C3%B1o%202009/IMG%201%23.JPG")});
        c.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("gestor"));
    hilo.quit();
    hilo.wait();
    bus.kill();
    bus.waitForFinished();
}

} // namespace

#include "ShowInFolderTest.moc"
