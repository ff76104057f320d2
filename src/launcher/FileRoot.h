// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A photo opened from the file manager opens its tree: the nearest folder above it that holds a
// catalogue (Lumetra.dat), with the photo current, or the listed row nearest to it by date when the
// catalogue does not list it (a photo added since the last walk, or of the media kind not shown).

#include <QString>

namespace lumetra {

// The nearest folder at or above the file's own folder that holds a Lumetra.dat, ending with "/";
// empty when there is none up to the file system's root.
QString catalogueRootOf(const QString& file);

// The row to show first when the file is opened in that root: the file itself when the list of the
// root's media kind shows it, otherwise the listed row whose date is nearest to the file's own
// modification time (the earlier one on a tie); empty when the root lists nothing or the file
// lies outside it.
QString rowToShow(const QString& root, const QString& file);

// Makes row the current file of the root's next start (the settings' SELEC). False when the root's
// settings cannot be written, which leaves them as they were.
bool makeCurrent(const QString& root, const QString& row);

} // namespace lumetra
