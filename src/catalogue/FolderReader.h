// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One folder of the scan, read: the records of its files, its subfolders, and what went wrong on
// the way. The one-thread walk and the walk on a pool read every folder through it, so both give
// the same records and messages; they differ only in where these go and in what order the folders
// are read.

#include "FolderWalk.h"

#include <QByteArray>
#include <atomic>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace lumetra {

// Local time of a file date as "yyyy/MM/dd HH:mm:ss". A time-zone lookup per file would be the
// main cost of the date line, so the UTC offset is cached per UTC hour; an hour in which the offset
// changes is not cached. One serves every reader of a walk: the lookup takes a lock inside the C
// library, and readers that each filled a cache of their own would queue there for every hour that
// each of them meets.
class LocalTimeCache {
public:
    // Writes the 19 characters. Safe to call from several threads at once.
    void format(time_t t, char* out);

private:
    bool cached(time_t hour, long& offset) const;
    void remember(time_t hour, long offset);

    // An entry is one word, the hour and its offset (both biased) under a bit that marks it used,
    // so that readers need no lock: a torn entry cannot be read.
    static constexpr int kOffsetBits = 20; // +-2^19 s, beyond any zone's offset
    static constexpr int kHourBits = 43;
    static constexpr size_t kEntries = 8192; // the hours of a few years of dates
    std::vector<std::atomic<quint64>> m_entries = std::vector<std::atomic<quint64>>(kEntries);
};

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
        LocalTimeCache& times, std::vector<std::string>& subfolders) const;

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
