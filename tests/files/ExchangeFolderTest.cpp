// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/ExchangeFolder.h"
#include "FilesTestUtil.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>

using namespace lumetra;
using namespace lumetra::test;

// Checks ExchangeFolder and fBorrarArchivo on real folders made for each test. The folder's path
// is built from the login name, its state is judged by check(), and count(), prepare() and empty()
// must give the same verdict as check(). Counting and emptying are then tried on a mixture of
// plain, read-only, hidden and nested files. The deleting function is tested by itself with a
// single path and with a pattern.
TEST(ExchangeFolder, ItsNameCarriesTheLoginNameNotTheEnvironments)
{
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    const QByteArray oldUser = qgetenv("USER");
    // A name that differs from the login: if the environment were read, it would show up in the
    // paths below.
    qputenv("USER", "alguien_que_no_soy");
    EXPECT_EQ(ExchangeFolder::defaultPath("/var/tmp/"), QString("/var/tmp/Lumetra-") + pw->pw_name + '/');
    // With or without its slash the parent folder gives the same path, and an empty parent falls
    // back to /tmp.
    EXPECT_EQ(ExchangeFolder::defaultPath("/var/tmp"), QString("/var/tmp/Lumetra-") + pw->pw_name + '/');
    EXPECT_EQ(ExchangeFolder::defaultPath(""), QString("/tmp/Lumetra-") + pw->pw_name + '/');
    // The variable belongs to the whole test process, so it is put back for the tests that follow.
    qputenv("USER", oldUser);
}

