// SPDX-License-Identifier: GPL-3.0-or-later
// A photo and its Google Takeout sidecar are renamed by a correction as one unit: both or neither,
// journaled and undone together, and after a crash at any step found both under their old names or
// both under their new ones.
#include "DatefixFixture.h"
#include "dates/TakeoutSidecar.h"
#include "support/SmallTmpfs.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace lumetra;
using test::DatefixRoot;
using test::onDisk;

namespace {

std::int64_t at(const char16_t* text)
{
    const std::optional<std::int64_t> t = dateTextToEpoch(text);
    EXPECT_TRUE(t);
    return t.value_or(0);
}

QByteArray sidecarText(int i)
{
    return R"({"title": "x", "photoTakenTime": {"timestamp": ")" + QByteArray::number(1247682600 + i)
        + R"("}})";
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

std::optional<std::string> pairedSidecar(const QString& photo)
{
    const std::optional<dates::Sidecar> s = dates::locateSidecar(QFile::encodeName(photo).toStdString());
    if (!s)
        return std::nullopt;
    return s->path;
}

class TakeoutRenameTest : public ::testing::Test {
protected:
    void SetUp() override { test::useMadridTime(); }
};

TEST_F(TakeoutRenameTest, EachSidecarFormFollowsItsPhotoUnderItsWholeFirstFormAndComesBackOnUndo)
{
    DatefixRoot r(0);
    const std::int64_t t = at(u"15/03/2008 12:00:00");
    const QString dir = r.root + "a/";
    const QString mid = QString(40, QLatin1Char('m')) + ".jpg"; // its newer suffix is cut, ".json" is not
    const QString big = QString(50, QLatin1Char('b')) + ".jpg"; // both are cut, to the same name
    const struct {
        const char* form;
        QString photo, sidecar;
        const char* suffix; // the new sidecar's: the photo's new name and this
    } cases[] = {
        {"F.supplemental-metadata.json", "p1.jpg", "p1.jpg.supplemental-metadata.json",
            ".supplemental-metadata.json"},
        {"F.json", "p2.jpg", "p2.jpg.json", ".json"},
        {"newer suffix cut", mid, (mid + ".supplemental-metadata").left(46) + ".json",
            ".supplemental-metadata.json"},
        {"whole name cut", big, big.left(46) + ".json", ".json"},
        {"duplicate, F.json form", "p3(1).jpg", "p3.jpg(1).json", ".json"},
        {"duplicate, newer form", "p4(2).jpg", "p4.jpg.supplemental-metadata(2).json",
            ".supplemental-metadata.json"},
        {"name without extension", "p5.mp4", "p5.json", ".json"},
        {"edited copy, original gone", "p6-edited.jpg", "p6.jpg.json", ".json"},
        {"accented long name", QString::fromUtf8("ñ") + QString(40, QLatin1Char('n')) + ".jpg",
            (QString::fromUtf8("ñ") + QString(40, QLatin1Char('n')) + ".jpg.supplemental-metadata").left(46)
                + ".json",
            ".supplemental-metadata.json"},
    };
    std::vector<FileCorrection> plan;
    int i = 0;
    for (const auto& c : cases) {
        write(dir + c.photo, "photo " + QByteArray::number(i));
        write(dir + c.sidecar, sidecarText(i++));
        ASSERT_EQ(pairedSidecar(dir + c.photo), QFile::encodeName(dir + c.sidecar).toStdString()) << c.form;
        plan.push_back({dir + c.photo, prefixedPath(dir + c.photo, t), {t, 0}});
    }
    // An edited copy beside its original leaves the original its sidecar.
    write(dir + "p7.jpg", "original");
    write(dir + "p7.jpg.json", sidecarText(99));
    write(dir + "p7-edited.jpg", "edited");
    plan.push_back({dir + "p7-edited.jpg", prefixedPath(dir + "p7-edited.jpg", t), {t, 0}});

    DateCorrection fix = r.correction();
    Result<CorrectionReport> report = fix.correct(plan);
    ASSERT_TRUE(report) << report.error().description();
    EXPECT_EQ(report->doneCount(), int(plan.size()));
    i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const QString newPhoto = plan[size_t(i)].newPath;
        const QString newSidecar = newPhoto + QLatin1String(c.suffix);
        EXPECT_FALSE(QFile::exists(dir + c.sidecar));
        EXPECT_EQ(onDisk(newSidecar).bytes, sidecarText(i));
        // Found again by the pairing, by the first name it looks for with that suffix.
        EXPECT_EQ(pairedSidecar(newPhoto), QFile::encodeName(newSidecar).toStdString());
        EXPECT_EQ(dates::sidecarNames(QFile::encodeName(newPhoto.mid(dir.size())).toStdString())
                      .at(std::string_view(c.suffix) == ".json" ? 1 : 0),
            QFile::encodeName(newSidecar.mid(dir.size())).toStdString());
        ++i;
    }
    EXPECT_EQ(onDisk(dir + "p7.jpg.json").bytes, sidecarText(99));
    EXPECT_TRUE(QFile::exists(plan.back().newPath));

    // The journal names each sidecar beside its photo.
    QFile j(fix.journalPath());
    ASSERT_TRUE(j.open(QIODevice::ReadOnly));
    EXPECT_EQ(j.readAll().count("\nS "), qsizetype(std::size(cases)));

    Result<CorrectionReport> undo = fix.undoLast();
    ASSERT_TRUE(undo) << undo.error().description();
    EXPECT_EQ(undo->doneCount(), int(plan.size()));
    i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(onDisk(dir + c.photo).bytes, "photo " + QByteArray::number(i));
        EXPECT_EQ(onDisk(dir + c.sidecar).bytes, sidecarText(i));
        EXPECT_FALSE(QFile::exists(plan[size_t(i)].newPath + QLatin1String(c.suffix)));
        ++i;
    }
    EXPECT_TRUE(QFile::exists(dir + "p7-edited.jpg"));
}

