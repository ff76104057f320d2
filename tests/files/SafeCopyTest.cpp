// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/SafeCopy.h"
#include "FilesTestUtil.h"
#include "catalogue/CopyBatch.h"
#include "catalogue/ExchangeFolder.h"
#include "support/SmallTmpfs.h"

#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

using namespace lumetra;
using namespace lumetra::test;

namespace {

// Copies real files into temporary folders and checks what lands there. ExchangeFolder puts the
// day of the source before the name and must be prepared before files are added, while
// copyToFolder keeps the plain name. Both follow one rule: a file already in place is left alone,
// equal bytes count as copied, and different bytes go under a numbered name. Later tests hold that
// rule on a full disk, under kills at chosen points and over a batch of rows. This time, set on
// most sources, is where the prefix 2009.07.15. comes from.
const QDateTime kJulio(QDate(2009, 7, 15), QTime(10, 30, 0));

// Each test gets its own root, removed with the object. baul() ends in a slash so that a file name
// can be appended directly, while at() adds none at the end and callers write it where they need
// it.
struct Tree {
    QTemporaryDir dir;
    QString baul() const { return dir.path() + "/Lumetra-user/"; }
    QString at(const QString& rel) const { return dir.path() + '/' + rel; }
};

Result<CopyResult> copyKeepBoth(const QString& source, const QString& folder)
{
    return copyToFolder(source, folder);
}

} // namespace

TEST(SafeCopy, TheBaulCopyCarriesTheDayOfTheSourceAndKeepsItsTimeAndBytes)
{
    Tree t;
    // The distinct ending shows up a copy that lost its last bytes, which a run of equal bytes
    // would make harder to see in a failure.
    const QByteArray bytes = QByteArray(300000, 'x') + "end";
    writeFile(t.at("fotos/IMG_0001.JPG"), bytes, kJulio);
    ExchangeFolder baul(t.baul());
    ASSERT_TRUE(baul.prepare().ok());
    auto copied = baul.add(t.at("fotos/IMG_0001.JPG"));
    ASSERT_TRUE(copied.ok()) << copied.error().description();
    EXPECT_EQ(copied->outcome, CopyOutcome::Copied);
    EXPECT_EQ(QString::fromStdString(copied->target), t.baul() + "2009.07.15.IMG_0001.JPG");
    EXPECT_EQ(readFile(t.baul() + "2009.07.15.IMG_0001.JPG"), bytes);
    const struct stat src = lstatOf(t.at("fotos/IMG_0001.JPG"));
    const struct stat dst = lstatOf(t.baul() + "2009.07.15.IMG_0001.JPG");
    EXPECT_EQ(dst.st_mtim.tv_sec, src.st_mtim.tv_sec);
    EXPECT_EQ(dst.st_mtim.tv_nsec, src.st_mtim.tv_nsec);
    EXPECT_EQ(names(t.baul()), QStringList {"2009.07.15.IMG_0001.JPG"});
}

// The same file twice leaves one copy; another folder's file of the same name and day is another
// photo, kept under a free name beside the first.
TEST(SafeCopy, TheSameFileTwiceLeavesOneCopyAndTwoOfOneNameAndDayTwo)
{
    Tree t;
    writeFile(t.at("a/IMG_0001.JPG"), "first camera", kJulio);
    // One hour later is still 15 July, so both files ask for the same prefixed name and only their
    // bytes tell them apart.
    writeFile(t.at("b/IMG_0001.JPG"), "second camera", kJulio.addSecs(3600));
    ExchangeFolder baul(t.baul());
    ASSERT_TRUE(baul.prepare().ok());
    ASSERT_TRUE(baul.add(t.at("a/IMG_0001.JPG")).ok());
    ASSERT_TRUE(baul.add(t.at("a/IMG_0001.JPG")).ok());
    EXPECT_EQ(*baul.count(), 1);
    auto otra = baul.add(t.at("b/IMG_0001.JPG"));
    ASSERT_TRUE(otra.ok());
    EXPECT_EQ(otra->outcome, CopyOutcome::Renamed);
    EXPECT_EQ(*baul.count(), 2);
    EXPECT_EQ(readFile(t.baul() + "2009.07.15.IMG_0001.JPG"), "first camera");
    EXPECT_EQ(readFile(t.baul() + "2009.07.15.IMG_0001 (2).JPG"), "second camera");
    // The plain name holds the first camera's bytes, so the search must go on to the numbered
    // name, find equal bytes there and stop. Looking at the plain name alone would add a (3) on
    // every repeat.
    auto again = baul.add(t.at("b/IMG_0001.JPG"));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->outcome, CopyOutcome::Identical);
    EXPECT_EQ(*baul.count(), 2);
}

