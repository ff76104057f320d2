// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The full view's decodes on threads of their own: the photo on screen first, then its neighbours in
// the direction of travel, each at the scale its display needs and within the decode budget, kept in
// a small cache for the move that shows them. Whatever decoder reads a file, a file changed since its
// decode is never served from the cache.

#include "imaging/PhotoDocument.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace lumetra {

// The display a decode is made for: the zoom (0 fitted) and the frame in pixels (and in the window's
// own units, for displaySize).
struct PhotoView {
    int zoom = 100;
    QSize frame;
    QSize frameUnits;
    bool operator==(const PhotoView&) const = default;
};

class PhotoPrefetch : public QObject {
public:
    explicit PhotoPrefetch(int intHilos = 2, QObject* parent = nullptr);
    ~PhotoPrefetch() override;

    // Runs on this object's thread after a decode of path ended, with a picture or without.
    std::function<void(const QString& path)> onReady;
    // The pixels a picture of this natural size takes on screen in view; a decode larger than that is
    // also reduced to it on the worker (PhotoDecode::shown), so that a paint only copies it. Runs on
    // the workers: a pure function, set before the first request.
    std::function<QSize(QSize natural, const PhotoView& view)> displaySize;

    // path's finished decode for view, when there is one and the file is still the one decoded.
    // The picture stays cached: a turn back shows it again.
    std::optional<PhotoDecode> take(const QString& path, const PhotoView& view);
    // path gave no picture for view (and is still the file that was tried).
    bool failed(const QString& path, const PhotoView& view);
    // True when path's decode for view is queued or under way.
    bool pending(const QString& path, const PhotoView& view);
    // path's decode for view, waited for when it is queued or under way (it goes first); none when
    // nothing is asked for path or its decode gave no picture.
    std::optional<PhotoDecode> wait(const QString& path, const PhotoView& view);

    // A decode the window made itself, cached as if made here (for a turn back to it).
    void store(const QString& path, const PhotoView& view, const PhotoDecode& decode);
    // The photo on screen: its decode goes before any neighbour's, waiting for the budget if need be.
    // An empty path: no photo of the cache is on screen.
    void setCurrent(const QString& path, const PhotoView& view);
    // The neighbours to decode, most wanted first, and those whose pictures to keep. Any other file's
    // decode not begun yet is dropped and one under way is stopped; every picture but the current
    // photo's, these and keep's is freed.
    void setAhead(const QStringList& ahead, const QStringList& keep, const PhotoView& view);
    // Everything dropped and freed.
    void clear();

    // While one is held no decode starts (the window decodes the photo on screen itself).
    class Pause {
    public:
        explicit Pause(PhotoPrefetch& p);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        PhotoPrefetch& m_p;
    };

    // Decodes that ran to their end (with or without a picture), since the start.
    int finished() const { return m_finished.load(); }

private:
    struct FileId {
        std::uint64_t dev = 0, ino = 0;
        std::int64_t size = -1, mtimeNs = 0;
        bool operator==(const FileId&) const = default;
    };
    enum class State { Queued, Running, Done, Failed };
    struct Entry {
        PhotoView view;
        State state = State::Queued;
        int rank = 0; // 0 the photo on screen, then the neighbours in order; -1 only kept
        PhotoDecode decode;
        FileId id;
        std::int64_t held = 0; // of the decode budget, by the cached picture
        std::shared_ptr<std::atomic<bool>> stop;
    };
    using Entries = std::map<QString, Entry>;

    static FileId fileId(const QString& path);
    void worker();
    Entries::iterator pick();
    void drop(Entries::iterator it);
    void queue(const QString& path, const PhotoView& view, int rank);

    std::mutex m_mutex;
    std::condition_variable m_wake; // a decode to run, or the end
    std::condition_variable m_done; // a decode ended
    Entries m_entries;
    std::vector<QImage> m_discarded; // pictures dropped, freed by a worker
    int m_pauses = 0;
    bool m_quit = false;
    std::atomic<int> m_finished {0};
    std::vector<std::thread> m_threads;
};

} // namespace lumetra