// Either new name taken (by a file there, or by another photo of the same run that takes the sidecar
// they share): neither is renamed, nor is the time changed, and the file counts as failed.
TEST_F(TakeoutRenameTest, ATakenNameLeavesThePhotoAndItsSidecarAsTheyWere)
{
    DatefixRoot r(4);
    const std::int64_t t = at(u"15/03/2008 12:00:00");
    std::vector<FileCorrection> plan = r.plan(t);
    for (int i = 0; i < 4; ++i)
        write(r.paths[size_t(i)] + ".json", sidecarText(i));
    write(plan[1].newPath + ".json", "someone else's"); // the sidecar's new name is taken
    // Two photos paired with one sidecar (the name without its extension): the first takes it.
    const QString shared = r.root + "a/clip.json", still = r.root + "a/clip.jpg",
                  video = r.root + "a/clip.mp4";
    write(shared, sidecarText(7));
    write(still, "still");
    write(video, "video");
    plan.push_back({still, prefixedPath(still, t), {t, 0}});
    plan.push_back({video, prefixedPath(video, t), {t, 0}});
    const test::DiskFile videoBefore = onDisk(video);

    DateCorrection fix = r.correction();
    Result<CorrectionReport> report = fix.correct(plan);
    ASSERT_TRUE(report) << report.error().description();
    ASSERT_EQ(report->files.size(), plan.size());
    EXPECT_TRUE(report->files[0].done);
    EXPECT_FALSE(report->files[1].done);
    ASSERT_TRUE(report->files[1].error);
    EXPECT_EQ(report->files[1].error->errnum, EEXIST);
    EXPECT_TRUE(report->files[4].done);
    EXPECT_FALSE(report->files[5].done);
    ASSERT_TRUE(report->files[5].error);
    EXPECT_EQ(report->files[5].error->errnum, EEXIST);

    EXPECT_EQ(onDisk(r.paths[1]).mtime, r.before[r.paths[1]].mtime);
    EXPECT_FALSE(QFile::exists(plan[1].newPath));
    EXPECT_EQ(onDisk(r.paths[1] + ".json").bytes, sidecarText(1));
    EXPECT_EQ(onDisk(plan[1].newPath + ".json").bytes, "someone else's");
    EXPECT_EQ(onDisk(plan[0].newPath + ".json").bytes, sidecarText(0));
    EXPECT_EQ(onDisk(plan[4].newPath + ".json").bytes, sidecarText(7));
    EXPECT_EQ(onDisk(video).mtime, videoBefore.mtime);
    EXPECT_FALSE(QFile::exists(plan[5].newPath));

    ASSERT_TRUE(fix.undoLast());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(onDisk(r.paths[size_t(i)] + ".json").bytes, sidecarText(i));
    EXPECT_EQ(onDisk(shared).bytes, sidecarText(7));
    r.expectAsBefore();
}

