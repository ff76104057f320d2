// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Copying one of the user's files into a folder so that the target name holds, at every moment, either
// what it held before or the whole copy: the data goes to a locked ".lumetra-" temporary file beside
// the target, is synced, and only then takes the target's name. The copy keeps the source's
// modification time. Paths are bytes as on disk.

#include "base/Result.h"

#include <memory>
#include <string>

namespace lumetra {

// The prefix of the temporary files; a folder listing leaves such names out.
inline constexpr const char* kTempPrefix = ".lumetra-";

enum class ExistingName {
    // A regular file of the target's name is replaced (the Baúl holds copies only).
    Replace,
    // A file of the target's name is never replaced: when its content is the same the copy is taken as
    // done; otherwise the copy goes under the first free "NAME (2).EXT", "NAME (3).EXT"...
    KeepBoth,
};

struct CopyRequest {
    std::string source;
    std::string folder; // the target folder, with or without a trailing "/"
    std::string name; // the target's file name
    // Put the source's modification day, "yyyy.MM.dd.", before the name, read from the open source.
    bool datePrefix = false;
    ExistingName existing = ExistingName::Replace;
    // Sync the folder after the rename, so that the new name itself survives a power cut. A series of
    // copies into one folder turns this off and syncs the folder once at its end (syncCopies): the
    // data is synced before each rename either way, so a crash leaves the old file or the whole copy.
    bool syncFolder = true;
};

enum class CopyOutcome {
    Copied, // written under the requested name
    Renamed, // written under a free "NAME (n).EXT" because the name held another file
    Identical, // a file of the same content was there already; nothing written
    SameFile, // source and target are one file (device and inode); nothing written
};

struct CopyResult {
    CopyOutcome outcome;
    std::string target; // the full path of the copy (or of the file that already was it)
};

// A target name that is a folder, a symbolic link or anything but a regular file is an error, never
// replaced. On any error the target name is as it was and no temporary file is left.
Result<CopyResult> safeCopy(const CopyRequest& request);

// safeCopy in two halves, so that a series of copies keeps the disk busy: begin() writes the data
// under the temporary name and starts it towards the disk; finish() syncs it and gives it its name.
// Each copy is made durable by syncing its own file (and its folder), never the whole file system: a
// sync of everything would wait for every other program's unwritten data as well.
// Dropped unfinished, the temporary file is removed and the target name is as it was.
class PendingCopy {
public:
    static Result<PendingCopy> begin(const CopyRequest& request);
    Result<CopyResult> finish();

    // The bytes written under the temporary name (0 when there was nothing to write).
    long long bytes() const;

    PendingCopy(PendingCopy&&) noexcept;
    PendingCopy& operator=(PendingCopy&&) noexcept;
    ~PendingCopy();

private:
    PendingCopy();
    struct State;
    std::unique_ptr<State> m_state;
};

// Removes the temporary files a killed copy left in the folder (none a live copy holds). Run once before
// a series of copies into a folder.
void removeStaleCopies(const std::string& folder);
// Makes the names of a series of copies into the folder durable.
Status syncCopies(const std::string& folder);

// "yyyy.MM.dd." of a modification time in seconds, in local time.
std::string datePrefix(long long seconds);

// "NAME (n).EXT" for n >= 2; the extension is what follows the last ".", when that is not the first
// character ("IMG_0001.JPG" -> "IMG_0001 (2).JPG", "README" -> "README (2)", ".hidden" -> ".hidden (2)").
std::string numberedName(const std::string& name, int n);

} // namespace lumetra
