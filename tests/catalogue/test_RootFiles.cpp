// SPDX-License-Identifier: GPL-3.0-or-later
// Where a root's catalogue, settings and help page live: in the root when it can be written, in
// the user's cache otherwise.
#include "TestUtil.h"
#include "catalogue/RootFiles.h"
#include "support/SmallTmpfs.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace lumetra;
using namespace lumetra::test;

namespace {

// Reads the variable on each call, so it follows whatever the process has set by then. cleanPath
// drops a final slash: "/tmp/c/" and "/tmp/c" both give "/tmp/c/lumetra/".
QString fBaseCache()
{
    return QDir::cleanPath(qEnvironmentVariable("XDG_CACHE_HOME")) + QStringLiteral("/lumetra/");
}

} // namespace

TEST(RootFiles, AWritableOrMissingRootKeepsItsFilesInItself)
{
    QTemporaryDir dir;
    const QString raiz = dir.path() + QLatin1Char('/');
    // The same root is given without and with its final slash. Both must come out with exactly
    // one, or the file names joined to the folder would run into its name.
    for (const QString& r : {dir.path(), raiz}) {
        const RootFiles a = rootFiles(r);
        EXPECT_EQ(a.folder, raiz);
        EXPECT_FALSE(a.inCache());
        EXPECT_TRUE(a.treeWritable && a.filesWritable);
        EXPECT_EQ(a.catalogue(), raiz + "Lumetra.dat");
        EXPECT_EQ(a.settings(), raiz + "Lumetra.ini");
        EXPECT_EQ(a.helpPage(), raiz + "Ayuda_Lumetra.htm");
    }
    // Nothing creates "falta": the answer names the folder, and being absent must not be taken for
    // being read-only.
    const RootFiles falta = rootFiles(raiz + "falta");
    EXPECT_EQ(falta.folder, raiz + "falta/");
    EXPECT_FALSE(QFileInfo::exists(cacheFolderOf(raiz + "falta")))
        << "no cache folder for a root that is not there";
}

TEST(RootFiles, CacheFoldersAreOnePerRootAndSayWhichRoot)
{
    const QString base = fBaseCache();
    // The readable part of the name is the root's last folder. Spaces and parentheses turn into
    // one underscore each, so "Mis fotos (2009)" gives "Mis_fotos__2009_", while ñ is kept. "/"
    // has no last folder and gets "raiz".
    struct Caso {
        const char* raiz;
        const char* comienzo;
    } casos[] = {
        {"/media/cdrom/fotos/", "fotos-"},
        {"/srv/nas/fotos", "fotos-"},
        {"/home/ana/Mis fotos (2009)/", "Mis_fotos__2009_-"},
        {"/home/ana/Año 2009/", "Año_2009-"},
        {"/", "raiz-"},
    };
    QStringList vistas;
    for (const Caso& c : casos) {
        const QString carpeta = cacheFolderOf(QString::fromUtf8(c.raiz));
        EXPECT_TRUE(carpeta.startsWith(base + QString::fromUtf8(c.comienzo))) << qPrintable(carpeta);
        // Sixteen characters follow the readable part, then the slash: for "fotos-" that is the
        // base plus 6 + 16 + 1. Sizes are taken on QString, where ñ counts as one; in UTF-8 it
        // would be two.
        EXPECT_EQ(carpeta.size(), base.size() + QString::fromUtf8(c.comienzo).size() + 16 + 1);
        EXPECT_TRUE(carpeta.endsWith('/'));
        // The first two roots both begin "fotos-", so only the sixteen characters can keep them
        // apart.
        EXPECT_FALSE(vistas.contains(carpeta)) << "two roots share " << qPrintable(carpeta);
        vistas << carpeta;
    }
    EXPECT_EQ(cacheFolderOf("/srv/nas/fotos"), cacheFolderOf("/srv/nas/fotos/"));
}