// A sidecar that cannot be renamed once its photo has been (an immutable file: planning cannot see
// it) brings the photo back to its old name and time; the file fails, the others are done.
TEST_F(TakeoutRenameTest, ASidecarThatCannotFollowBringsItsPhotoBack)
{
    DatefixRoot r(3);
    const std::vector<FileCorrection> plan = r.plan(at(u"15/03/2008 12:00:00"));
    for (size_t i = 0; i < plan.size(); ++i)
        write(plan[i].path + ".json", sidecarText(int(i)));
    const QByteArray stuck = QFile::encodeName(plan[1].path + ".json");
    if (std::system(("chattr +i '" + stuck + "' 2>/dev/null").constData()) != 0)
        GTEST_SKIP() << "chattr +i not possible here";
    DateCorrection fix = r.correction();
    Result<CorrectionReport> report = fix.correct(plan);
    (void)!std::system(("chattr -i '" + stuck + "'").constData());
    ASSERT_TRUE(report) << report.error().description();
    EXPECT_TRUE(report->files[0].done);
    EXPECT_FALSE(report->files[1].done);
    ASSERT_TRUE(report->files[1].error);
    EXPECT_EQ(report->files[1].error->errnum, EPERM);
    EXPECT_TRUE(report->files[2].done);
    EXPECT_EQ(onDisk(plan[1].path).mtime, r.before[plan[1].path].mtime);
    EXPECT_FALSE(QFile::exists(plan[1].newPath));
    EXPECT_TRUE(QFile::exists(plan[1].path + ".json"));
    EXPECT_EQ(r.expectConsistent(plan), 2);
    Result<JournalState> s = fix.state();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->unfinished);
    ASSERT_TRUE(fix.undoLast());
    r.expectAsBefore();
    for (size_t i = 0; i < plan.size(); ++i)
        EXPECT_EQ(onDisk(plan[i].path + ".json").bytes, sidecarText(int(i)));
}

// An undo of a photo whose sidecar was removed since puts the photo back alone; a journal entry's
// sidecar line is checked as its file lines are.
TEST_F(TakeoutRenameTest, AnUndoPutsBackAPhotoWhoseSidecarIsGoneAndABadSidecarLineIsRefused)
{
    DatefixRoot r(2);
    const std::int64_t t = at(u"15/03/2008 12:00:00");
    const std::vector<FileCorrection> plan = r.plan(t);
    for (int i = 0; i < 2; ++i)
        write(r.paths[size_t(i)] + ".supplemental-metadata.json", sidecarText(i));
    DateCorrection fix = r.correction();
    ASSERT_TRUE(fix.correct(plan));
    QFile::remove(plan[0].newPath + ".supplemental-metadata.json");
    Result<CorrectionReport> undo = fix.undoLast();
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->doneCount(), 2);
    r.expectAsBefore();
    EXPECT_EQ(onDisk(r.paths[1] + ".supplemental-metadata.json").bytes, sidecarText(1));

    ASSERT_TRUE(fix.correct(plan));
    QFile j(fix.journalPath());
    ASSERT_TRUE(j.open(QIODevice::ReadOnly));
    const QByteArray whole = j.readAll();
    j.close();
    const qsizetype s = whole.indexOf("\nS ");
    ASSERT_GT(s, 0);
    QByteArray outside = whole;
    outside.insert(s + 3, "/tmp/../");
    QByteArray flipped = whole;
    flipped[s + 5] = char(flipped[s + 5] ^ 1);
    for (const QByteArray& bad : {outside, flipped}) {
        ASSERT_TRUE(j.open(QIODevice::WriteOnly | QIODevice::Truncate));
        j.write(bad);
        j.close();
        Result<JournalState> st = fix.state();
        ASSERT_FALSE(st);
        EXPECT_EQ(st.error().errnum, EBADMSG);
        EXPECT_FALSE(fix.undoLast());
        EXPECT_TRUE(QFile::exists(plan[1].newPath + ".supplemental-metadata.json"));
    }
}

// Killed at every step of a correction (and of its rollback when the catalogue cannot be written),
// then of its undo: after the recovery each photo and its sidecar are both under their old names
// (old time) or both under their new ones (new time), and the undo brings everything back.
struct SidecarKill {
    std::unique_ptr<DatefixRoot> root;
    std::vector<FileCorrection> plan;
    bool failingCatalogue = false;
    bool undo = false;
    int runs = 0;

    static const char* suffix(size_t i) { return i % 2 ? ".json" : ".supplemental-metadata.json"; }

    void fresh()
    {
        root = std::make_unique<DatefixRoot>(12);
        plan = root->plan(at(u"15/03/2008 12:00:00"));
        for (size_t i = 0; i < plan.size(); ++i)
            write(plan[i].path + suffix(i), sidecarText(int(i)));
        if (undo) {
            ASSERT_TRUE(root->correction().correct(plan));
        }
    }