TEST(SafeCopy, ATargetNameThatIsNoRegularFileIsAnErrorAndStaysAsItWas)
{
    // make puts the obstacle at target. other is a path outside the destination folder, for the
    // links to point at.
    struct Case {
        const char* what;
        int expected;
        std::function<void(const QString& target, const QString& other)> make;
    };
    // A folder is reported as EISDIR, anything else that is not a regular file as EEXIST. The fifo
    // matters because a plain open for reading would wait for a writer, so its type has to be
    // known before its bytes are compared.
    const Case cases[] = {
        {"folder", EISDIR, [](const QString& target, const QString&) { QDir().mkpath(target + "/inside"); }},
        {"link to a file", EEXIST,
            [](const QString& target, const QString& other) {
                writeFile(other, "someone else's");
                ASSERT_EQ(::symlink(enc(other).c_str(), enc(target).c_str()), 0);
            }},
        {"dangling link", EEXIST,
            [](const QString& target, const QString& other) {
                ASSERT_EQ(::symlink(enc(other).c_str(), enc(target).c_str()), 0);
            }},
        {"fifo", EEXIST,
            [](const QString& target, const QString&) { ASSERT_EQ(::mkfifo(enc(target).c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        for (const bool baulCopy : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (baulCopy ? " in the Baúl" : " in a chosen folder"));
            Tree t;
            writeFile(t.at("fotos/IMG_0001.JPG"), "photo", kJulio);
            ExchangeFolder baul(t.baul());
            ASSERT_TRUE(baul.prepare().ok());
            const QString folder = baulCopy ? t.baul() : t.at("destino/");
            QDir().mkpath(folder);
            const QString target = folder + (baulCopy ? "2009.07.15.IMG_0001.JPG" : "IMG_0001.JPG");
            c.make(target, t.at("other.txt"));
            // Taken after the obstacle is in place, so the later comparison shows both that it
            // survived and that no numbered or temporary file was added beside it.
            const QStringList before = names(folder);
            const struct stat was = lstatOf(target);
            auto r = baulCopy ? baul.add(t.at("fotos/IMG_0001.JPG"))
                              : copyKeepBoth(t.at("fotos/IMG_0001.JPG"), folder);
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error().errnum, c.expected);
            EXPECT_EQ(QString::fromStdString(r.error().path), target);
            EXPECT_EQ(names(folder), before);
            const struct stat is = lstatOf(target);
            // The same inode and mode mean the obstacle was neither replaced by a new object nor
            // changed in place.
            EXPECT_EQ(is.st_ino, was.st_ino);
            EXPECT_EQ(is.st_mode, was.st_mode);
            // With the dangling link this file should not exist. Had the copy been written through
            // the link, it would now exist with the bytes "photo" and fail the comparison.
            if (QFileInfo::exists(t.at("other.txt"))) {
                EXPECT_EQ(readFile(t.at("other.txt")), "someone else's");
            }
        }
    }
}

TEST(SafeCopy, ChosenFolderKeepsADifferentFileOfTheSameNameAndNumbersTheCopy)
{
    Tree t;
    const QString dest = t.at("destino/");
    // These are the same bytes as cam3 has, but with a time 400 days earlier (10 June 2008), so
    // the later check can tell a file left alone from one that was given the source's time.
    writeFile(dest + "IMG_0001.JPG", "a different photo", kJulio.addDays(-400));
    writeFile(t.at("cam1/IMG_0001.JPG"), "camera one", kJulio);
    writeFile(t.at("cam2/IMG_0001.JPG"), "camera two", kJulio);
    writeFile(t.at("cam3/IMG_0001.JPG"), "a different photo", kJulio);

    auto one = copyKeepBoth(t.at("cam1/IMG_0001.JPG"), dest);
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(one->outcome, CopyOutcome::Renamed);
    EXPECT_EQ(QString::fromStdString(one->target), dest + "IMG_0001 (2).JPG");
    // The plain name and (2) are both taken by other bytes, so this copy moves on to (3).
    auto two = copyKeepBoth(t.at("cam2/IMG_0001.JPG"), dest);
    ASSERT_TRUE(two.ok());
    EXPECT_EQ(QString::fromStdString(two->target), dest + "IMG_0001 (3).JPG");
    // Copying again finds each one where it went, and writes nothing.
    auto again = copyKeepBoth(t.at("cam1/IMG_0001.JPG"), dest);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->outcome, CopyOutcome::Identical);
    EXPECT_EQ(QString::fromStdString(again->target), dest + "IMG_0001 (2).JPG");
    // The same bytes under the plain name count as copied; that file's time stays its own.
    auto same = copyKeepBoth(t.at("cam3/IMG_0001.JPG"), dest);
    ASSERT_TRUE(same.ok());
    EXPECT_EQ(same->outcome, CopyOutcome::Identical);
    EXPECT_EQ(QFileInfo(dest + "IMG_0001.JPG").lastModified(), kJulio.addDays(-400));

    // A blank sorts before a dot, so the numbered names come ahead of the plain one.
    EXPECT_EQ(names(dest), (QStringList {"IMG_0001 (2).JPG", "IMG_0001 (3).JPG", "IMG_0001.JPG"}));
    EXPECT_EQ(readFile(dest + "IMG_0001.JPG"), "a different photo");
    EXPECT_EQ(readFile(dest + "IMG_0001 (2).JPG"), "camera one");
    EXPECT_EQ(readFile(dest + "IMG_0001 (3).JPG"), "camera two");
}

TEST(SafeCopy, NumberedNames)
{
    // The number goes before the last dot. A dot at the very start does not begin an extension, so
    // .hidden is numbered at its end like a name without any dot.
    const std::pair<const char*, const char*> cases[] = {
        {"IMG_0001.JPG", "IMG_0001 (2).JPG"},
        {"README", "README (2)"},
        {".hidden", ".hidden (2)"},
        {"archivo.tar.gz", "archivo.tar (2).gz"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(numberedName(name, 2), expected);
    EXPECT_EQ(numberedName("a.b", 12), "a (12).b");
}

TEST(SafeCopy, SourceAndTargetThatAreOneFileAreSkipped)
{
    Tree t;
    writeFile(t.at("fotos/IMG_0001.JPG"), "photo", kJulio);
    // The source's own folder is the destination, so the wanted target is the source itself.
    // Treating it as an ordinary clash would leave a pointless (2) beside it.
    auto own = copyKeepBoth(t.at("fotos/IMG_0001.JPG"), t.at("fotos"));
    ASSERT_TRUE(own.ok());
    EXPECT_EQ(own->outcome, CopyOutcome::SameFile);
    EXPECT_EQ(names(t.at("fotos")), QStringList {"IMG_0001.JPG"});

    // A name that differs but leads to the same inode (a hard link) is the same file too.
    ExchangeFolder baul(t.baul());
    ASSERT_TRUE(baul.prepare().ok());
    ASSERT_EQ(
        ::link(enc(t.at("fotos/IMG_0001.JPG")).c_str(), enc(t.baul() + "2009.07.15.IMG_0001.JPG").c_str()),
        0);
    auto linked = baul.add(t.at("fotos/IMG_0001.JPG"));
    ASSERT_TRUE(linked.ok());
    EXPECT_EQ(linked->outcome, CopyOutcome::SameFile);
    // Both names share one inode, so truncating the target would have emptied the source as well.
    EXPECT_EQ(readFile(t.at("fotos/IMG_0001.JPG")), "photo");
}

TEST(SafeCopy, UnreadableOrMissingSourcesAndReadOnlyTargetsFailWithTheirFile)
{
    Tree t;
    // QTemporaryDir makes its folder for the owner alone. Without this the ordinary user could not
    // get past it, and the refusals below would come from the wrong place.
    ASSERT_EQ(::chmod(enc(t.dir.path()).c_str(), 0755), 0);
    writeFile(t.at("fotos/IMG_0001.JPG"), "photo", kJulio);
    writeFile(t.at("fotos/privada.jpg"), "private", kJulio);
    ASSERT_EQ(::chmod(enc(t.at("fotos/privada.jpg")).c_str(), 0600), 0);
    QDir().mkpath(t.at("solo_lectura"));
    ASSERT_EQ(::chmod(enc(t.at("solo_lectura")).c_str(), 0555), 0);
    QDir().mkpath(t.at("abierta"));
    // Open to everyone, so a refusal when copying into it can only come from the source.
    ASSERT_EQ(::chmod(enc(t.at("abierta")).c_str(), 0777), 0);

    auto missing = copyKeepBoth(t.at("fotos/borrada.jpg"), t.at("abierta"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().errnum, ENOENT);
    EXPECT_EQ(QString::fromStdString(missing.error().path), t.at("fotos/borrada.jpg"));

    auto folder = copyKeepBoth(t.at("fotos"), t.at("abierta"));
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().errnum, EISDIR);

    const std::string src = enc(t.at("fotos/IMG_0001.JPG"));
    const std::string priv = enc(t.at("fotos/privada.jpg"));
    const QString ro = t.at("solo_lectura");
    const QString open = t.at("abierta");
    // Exit codes: the errno seen, and 100 + what the path named (1 source, 2 target).
    EXPECT_EQ(asUnprivileged([&] {
        auto r = copyToFolder(QString::fromStdString(priv), open);
        // The result must fit in one number: the errno alone when the error names the source, and
        // 50 more when it names something else. A wrong path thus fails the comparison with EACCES
        // even if the errno was right.
        return r.ok() ? 0 : r.error().errnum + (r.error().path == priv ? 0 : 50);
    }),
        EACCES);
    EXPECT_EQ(asUnprivileged([&] {
        auto r = copyToFolder(QString::fromStdString(src), ro);
        // For a refused target the path must be that of the file to be created, not of the folder.
        return r.ok() ? 0 : r.error().errnum + (r.error().path == enc(ro + "/IMG_0001.JPG") ? 0 : 50);
    }),
        EACCES);
    EXPECT_TRUE(names(ro).isEmpty());
    EXPECT_TRUE(names(open).isEmpty());
}

TEST(SafeCopy, AFullDiskLeavesTheOldFileWholeAndNoTemporaryFile)
{
    // The disk holds 2 MiB and the photo is 1 MiB, so it fits until fill() takes the room away and
    // fits again after unfill().
    SmallTmpfs fs(2 << 20);
    if (!fs.valid())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    Tree t;
    const QByteArray big(1 << 20, 'n');
    writeFile(t.at("fotos/IMG_0001.JPG"), big, kJulio);
    const QString disk = QString::fromStdString(fs.path());
    ExchangeFolder baul(disk + "/Lumetra-user/");
    ASSERT_TRUE(baul.prepare().ok());
    writeFile(baul.path() + "2009.07.15.IMG_0001.JPG", "old copy");
    writeFile(disk + "/destino/IMG_0001.JPG", "old photo");
    fs.fill(256 << 10);

    auto intoBaul = baul.add(t.at("fotos/IMG_0001.JPG"));
    ASSERT_FALSE(intoBaul.ok());
    EXPECT_EQ(intoBaul.error().errnum, ENOSPC);
    // The old copy has other bytes and keeps the plain name, so the copy that ran out of room was
    // the numbered one, and the error names that.
    EXPECT_EQ(QString::fromStdString(intoBaul.error().path), baul.path() + "2009.07.15.IMG_0001 (2).JPG");
    EXPECT_EQ(readFile(baul.path() + "2009.07.15.IMG_0001.JPG"), "old copy");
    EXPECT_EQ(names(baul.path()), QStringList {"2009.07.15.IMG_0001.JPG"});

    auto chosen = copyKeepBoth(t.at("fotos/IMG_0001.JPG"), disk + "/destino");
    ASSERT_FALSE(chosen.ok());
    EXPECT_EQ(chosen.error().errnum, ENOSPC);
    EXPECT_EQ(names(disk + "/destino"), QStringList {"IMG_0001.JPG"});
    EXPECT_EQ(readFile(disk + "/destino/IMG_0001.JPG"), "old photo");

    fs.unfill();
    // The same object is used again after its failure: a failed add must not keep later ones from
    // working, and the (2) that was not written is still free.
    ASSERT_TRUE(baul.add(t.at("fotos/IMG_0001.JPG")).ok());
    EXPECT_EQ(readFile(baul.path() + "2009.07.15.IMG_0001.JPG"), "old copy");
    EXPECT_EQ(readFile(baul.path() + "2009.07.15.IMG_0001 (2).JPG"), big);
}

namespace {

// Handed as a void pointer to both callbacks below. oldBytes is what stands under the plain name
// before the copy, and newBytes is the whole source. folder must end in a slash because names are
// appended to it.
struct KillJob {
    QString source;
    QString folder;
    bool baul;
    QByteArray oldBytes;
    QByteArray newBytes;
};

// The work that gets killed: 0 means copied and 2 means any failure. A chosen folder has no
// prepare() step, so leftovers of earlier copies are cleared explicitly before copying.
int copyOnce(void* arg)
{
    auto* job = static_cast<KillJob*>(arg);
    if (job->baul) {
        ExchangeFolder f(job->folder);
        return f.prepare().ok() && f.add(job->source).ok() ? 0 : 2;
    }
    removeStaleCopies(enc(job->folder));
    return copyToFolder(job->source, job->folder).ok() ? 0 : 2;
}

// Looks at the folder after each run. A killed run may leave no numbered copy, but one that exists
// must be complete; a run that was not killed must have produced it. The bytes are checked before
// the clean-up, so that removeStaleCopies cannot hide a damaged result, and the names after it.
void expectOldOrWhole(int n, bool killed, void* arg)
{
    auto* job = static_cast<KillJob*>(arg);
    // The file that was there is never touched; the numbered copy is absent or whole.
    const QString prefix = job->baul ? "2009.07.15." : "";
    EXPECT_EQ(readFile(job->folder + prefix + "IMG_0001.JPG"), job->oldBytes) << "step " << n;
    const QString numbered = job->folder + prefix + "IMG_0001 (2).JPG";
    if (QFileInfo::exists(numbered)) {
        EXPECT_EQ(readFile(numbered), job->newBytes) << "step " << n;
    }
    if (!killed) {
        EXPECT_EQ(readFile(numbered), job->newBytes);
    }
    // The next copy into the folder clears what the killed one left.
    removeStaleCopies(enc(job->folder));
    for (const QString& name : names(job->folder))
        EXPECT_FALSE(name.startsWith(".lumetra-")) << "step " << n << " left " << name.toStdString();
}

} // namespace

TEST(SafeCopy, AKillAtAnyStepLeavesTheOldFileOrTheWholeCopy)
{
    Tree t;
    KillJob job;
    // The tail tells a complete copy from one that stopped at exactly 3 MiB.
    job.newBytes = QByteArray(3 << 20, 'n') + "tail";
    job.oldBytes = "old bytes";
    job.source = t.at("fotos/IMG_0001.JPG");
    writeFile(job.source, job.newBytes, kJulio);
    struct Run {
        bool baul;
        std::vector<const char*> points;
    };
    const Run runs[] = {
        {true, {"copy-data", "atomic-before-sync", "copy-before-link", "copy-after-link"}},
        {false, {"copy-data", "atomic-before-sync", "copy-before-link", "copy-after-link"}},
    };
    for (const Run& run : runs) {
        for (const char* point : run.points) {
            SCOPED_TRACE(std::string(point) + (run.baul ? " into the Baúl" : " into a chosen folder"));
            job.baul = run.baul;
            job.folder = run.baul ? t.baul() : t.at("destino/");
            // Start afresh for each point. A numbered copy left from the previous point would be
            // found identical, nothing would be written, and the point would not be reached.
            QDir(job.folder).removeRecursively();
            QDir().mkpath(job.folder);
            ::chmod(enc(job.folder).c_str(), 0700);
            // The old file takes the name the copy wants, which forces the copy to the (2) name
            // that expectOldOrWhole looks for.
            writeFile(job.folder + (run.baul ? "2009.07.15.IMG_0001.JPG" : "IMG_0001.JPG"), job.oldBytes);
            const int kills = killAtEachStep(point, copyOnce, &job, expectOldOrWhole, &job);
            // Without this check, a misspelt or removed point would let the test pass with no kill
            // at all.
            EXPECT_GE(kills, 1) << point << " was never reached";
        }
    }
}

TEST(CopyBatch, RowsBeforeAFailureAreDoneAndTheWalkStopsAtItOrGoesOnWhenAsked)
{
    for (const bool keepGoing : {false, true}) {
        SCOPED_TRACE(keepGoing ? "going on" : "stopping");
        Tree t;
        const QString dest = t.at("destino/");
        QDir().mkpath(dest);
        // Other bytes under the name that row 3 wants, so that row is done as a renamed copy,
        // which makes outcome.renamed 1.
        writeFile(dest + "IMG_3.JPG", "another photo");
        for (const char* name : {"IMG_2.JPG", "IMG_3.JPG", "IMG_9.JPG"})
            writeFile(t.at("fotos/") + name, name, kJulio);
        std::vector<qint64> done, failed;
        int events = 0;
        BatchSteps steps;
        steps.keepGoing = keepGoing;
        steps.path = [&](qint64 row) { return t.at("fotos/IMG_%1.JPG").arg(row); };
        steps.begin = [&](const QString& source) { return beginCopyToFolder(source, dest, false); };
        steps.done = [&](qint64 row, const CopyResult&) { done.push_back(row); };
        steps.failed = [&](qint64 row, const SysError&) { failed.push_back(row); };
        steps.events = [&] { ++events; };
        // The missing row has one after it, which is what tells the two modes apart: row 9 is
        // copied when going on and not tried when stopping. The error is reported in both.
        const qint64 rows[] = {2, 3, 7, 9}; // IMG_7.JPG is missing
        const BatchOutcome outcome = copyRows(rows, steps);
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(QString::fromStdString(outcome.error->path), t.at("fotos/IMG_7.JPG"));
        EXPECT_EQ(outcome.renamed, 1);
        EXPECT_EQ(failed, std::vector<qint64> {7});
        if (keepGoing) {
            EXPECT_EQ(done, (std::vector<qint64> {2, 3, 9}));
            EXPECT_EQ(names(dest), (QStringList {"IMG_2.JPG", "IMG_3 (2).JPG", "IMG_3.JPG", "IMG_9.JPG"}));
        } else {
            EXPECT_EQ(done, (std::vector<qint64> {2, 3}));
            EXPECT_EQ(names(dest), (QStringList {"IMG_2.JPG", "IMG_3 (2).JPG", "IMG_3.JPG"}));
        }
        // One call for each row done and none for the failed one: two when stopping, three when
        // going on.
        EXPECT_EQ(events, int(done.size()));
    }
}