TEST(RootFiles, AReadOnlyTreeKeepsItsFilesInTheCacheStartingFromTheOnesItCarries)
{
    SmallTmpfs fs(1 << 20);
    if (!fs.valid())
        GTEST_SKIP() << "no tmpfs to mount";
    const QString raiz = QString::fromStdString(fs.path()) + QLatin1Char('/');
    // Both files have to be written before the remount, and they are what the cache copies are
    // compared with later.
    writeFile(raiz + "Lumetra.ini", "[GENERAL]\r\nFOTOVIDEO=0\r\n");
    writeFile(raiz + "Lumetra.dat", raiz.toUtf8() + "a.jpg\r\n2009/07/15 18:30:00\r\n 1 \r\n");
    ASSERT_TRUE(fs.remountReadOnly());

    // A reader before the tree was ever opened: nothing is created, the tree's own files are read.
    const RootFiles leido = rootFiles(raiz, RootUse::Read);
    EXPECT_EQ(leido.folder, raiz);
    EXPECT_FALSE(leido.treeWritable || leido.filesWritable);
    // Has to be checked before the next call: without RootUse::Read, rootFiles makes this folder.
    EXPECT_FALSE(QFileInfo::exists(cacheFolderOf(raiz)));
    EXPECT_TRUE(hasCatalogue(raiz));

    const RootFiles a = rootFiles(raiz);
    ASSERT_TRUE(a.inCache());
    EXPECT_EQ(a.folder, cacheFolderOf(raiz));
    EXPECT_TRUE(
        a.folder.startsWith(fBaseCache() + QFileInfo(QString::fromStdString(fs.path())).fileName() + '-'));
    // True just for the call that made the folder; the second call, b, finds it there and says
    // false.
    EXPECT_TRUE(a.created);
    EXPECT_FALSE(a.treeWritable);
    EXPECT_TRUE(a.filesWritable);
    EXPECT_EQ(readFile(a.settings()), readFile(raiz + "Lumetra.ini"));
    EXPECT_EQ(readFile(a.catalogue()), readFile(raiz + "Lumetra.dat"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(a.folder).constData(), &st), 0);
    // The mask leaves the nine permission bits: the owner has full access, group and others none.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The cache copy is the root's from then on: the tree's own file no longer overrides it.
    writeFile(a.settings(), "[GENERAL]\r\nFOTOVIDEO=1\r\n");
    const RootFiles b = rootFiles(raiz);
    EXPECT_EQ(b.folder, a.folder);
    EXPECT_FALSE(b.created);
    EXPECT_EQ(readFile(b.settings()), "[GENERAL]\r\nFOTOVIDEO=1\r\n");
    // Readers now find the cache copy too.
    EXPECT_EQ(rootFiles(raiz, RootUse::Read).folder, a.folder);
    // The tree still carries its own Lumetra.dat, so a true here would mean that hasCatalogue had
    // gone back to it.
    QFile::remove(a.catalogue());
    EXPECT_FALSE(hasCatalogue(raiz)) << "the cache copy is the root's catalogue, not the tree's";
}

TEST(RootFiles, AnotherUsersFolderGoesToTheCacheOfWhoeverOpensIt)
{
    if (!fSomosRoot())
        GTEST_SKIP() << "needs to switch to another user";
    QTemporaryDir dir;
    // QTemporaryDir makes its folder for the owner alone, so it must be opened before another user
    // can reach anything inside. With 0755 that user can enter and read but not write, which is
    // the case wanted.
    fAbrirATodos(dir.path(), 0755);
    const QString raiz = dir.path() + "/ajena/";
    ASSERT_TRUE(QDir().mkpath(raiz));
    fAbrirATodos(raiz, 0755);
    const QString cache = dir.path() + "/cache";
    ASSERT_TRUE(QDir().mkpath(cache));
    // This one must accept the other user's writes, as rootFiles has to make lumetra/ajena-... in
    // it.
    fAbrirATodos(cache);
    const int r = asNobody([&] {
        // Must come before rootFiles, which takes the cache's place from this variable.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        const RootFiles a = rootFiles(raiz);
        // asNobody hands back an int, so the five conditions are folded into 0 or 1 and the
        // assertion is made outside.
        return a.inCache() && a.folder.startsWith(cache + "/lumetra/ajena-") && QFileInfo(a.folder).isDir()
                && !a.treeWritable && a.filesWritable
            ? 0
            : 1;
    });
    EXPECT_EQ(r, 0);
}
