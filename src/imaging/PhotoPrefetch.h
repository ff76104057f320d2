// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The full view's decodes on threads of their own: the photo on screen first, then its neighbours in
// the direction of travel, each at the scale its display needs and within the decode budget, kept in
// a small cache for the move that shows them. Whatever decoder reads a file, a file changed since its
// decode is never served from the cache.
// Beside them, and reaching further ahead, each neighbour's stand-in (its EXIF thumbnail, else a 1/8
// decode): what a step shows at once when it comes faster than the decodes do. At a reading pace the
// stand-ins beyond the next photo are made on threads of the lowest CPU priority, so that a key held
// down finds them made without their work ever slowing a step; those passed are kept for a turn back.

#include "imaging/PhotoDocument.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace lumetra {

class IdleLane;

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
    // intHilos 0: one thread per core but one, from two to four. Besides them, intCarriles threads
    // for the stand-ins made on spare processor time only.
    explicit PhotoPrefetch(int intHilos = 0, int intCarriles = 2, QObject* parent = nullptr);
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
    // path's stand-in, made ahead, when there is one and the file is still the one it was made of.
    std::optional<PhotoDecode> takeStandIn(const QString& path);
    // path gave no picture for view (and is still the file that was tried).
    bool failed(const QString& path, const PhotoView& view);
    // True when path's decode for view is queued or under way.
    bool pending(const QString& path, const PhotoView& view);
    // path's decode for view, waited for when it is queued or under way (it goes first); none when
    // nothing is asked for path or its decode gave no picture.
    std::optional<PhotoDecode> wait(const QString& path, const PhotoView& view);

    // A decode the window made itself, cached as if made here (for a turn back to it).
    void store(const QString& path, const PhotoView& view, const PhotoDecode& decode);
    // The photo on screen: its decode goes before any neighbour's, waiting for the budget if need be,
    // and its stand-in before that while neither is there. An empty path: no photo of the cache is on
    // screen.
    void setCurrent(const QString& path, const PhotoView& view);
    // The neighbours to decode, most wanted first, those whose pictures to keep, the neighbours to
    // make stand-ins for (in the direction of travel, nearest first) and those whose stand-ins made
    // already to keep. Any other file's decode or stand-in not begun yet is dropped and one under way
    // is stopped; every picture but the current photo's, these and the kept ones is freed.
    void setAhead(const QStringList& ahead, const QStringList& keep, const PhotoView& view,
        const QStringList& standIns = {}, const QStringList& keepStandIns = {});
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
    // Stand-ins made (with or without a picture), since the start.
    int standInsFinished() const { return m_standInsMade.load(); }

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
        bool waitingBudget = false; // running, but waiting for its share of the budget
        std::shared_ptr<std::atomic<bool>> stop;
    };
    using Entries = std::map<QString, Entry>;

    static FileId fileId(const QString& path);
    // lane: the thread of the lowest priority this worker hands its stand-ins' decoding to; none for
    // the decode threads.
    void worker(IdleLane* lane);
    void announce(const QString& path);
    void runStandIn(std::unique_lock<std::mutex>& lock, Entries::iterator it, IdleLane* lane);
    // The job to run next: a decode (of m_entries) or a stand-in (of m_standIns); for a lane's worker
    // only a stand-in made ahead at a reading pace.
    std::pair<Entries*, Entries::iterator> pick(bool spare = false);
    std::pair<Entries*, Entries::iterator> pickSpare(bool rapido);
    int order(const QString& path, const Entry& e, bool standIn, bool rapido);
    bool needsStandIn(const QString& path) const;
    bool keysHeld() const;
    void fEsperandoMemoria(std::unique_lock<std::mutex>& lock, const QString& path,
        const std::shared_ptr<std::atomic<bool>>& stop, bool bol);
    // The entry a finished job's result is for, or end() when nobody wants it any more: dropped, stopped,
    // or asked again meanwhile; an entry of this very job that was stopped goes then.
    Entries::iterator wanting(
        Entries& entries, const QString& path, const std::shared_ptr<std::atomic<bool>>& stop);
    void drop(Entries::iterator it) { drop(m_entries, it); }
    void drop(Entries& entries, Entries::iterator it);
    void queue(const QString& path, const PhotoView& view, int rank);
    void queueStandIn(const QString& path, int rank);

    std::mutex m_mutex;
    std::condition_variable m_wake; // a decode to run, or the end
    std::condition_variable m_wakeSpare; // the same, for the lanes' workers
    std::condition_variable m_done; // a decode ended
    Entries m_entries;
    Entries m_standIns; // the stand-ins; their view is not used
    std::vector<QImage> m_discarded; // pictures dropped, freed by a worker
    int m_pauses = 0;
    bool m_quit = false;
    std::atomic<int> m_finished {0};
    std::atomic<int> m_standInsMade {0};
    // The pace of the steps and what a decode and a stand-in take to make (moving averages, ms): when
    // the steps outrun the decodes, the stand-ins that can no longer be ready before their step are
    // made last.
    std::chrono::steady_clock::time_point m_lastStep;
    QString m_current;
    double m_stepMs = 1e9;
    double m_standInMs = 0;
    double m_decodeMs = 0;
    bool m_deferred = false; // a decode put off while the keys come fast
    bool m_spareLater = false; // a lane's stand-in put off until the keys stop or the decodes are made
    std::vector<std::unique_ptr<IdleLane>> m_lanes; // outlive m_threads
    std::vector<std::thread> m_threads;
};

} // namespace lumetra
