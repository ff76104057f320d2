// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The mending of names that are not UTF-8 (Latin-1 names from old Windows disks and CDs), which the
// catalogue cannot hold and leaves out: each such file or folder is renamed to its Windows-1252
// reading written in UTF-8. The plan is made first, shown, and applied through the date
// correction's journal (DateCorrection::renameNames), so that a crash is resolved at the next start
// and the last mending can be undone.

#include "catalogue/DateCorrection.h"

#include <QString>
#include <string>
#include <vector>

namespace lumetra {

struct NameRepairItem {
    std::string path; // as the rename finds it: under its folder's old name
    std::string newPath;
    bool folder = false;
};

struct NameRepairPlan {
    std::vector<NameRepairItem> renames; // a folder's entries before the folder, deepest first
    // Left as they are: a byte Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D), or a
    // new name already taken (by a file there, or by another name of the plan).
    std::vector<std::string> undefinedByte;
    std::vector<std::string> taken;
    bool empty() const { return renames.empty() && undefinedByte.empty() && taken.empty(); }
};

// Walks the tree under root (links are not followed) and plans the renames.
NameRepairPlan planNameRepair(const QString& root);

std::vector<NameChange> nameChangesOf(const NameRepairPlan& plan);

// A path's bytes for the user: printable UTF-8 as it is, any other byte as \xHH.
QString shownPath(const std::string& path);

// The listing the window shows and lumetra-cli prints before it renames: one line per rename, the
// old name (escaped) beside the new one, then the names left as they are and why.
QStringList nameRepairLines(const NameRepairPlan& plan);

inline constexpr const char* kMotivoByteIndefinido = "un byte que Windows-1252 no define";
inline constexpr const char* kMotivoNombreOcupado = "el nombre nuevo ya existe";

} // namespace lumetra
