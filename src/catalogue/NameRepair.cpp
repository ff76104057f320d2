// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/NameRepair.h"

#include "base/TextCodec.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <dirent.h>
#include <set>
#include <sys/stat.h>

namespace lumetra {

namespace {

// Plans new names for entries whose names are not valid UTF-8, without renaming anything itself.
// planNameRepair starts walk at the root, and walk sorts each such name into one of the plan's
// three lists: to rename, undefined byte, or name taken. The finished plan then feeds
// nameChangesOf and the listing of nameRepairLines.
bool hasUndefinedByte(std::string_view name)
{
    for (const char c : name) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            return true;
    }
    return false;
}

void walk(const std::string& folder, NameRepairPlan& plan)
{
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return; // a folder that cannot be read is not listed either; nothing to mend there
    // Names are collected and the folder closed before recursing, so nested folders do not each
    // hold a descriptor open.
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..")
            names.emplace_back(n);
    }
    ::closedir(d);
    std::set<std::string> newNames; // the names this folder will hold that the plan gives
    for (const std::string& name : names) {
        const std::string path = folder + '/' + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        const bool isFolder = S_ISDIR(st.st_mode);
        // Descending before the folder's own name is judged puts its entries earlier in the plan,
        // so their paths, built on its old name, still hold when renames run in order.
        if (isFolder)
            walk(path, plan);
        if (text::isValidUtf8(name))
            continue;
        if (hasUndefinedByte(name)) {
            plan.undefinedByte.push_back(path);
            continue;
        }
        std::string newName;
        // For example, the single byte F1 (ñ) becomes the two bytes C3 B1.
        text::appendWindows1252(newName, name);
        const std::string newPath = folder + '/' + newName;
        struct stat taken;
        // Only ENOENT proves the new name free; any other lstat error counts as taken. errno is
        // read only after lstat has failed.
        if (newNames.count(newName) || ::lstat(newPath.c_str(), &taken) == 0 || errno != ENOENT) {
            plan.taken.push_back(path);
            continue;
        }
        newNames.insert(newName);
        plan.renames.push_back({path, newPath, isFolder});
    }
}

} // namespace

NameRepairPlan planNameRepair(const QString& root)
{
    NameRepairPlan plan;
    QByteArray r = QFile::encodeName(root);
    // The size test keeps a root of "/" from becoming empty.
    while (r.size() > 1 && r.endsWith('/'))
        r.chop(1);
    walk(std::string(r.constData(), size_t(r.size())), plan);
    return plan;
}

std::vector<NameChange> nameChangesOf(const NameRepairPlan& plan)
{
    std::vector<NameChange> out;
    out.reserve(plan.renames.size());
    for (const NameRepairItem& i : plan.renames)
        out.push_back({i.path, i.newPath});
    return out;
}

QString shownPath(const std::string& path)
{
    std::string s;
    text::appendEscapedPath(s, path);
    return QString::fromStdString(s);
}

QStringList nameRepairLines(const NameRepairPlan& plan)
{
    QStringList lines;
    // Only the last component of newPath is shown unescaped: it is converted UTF-8, while the
    // folders before it may still hold undecodable bytes.
    for (const NameRepairItem& i : plan.renames)
        lines << shownPath(i.path) + QStringLiteral("  ->  ")
                + QString::fromStdString(i.newPath.substr(i.newPath.rfind('/') + 1));
    for (const std::string& p : plan.undefinedByte)
        lines << QStringLiteral("no se cambia: ") + shownPath(p) + QStringLiteral(" (")
                + QString::fromUtf8(kMotivoByteIndefinido) + QLatin1Char(')');
    for (const std::string& p : plan.taken)
        lines << QStringLiteral("no se cambia: ") + shownPath(p) + QStringLiteral(" (")
                + QString::fromUtf8(kMotivoNombreOcupado) + QLatin1Char(')');
    return lines;
}

} // namespace lumetra