    // Every pair whole; returns how many are under their new names.
    int expectPairs() const
    {
        int changed = 0;
        for (size_t i = 0; i < plan.size(); ++i) {
            const bool photoNew = QFile::exists(plan[i].newPath);
            const bool sideNew = QFile::exists(plan[i].newPath + suffix(i));
            const bool sideOld = QFile::exists(plan[i].path + suffix(i));
            EXPECT_EQ(photoNew, sideNew) << plan[i].path.toStdString();
            EXPECT_NE(sideNew, sideOld) << plan[i].path.toStdString();
            EXPECT_EQ(onDisk(sideNew ? plan[i].newPath + suffix(i) : plan[i].path + suffix(i)).bytes,
                sidecarText(int(i)));
            changed += photoNew;
        }
        return changed;
    }
};

int sidecarChild(void* arg)
{
    auto* k = static_cast<SidecarKill*>(arg);
    if (k->undo) {
        Result<CorrectionReport> r = k->root->correction().undoLast();
        return r && r->doneCount() == int(k->plan.size()) ? 0 : 1;
    }
    DateCorrection fix = k->failingCatalogue ? DateCorrection(k->root->root,
                             [](std::span<const CatalogueChange>) -> Status {
                                 return SysError {EIO, "write", "x"};
                             })
                                             : k->root->correction();
    Result<CorrectionReport> r = fix.correct(k->plan);
    return r ? 0 : 1;
}

void recoverAndCheckPairs(int n, bool, void* arg)
{
    auto* k = static_cast<SidecarKill*>(arg);
    SCOPED_TRACE(n);
    ++k->runs;
    DateCorrection fix = k->root->correction();
    Result<std::optional<DateCorrection::Recovery>> rec = fix.recover();
    ASSERT_TRUE(rec) << rec.error().description();
    if (*rec) {
        EXPECT_EQ((*rec)->failed, 0);
        EXPECT_EQ((*rec)->missing, 0);
    }
    const int changed = k->expectPairs();
    EXPECT_EQ(k->root->expectConsistent(k->plan), changed);
    Result<JournalState> s = fix.state();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->unfinished);
    if (s->canUndo) {
        ASSERT_TRUE(fix.undoLast());
    }
    k->root->expectAsBefore();
    EXPECT_EQ(k->expectPairs(), 0);
    k->fresh();
}

TEST_F(TakeoutRenameTest, KilledAtEveryStepThePairIsWholeAfterTheRecovery)
{
    const struct {
        const char* point;
        int expectedKills;
        bool failingCatalogue = false;
        bool undo = false;
    } points[] = {{"fechas-hora-puesta", 12}, {"fechas-foto-renombrada", 12}, {"fechas-renombrado", 12},
        {"fechas-antes-catalogo", 1}, {"fechas-foto-devuelta", 12, true},
        {"fechas-foto-renombrada", 12, false, true}, {"fechas-renombrado", 12, false, true},
        {"fechas-antes-marca", 1, false, true}};
    for (const auto& p : points) {
        SCOPED_TRACE(
            std::string(p.point) + (p.undo ? " (undo)" : "") + (p.failingCatalogue ? " (rollback)" : ""));
        SidecarKill k;
        k.failingCatalogue = p.failingCatalogue;
        k.undo = p.undo;
        k.fresh();
        EXPECT_EQ(test::killAtEachStep(p.point, sidecarChild, &k, recoverAndCheckPairs, &k), p.expectedKills);
        EXPECT_EQ(k.runs, p.expectedKills + 1);
    }
}

// The rename path writes only the journal: on a full disk the correction is refused before any file
// is touched, photo and sidecar alike.
TEST_F(TakeoutRenameTest, AFullDiskRenamesNeitherPhotoNorSidecar)
{
    test::SmallTmpfs fs(1 << 20);
    if (!fs.valid())
        GTEST_SKIP() << "no tmpfs here";
    DatefixRoot r(3, QString::fromStdString(fs.path()));
    const std::vector<FileCorrection> plan = r.plan(at(u"15/03/2008 12:00:00"));
    for (size_t i = 0; i < plan.size(); ++i)
        write(plan[i].path + ".json", sidecarText(int(i)));
    fs.fill();
    Result<CorrectionReport> report = r.correction().correct(plan);
    EXPECT_FALSE(report && report->doneCount() > 0);
    fs.unfill();
    for (size_t i = 0; i < plan.size(); ++i)
        EXPECT_EQ(onDisk(plan[i].path + ".json").bytes, sidecarText(int(i)));
    r.expectAsBefore();
}

} // namespace
