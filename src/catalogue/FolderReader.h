// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One folder of the scan, read: the records of its files, its subfolders, and what went wrong on
// the way. The one-thread walk and the walk on a pool read every folder through it, so both give
// the same records and messages; they differ only in where these go and in what order the folders
// are read.

#include "base/LocalClock.h"
#include "catalogue/FolderWalk.h"

#include <QByteArray>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace lumetra {

// Where a folder's reading goes, in the order it happens.
class FolderSink {
public:
    virtual ~FolderSink() = default;
    virtual void text(std::string_view s) = 0; // one recorded text
    virtual void number(qint64 n) = 0; // one recorded size
    virtual void error(const SysError& e) = 0; // the folder, or one of its entries, failed
    virtual void omitted(const QByteArray& path) = 0; // a name the catalogue cannot hold
    virtual bool stopped() const = 0; // the output failed: record nothing more
};

class FolderReader {
public:
    // reportOmitted: the walk has someone to tell about the names it leaves out.
    FolderReader(const WalkParams& p, bool reportOmitted);

    struct Folder {
        bool ok = true; // listed without an error
        bool opened = false; // false: it could not be opened, or it was a loop and not read
        dev_t dev = 0;
        ino_t ino = 0;
    };
    // Reads the folder at path, which ends as it began (names are appended to it on the way). The
    // folder is not read when isOpen says that the walk is inside it already (a loop through a
    // link). subfolders receives the names to walk into, in the order the file system lists them.
    Folder read(std::string& path, const std::function<bool(dev_t, ino_t)>& isOpen, FolderSink& sink,
        LocalClockCache& times, std::vector<std::string>& subfolders) const;

private:
    bool passesFilter(const char* name, size_t length) const;
    bool entryFailed(
        std::string& path, size_t childAt, const char* name, size_t length, FolderSink& sink) const;

    const WalkParams& m_p;
    QByteArray m_filter;
    bool m_withStat;
    bool m_reportOmitted;
    bool m_skip = false; // the walk's own output lies in the tree: leave it out
    std::pair<dev_t, ino_t> m_skipFolder {};
    std::string m_skipName;
};

} // namespace lumetra