TEST(ExchangeFolder, OnlyARealFolderOfOursThatNobodyElseCanWriteIsUsed)
{
    // One state in which the path may be found, with the verdict expected for it.
    struct Case {
        const char* what;
        // Builds that state before the object exists. The first path has no slash at its end, and
        // the second is where the link rows point.
        std::function<void(const QString& path, const QString& elsewhere)> make;
        bool usable;
        const char* why; // what the refusal says after the path
    };
    const Case cases[] = {
        {"missing: made, private", [](const QString&, const QString&) {}, true, ""},
        {"ours, 0755",
            [](const QString& p, const QString&) { QDir().mkpath(p), ::chmod(enc(p).c_str(), 0755); }, true,
            ""},
        {"group-writable",
            [](const QString& p, const QString&) { QDir().mkpath(p), ::chmod(enc(p).c_str(), 0770); }, false,
            " es una carpeta en la que también escriben otros usuarios."},
        {"world-writable",
            [](const QString& p, const QString&) { QDir().mkpath(p), ::chmod(enc(p).c_str(), 01777); }, false,
            " es una carpeta en la que también escriben otros usuarios."},
        {"a link to a folder of ours",
            [](const QString& p, const QString& e) {
                // The target is private and ours, so the link itself is the one reason left to
                // refuse.
                QDir().mkpath(e);
                ::chmod(enc(e).c_str(), 0700);
                ::symlink(enc(e).c_str(), enc(p).c_str());
            },
            false, " es un enlace simbólico, no una carpeta tuya."},
        {"a dangling link",
            [](const QString& p, const QString& e) { ::symlink(enc(e).c_str(), enc(p).c_str()); }, false,
            " es un enlace simbólico, no una carpeta tuya."},
        {"a file", [](const QString& p, const QString&) { writeFile(p, "x"); }, false,
            " no es una carpeta tuya, sino un archivo."},
        {"another user's folder",
            [](const QString& p, const QString&) {
                // Giving a folder away takes root. As root it goes to user 65534 and must be
                // refused; otherwise the chown names ourselves, the folder stays ours at 0700, and
                // the row expects it to be usable.
                QDir().mkpath(p);
                ::chmod(enc(p).c_str(), 0700);
                ::chown(enc(p).c_str(), ::geteuid() == 0 ? 65534 : ::geteuid(), -1);
            },
            ::geteuid() != 0, " no es una carpeta tuya: es de otro usuario."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.path() + "/Lumetra-user";
        const QString elsewhere = dir.path() + "/theirs";
        c.make(path, elsewhere);
        // With a slash at the end, lstat follows a link. The link rows can be refused as links
        // just when the bare name is examined.
        ExchangeFolder baul(path + '/');
        EXPECT_EQ(baul.check().ok(), c.usable);
        EXPECT_EQ(baul.count().ok(), c.usable);
        EXPECT_EQ(baul.prepare().ok(), c.usable);
        EXPECT_EQ(baul.empty().ok(), c.usable);
        if (const Status st = baul.check(); !st) {
            EXPECT_EQ(ExchangeFolder::describe(st.error()), path + QString::fromUtf8(c.why));
        }
        if (c.usable) {
            // The mask 022 holds the write bits of group and others, and both must be clear. A
            // folder of mode 0755 passes, since 0755 & 022 is 0.
            EXPECT_EQ(lstatOf(path).st_mode & 022, 0u);
        }
        // Whatever the name led to was not written into.
        if (QFileInfo(elsewhere).isDir()) {
            EXPECT_TRUE(names(elsewhere).isEmpty());
        }
        // In the dangling link's row, writing through the link would create a plain file at this
        // path.
        EXPECT_FALSE(QFileInfo::exists(elsewhere) && !QFileInfo(elsewhere).isDir());
    }
}

TEST(ExchangeFolder, CountsTheFilesDirectlyInItAndEmptiesThemAll)
{
    QTemporaryDir dir;
    ExchangeFolder baul(dir.path() + "/Lumetra-user/");
    ASSERT_TRUE(baul.check().ok());
    EXPECT_EQ(*baul.count(), 0);
    writeFile(baul.path() + "2009.07.15.a.jpg", "a");
    writeFile(baul.path() + "2009.07.15.b.jpg", "b");
    // Deleting needs write permission on the folder, not on the file, so a read-only copy has to
    // go like the others.
    ASSERT_EQ(::chmod(enc(baul.path() + "2009.07.15.b.jpg").c_str(), 0444), 0);
    writeFile(baul.path() + "sub/inner.jpg", "inner");
    writeFile(baul.path() + ".lumetra-AbC123", "half a copy");
    // The two photos count; the file inside sub and the hidden, half-written one do not.
    EXPECT_EQ(*baul.count(), 2);

    ASSERT_TRUE(baul.empty().ok());
    EXPECT_EQ(*baul.count(), 0);
    // Emptying removes more than was counted: the hidden file goes too, while the subfolder and
    // its contents stay.
    EXPECT_EQ(names(baul.path()), QStringList {"sub"});
    EXPECT_EQ(names(baul.path() + "sub"), QStringList {"inner.jpg"});
    // Emptying an empty Baúl is no error.
    EXPECT_TRUE(baul.empty().ok());
}

TEST(ExchangeFolder, BorrarArchivoTakesAPathOrEveryFileOfAFolder)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/a.jpg", "a");
    writeFile(dir.path() + "/b.jpg", "b");
    ASSERT_EQ(::chmod(enc(dir.path() + "/b.jpg").c_str(), 0444), 0);
    writeFile(dir.path() + "/sub/c.jpg", "c");
    EXPECT_TRUE(fBorrarArchivo(dir.path() + "/a.jpg"));
    // The file is gone by now, and deleting something that is missing returns false.
    EXPECT_FALSE(fBorrarArchivo(dir.path() + "/a.jpg"));
    // A path that names a folder is refused, and the listing further down shows it is still there.
    EXPECT_FALSE(fBorrarArchivo(dir.path() + "/sub"));
    // The pattern takes the files directly in the folder, here the read-only b.jpg, and leaves sub
    // alone.
    EXPECT_TRUE(fBorrarArchivo(dir.path() + "/*.*"));
    EXPECT_EQ(names(dir.path()), QStringList {"sub"});
    EXPECT_EQ(names(dir.path() + "/sub"), QStringList {"c.jpg"});
    EXPECT_FALSE(fBorrarArchivo(dir.path() + "/missing/*.*"));
}
