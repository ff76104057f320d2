// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/PhotoPrefetch.h"

#include "base/FileIo.h"
#include "imaging/ImageLimits.h"
#include "imaging/JpegHeader.h"

#include <QFile>
#include <QMetaObject>

#include <algorithm>
#include <climits>
#include <cmath>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

namespace {

// What a decode of path for view may hold at its peak, from the file's first bytes; the worst case
// of a progressive file when they tell nothing. intEscala forces the DCT scale (a stand-in's 8).
std::int64_t fEstimar(const QString& path, const PhotoView& view, int intEscala = 0)
{
    auto fd = fileio::openRegular(QFile::encodeName(path).toStdString());
    if (!fd)
        return 0;
    std::string bytes(std::size_t(160) << 10, '\0');
    auto n = fileio::preadAll(fd->get(), bytes.data(), bytes.size(), 0, {});
    if (!n)
        return 0;
    bytes.resize(*n);
    const jpeg::JpegHeader cab = jpeg::parseJpegHeader(bytes);
    if (!cab.isJpeg || !cab.size.isValid() || cab.size.isEmpty())
        return 0; // not a JPEG: the decoder refuses it, or it is small
    if (intEscala > 0)
        return estimateJpegDecodeBytes(cab.size, cab.coefficients, cab.progressive, intEscala);
    const QSize derecho = jpeg::fTamanoDerecho(cab.size, cab.orientation);
    QSize minimo = view.zoom == 0 ? derecho.scaled(view.frame.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio)
                                  : QSize(int(std::ceil(derecho.width() * view.zoom / 100.0)),
                                      int(std::ceil(derecho.height() * view.zoom / 100.0)));
    if (derecho != cab.size)
        minimo = minimo.transposed();
    return estimateJpegDecodeBytes(
        cab.size, cab.coefficients, cab.progressive, jpeg::fEscalaDct(cab.size, minimo));
}

// A key of the cache's own, sharing no text with the window's strings: the threads read it while the
// window's thread may drop its own copies.
QString ownCopy(const QString& s)
{
    return QString(s.constData(), s.size());
}

// The calling thread gets the processor only when no other thread wants it. Nice 19 first: where
// the idle policy is refused, the thread still has the lowest weight there is.
void fPrioridadMinima()
{
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), 19);
    sched_param param {};
    param.sched_priority = 0;
    ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &param);
}

} // namespace

// A thread of the lowest priority that runs one call at a time for a worker, which waits for it. The
// worker takes the cache's lock and the budget's itself: the window's thread never waits on a lock
// held by a thread that may not get the processor again for a long while. A thread cannot get its
// priority back once it gave it up (not without privileges), hence a thread of its own.
class IdleLane {
public:
    IdleLane()
        : m_thread([this] { loop(); })
    {
    }
    ~IdleLane()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    IdleLane(const IdleLane&) = delete;
    IdleLane& operator=(const IdleLane&) = delete;

    // Runs f on the lane.
    void run(const std::function<void()>& f)
    {
        std::unique_lock lock(m_mutex);
        m_job = &f;
        m_hecho = false;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_hecho; });
    }

private:
    void loop()
    {
        fPrioridadMinima();
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_cv.wait(lock, [this] { return m_quit || m_job != nullptr; });
            if (m_job == nullptr)
                return;
            const std::function<void()>* f = std::exchange(m_job, nullptr);
            lock.unlock();
            (*f)();
            lock.lock();
            m_hecho = true;
            m_cv.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    const std::function<void()>* m_job = nullptr;
    bool m_hecho = false;
    bool m_quit = false;
    std::thread m_thread;
};

PhotoPrefetch::PhotoPrefetch(int intHilos, int intCarriles, QObject* parent)
    : QObject(parent)
{
    if (intHilos <= 0)
        intHilos = std::clamp(int(std::thread::hardware_concurrency()) - 1, 2, 4);
    for (int i = 0; i < std::max(1, intHilos); ++i)
        m_threads.emplace_back([this] { worker(nullptr); });
    for (int i = 0; i < intCarriles; ++i) {
        IdleLane* lane = m_lanes.emplace_back(std::make_unique<IdleLane>()).get();
        m_threads.emplace_back([this, lane] { worker(lane); });
    }
}

PhotoPrefetch::~PhotoPrefetch()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        for (Entries* m : {&m_entries, &m_standIns})
            for (auto& [path, e] : *m)
                if (e.stop)
                    e.stop->store(true);
    }
    m_wake.notify_all();
    m_wakeSpare.notify_all();
    for (std::thread& t : m_threads)
        t.join();
    std::lock_guard lock(m_mutex);
    for (Entries* m : {&m_entries, &m_standIns})
        for (auto it = m->begin(); it != m->end();)
            drop(*m, it++);
}

PhotoPrefetch::FileId PhotoPrefetch::fileId(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
        std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

PhotoPrefetch::Entries::iterator PhotoPrefetch::wanting(
    Entries& entries, const QString& path, const std::shared_ptr<std::atomic<bool>>& stop)
{
    const auto it = entries.find(path);
    if (it != entries.end() && it->second.stop == stop && !stop->load())
        return it;
    if (it != entries.end() && it->second.stop == stop)
        entries.erase(it);
    return entries.end();
}

void PhotoPrefetch::drop(Entries& entries, Entries::iterator it)
{
    Entry& e = it->second;
    if (e.stop)
        e.stop->store(true);
    if (e.held > 0)
        DecodeBudget::instance().release(e.held);
    // Giving a large picture's memory back to the system takes milliseconds: a worker does it, not
    // the window's thread.
    if (!e.decode.image.isNull()) {
        m_discarded.push_back(std::move(e.decode.image));
        m_discarded.push_back(std::move(e.decode.shown));
        m_wake.notify_one();
    }
    entries.erase(it);
}

// The order jobs run in, lowest first; -1 for one not to run. At a reading pace the photo on screen
// shows at once what stands in for it, and so does the next one when its decode is not there yet;
// then the decodes, nearest first. When the steps come faster than decodes are made (a key held
// down), a stand-in is worth making only for a photo far enough ahead to be ready when its step
// comes: those go first, nearest first, then the photo on screen's decode, and what would come too
// late goes last; the neighbours' decodes wait until the keys stop.
int PhotoPrefetch::order(const QString& path, const Entry& e, bool standIn, bool rapido)
{
    if (e.state != State::Queued || e.rank < 0)
        return -1;
    const int rank = std::min(e.rank, 1000);
    if (!standIn) {
        // Each photo is left before its decode would end: the neighbours' decodes are put off until
        // the keys stop, and the photo on screen's runs only on a thread no stand-in wants (once the
        // keys stop it is under way already).
        if (rapido && e.rank == 0)
            return 50;
        if (rapido) {
            m_deferred = true;
            return -1;
        }
        return e.rank == 0 ? 3 : e.rank == 1 ? 4 : e.rank == INT_MAX ? INT_MAX : 10 + rank;
    }
    if (!needsStandIn(path))
        return -1;
    if (rapido) {
        const double dblHacer = m_standInMs > 0 ? m_standInMs : m_decodeMs;
        return rank >= 1 && rank * m_stepMs >= dblHacer ? rank : 1000 + rank;
    }
    // At a reading pace the decodes come in time: a stand-in further ahead would only take their
    // processor, and is left to the lanes.
    return rank <= 1 ? rank : -1;
}

// A photo whose decode is there needs nothing to stand in for it.
bool PhotoPrefetch::needsStandIn(const QString& path) const
{
    auto it = m_entries.find(path);
    return it == m_entries.end() || it->second.state != State::Done;
}

// A lane's job: at a reading pace, the stand-ins further ahead than the next photo, nearest first, so
// that the first steps of a key held down find theirs made (a 1/8 decode takes longer than several
// steps of a key repeating). They wait until the photo on screen and the next one have their
// stand-ins and the decodes asked for are made; the lane's priority keeps them off any processor
// another thread wants.
std::pair<PhotoPrefetch::Entries*, PhotoPrefetch::Entries::iterator> PhotoPrefetch::pickSpare(bool rapido)
{
    m_spareLater = false;
    bool bolHay = false;
    Entries::iterator best;
    for (auto it = m_standIns.begin(); it != m_standIns.end(); ++it) {
        const Entry& e = it->second;
        if (e.rank < 0 || e.rank >= 1000 || !needsStandIn(it->first))
            continue;
        if (e.rank <= 1 && (e.state == State::Running || e.state == State::Queued)) {
            m_spareLater = true;
            return {nullptr, best};
        }
        if (e.state == State::Queued && e.rank >= 2 && (!bolHay || e.rank < best->second.rank)) {
            bolHay = true;
            best = it;
        }
    }
    if (!bolHay)
        return {nullptr, best};
    // Keys held down: the decode threads choose which stand-ins are still worth making. Else they
    // wait for every decode asked for to be made (one waiting for its share of memory excepted).
    bool bolEspera = rapido;
    for (const auto& [p, e] : m_entries)
        bolEspera = bolEspera || (e.rank >= 0 && e.state == State::Queued)
            || (e.state == State::Running && !e.waitingBudget);
    if (bolEspera) {
        m_spareLater = true;
        return {nullptr, best};
    }
    return {&m_standIns, best};
}

// Keys held down: steps that come faster than decodes are made, the last one not long ago.
bool PhotoPrefetch::keysHeld() const
{
    const double dblDesde
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_lastStep).count();
    return m_stepMs < m_decodeMs && dblDesde < 1.5 * m_stepMs;
}

std::pair<PhotoPrefetch::Entries*, PhotoPrefetch::Entries::iterator> PhotoPrefetch::pick(bool spare)
{
    Entries* map = nullptr;
    Entries::iterator best;
    int intMejor = INT_MAX;
    const bool rapido = keysHeld();
    if (spare)
        return pickSpare(rapido);
    m_deferred = false;
    for (Entries* m : {&m_standIns, &m_entries})
        for (auto it = m->begin(); it != m->end(); ++it) {
            const int o = order(it->first, it->second, m == &m_standIns, rapido);
            if (o >= 0 && (map == nullptr || o < intMejor)) {
                map = m;
                best = it;
                intMejor = o;
            }
        }
    return {map, best};
}

void PhotoPrefetch::runStandIn(std::unique_lock<std::mutex>& lock, Entries::iterator it, IdleLane* lane)
{
    const QString path = it->first;
    Entry& e = it->second;
    e.state = State::Running;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    e.stop = stop;
    lock.unlock();

    const FileId id = fileId(path);
    const auto t0 = std::chrono::steady_clock::now();
    const auto fHacer = [&](const std::function<void()>& f) {
        if (lane)
            lane->run(f);
        else
            f();
    };
    PhotoDecode d;
    fHacer([&] { d = decodeStandIn(path); });
    DecodeBudget& budget = DecodeBudget::instance();
    bool bolCabe = true;
    if (d.image.isNull() && !stop->load()) {
        // No thumbnail in the file: its picture at 1/8, when the budget has room for it.
        const std::int64_t intNecesario = fEstimar(path, {}, 8);
        bolCabe = budget.tryAcquire(intNecesario);
        if (bolCabe) {
            fHacer([&] { d = decodeEighth(path, stop.get()); });
            budget.release(intNecesario);
        }
    }

    const double dblMs
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    lock.lock();
    // What a stand-in takes on a decode thread tells which ones can still be ready at their step; a
    // lane's time, whether counted on the clock or on the processor, tells nothing of it.
    if (!stop->load() && bolCabe && !lane)
        m_standInMs = m_standInMs == 0 ? dblMs : 0.7 * m_standInMs + 0.3 * dblMs;
    const auto fTirar = [&] {
        if (!d.image.isNull())
            m_discarded.push_back(std::move(d.image));
        m_done.notify_all();
    };
    const auto now = wanting(m_standIns, path, stop);
    if (now == m_standIns.end()) {
        fTirar();
        return;
    }
    Entry& f = now->second;
    f.stop.reset();
    f.id = id;
    if (!bolCabe) {
        m_standIns.erase(now); // asked again by the next step, when there may be room
        fTirar();
        return;
    }
    if (d.image.isNull()) {
        f.state = State::Failed;
    } else {
        const std::int64_t intTamano = d.image.sizeInBytes();
        if (budget.tryAcquire(intTamano)) {
            f.held = intTamano;
        } else if (f.rank != 0) {
            m_standIns.erase(now);
            fTirar();
            return;
        }
        f.decode = std::move(d);
        f.state = State::Done;
    }
    ++m_standInsMade;
    m_done.notify_all();
    announce(path);
}

// onReady runs on the window's thread, whichever thread made the picture.
void PhotoPrefetch::announce(const QString& path)
{
    QMetaObject::invokeMethod(
        this,
        [this, path] {
            if (onReady)
                onReady(path);
        },
        Qt::QueuedConnection);
}

void PhotoPrefetch::fEsperandoMemoria(std::unique_lock<std::mutex>& lock, const QString& path,
    const std::shared_ptr<std::atomic<bool>>& stop, bool bol)
{
    lock.lock();
    auto it = m_entries.find(path);
    if (it != m_entries.end() && it->second.stop == stop)
        it->second.waitingBudget = bol;
    if (bol && pickSpare(keysHeld()).first != nullptr)
        m_wakeSpare.notify_one();
    lock.unlock();
}

void PhotoPrefetch::worker(IdleLane* lane)
{
    const bool spare = lane != nullptr;
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto fHay = [this, spare] {
            return m_quit || (!spare && !m_discarded.empty())
                || (m_pauses == 0 && pick(spare).first != nullptr);
        };
        // A lane's worker waits on a signal of its own, given by a decode thread that has nothing left
        // to do: not by the window's thread at a step, where waking more threads costs the paint
        // its processor and its caches (measured: the slowest steps at 100 % got slower).
        std::condition_variable& cv = spare ? m_wakeSpare : m_wake;
        // A job put off while the keys come fast, or until the decodes are made, starts once that
        // is over: looked at again shortly.
        while (!fHay()) {
            if (!spare && pickSpare(keysHeld()).first != nullptr)
                m_wakeSpare.notify_one();
            if (spare ? m_spareLater : m_deferred)
                cv.wait_for(lock, std::chrono::milliseconds(spare ? 50 : 10));
            else
                cv.wait(lock);
        }
        if (m_quit)
            return;
        if (!spare && !m_discarded.empty()) {
            std::vector<QImage> basura;
            basura.swap(m_discarded);
            lock.unlock();
            basura.clear();
            lock.lock();
            continue;
        }
        const auto [map, it] = pick(spare);
        if (map == &m_standIns) {
            runStandIn(lock, it, lane);
            continue;
        }
        if (spare)
            continue;
        const QString path = it->first;
        Entry& e = it->second;
        const PhotoView view = e.view;
        const bool bolActual = e.rank == 0;
        e.state = State::Running;
        auto stop = std::make_shared<std::atomic<bool>>(false);
        e.stop = stop;
        lock.unlock();

        const FileId id = fileId(path);
        const std::int64_t intNecesario = fEstimar(path, view);
        // The photo on screen waits for its share; a neighbour's decode only runs when there is room.
        DecodeBudget& budget = DecodeBudget::instance();
        bool bolCabe = budget.tryAcquire(intNecesario);
        if (!bolCabe && bolActual) {
            // Waiting for its share takes no processor: the lanes may go on meanwhile.
            fEsperandoMemoria(lock, path, stop, true);
            bolCabe = budget.acquire(intNecesario);
            fEsperandoMemoria(lock, path, stop, false);
        }
        PhotoDecode d;
        const auto t0 = std::chrono::steady_clock::now();
        if (bolCabe) {
            d = decodePhoto(path, view.zoom, view.frame, false, stop.get());
            const QSize visto = displaySize && !d.image.isNull() ? displaySize(d.natural, view) : QSize();
            if (visto.isValid() && !visto.isEmpty() && visto.width() < d.image.width()
                && visto.height() < d.image.height() && !stop->load())
                d.shown = d.image.scaled(visto, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            budget.release(intNecesario);
        }
        const double dblMs
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

        lock.lock();
        if (bolCabe && !stop->load() && !d.image.isNull())
            m_decodeMs = m_decodeMs == 0 ? dblMs : 0.7 * m_decodeMs + 0.3 * dblMs;
        // A picture nobody takes is freed on the next turn, outside the lock.
        const auto fTirar = [&] {
            if (!d.image.isNull()) {
                m_discarded.push_back(std::move(d.image));
                m_discarded.push_back(std::move(d.shown));
            }
            m_done.notify_all();
        };
        // Dropped, stopped, or asked again for another display meanwhile: the result is nobody's.
        const auto now = wanting(m_entries, path, stop);
        if (now == m_entries.end()) {
            fTirar();
            continue;
        }
        Entry& f = now->second;
        f.stop.reset();
        f.id = id;
        if (!bolCabe && f.rank == 0 && !bolActual && intNecesario <= budget.total()) {
            // It became the photo on screen while it found no room: it goes again, and waits for its
            // share this time.
            f.state = State::Queued;
            continue;
        }
        if (!bolCabe) {
            m_entries.erase(now); // no room at all: the window decodes it itself
        } else if (d.image.isNull()) {
            f.state = State::Failed;
        } else {
            const std::int64_t intTamano = d.image.sizeInBytes() + d.shown.sizeInBytes();
            // The cached picture holds its bytes of the budget; a neighbour's is not kept without them.
            if (budget.tryAcquire(intTamano)) {
                f.held = intTamano;
            } else if (f.rank != 0) {
                m_entries.erase(now);
                fTirar();
                continue;
            }
            f.decode = std::move(d);
            f.state = State::Done;
        }
        ++m_finished;
        m_done.notify_all();
        announce(path);
    }
}

std::optional<PhotoDecode> PhotoPrefetch::take(const QString& path, const PhotoView& view)
{
    std::unique_lock lock(m_mutex);
    auto it = m_entries.find(path);
    if (it == m_entries.end() || it->second.state != State::Done || !(it->second.view == view))
        return std::nullopt;
    const FileId id = it->second.id;
    lock.unlock();
    const bool bolIgual = fileId(path) == id;
    lock.lock();
    it = m_entries.find(path);
    if (it == m_entries.end() || it->second.state != State::Done)
        return std::nullopt;
    if (!bolIgual) {
        drop(it);
        return std::nullopt;
    }
    return it->second.decode;
}

std::optional<PhotoDecode> PhotoPrefetch::takeStandIn(const QString& path)
{
    std::unique_lock lock(m_mutex);
    auto it = m_standIns.find(path);
    if (it == m_standIns.end() || it->second.state != State::Done)
        return std::nullopt;
    const FileId id = it->second.id;
    lock.unlock();
    const bool bolIgual = fileId(path) == id;
    lock.lock();
    it = m_standIns.find(path);
    if (it == m_standIns.end() || it->second.state != State::Done)
        return std::nullopt;
    if (!bolIgual) {
        drop(m_standIns, it);
        return std::nullopt;
    }
    return it->second.decode;
}

bool PhotoPrefetch::failed(const QString& path, const PhotoView& view)
{
    std::unique_lock lock(m_mutex);
    auto it = m_entries.find(path);
    if (it == m_entries.end() || it->second.state != State::Failed || !(it->second.view == view))
        return false;
    const FileId id = it->second.id;
    lock.unlock();
    return fileId(path) == id;
}

bool PhotoPrefetch::pending(const QString& path, const PhotoView& view)
{
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(path);
    return it != m_entries.end() && it->second.view == view
        && (it->second.state == State::Queued || it->second.state == State::Running);
}

std::optional<PhotoDecode> PhotoPrefetch::wait(const QString& path, const PhotoView& view)
{
    {
        std::unique_lock lock(m_mutex);
        auto it = m_entries.find(path);
        if (it == m_entries.end() || !(it->second.view == view))
            return std::nullopt;
        it->second.rank = 0;
        m_wake.notify_one();
        m_done.wait(lock, [&] {
            auto e = m_entries.find(path);
            return e == m_entries.end() || !(e->second.view == view)
                || (e->second.state != State::Queued && e->second.state != State::Running);
        });
    }
    return take(path, view);
}

void PhotoPrefetch::queue(const QString& path, const PhotoView& view, int rank)
{
    auto it = m_entries.find(path);
    if (it != m_entries.end() && !(it->second.view == view)) {
        drop(it);
        it = m_entries.end();
    }
    if (it == m_entries.end()) {
        Entry e;
        e.view = view;
        e.rank = rank;
        m_entries.emplace(ownCopy(path), std::move(e));
        return;
    }
    it->second.rank = rank;
}

void PhotoPrefetch::queueStandIn(const QString& path, int rank)
{
    auto it = m_standIns.find(path);
    if (it == m_standIns.end()) {
        Entry e;
        e.rank = rank;
        m_standIns.emplace(ownCopy(path), std::move(e));
        return;
    }
    it->second.rank = rank;
}

void PhotoPrefetch::store(const QString& path, const PhotoView& view, const PhotoDecode& decode)
{
    if (decode.image.isNull() || decode.standIn)
        return;
    const FileId id = fileId(path);
    const std::int64_t intTamano = decode.image.sizeInBytes() + decode.shown.sizeInBytes();
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(path);
    if (it != m_entries.end())
        drop(it);
    if (!DecodeBudget::instance().tryAcquire(intTamano))
        return;
    Entry e;
    e.view = view;
    e.state = State::Done;
    e.decode = decode;
    e.id = id;
    e.held = intTamano;
    m_entries.emplace(ownCopy(path), std::move(e));
}

void PhotoPrefetch::setCurrent(const QString& path, const PhotoView& view)
{
    {
        std::lock_guard lock(m_mutex);
        for (auto& [p, e] : m_entries)
            if (e.rank == 0 && p != path)
                e.rank = INT_MAX; // no longer on screen: after every neighbour
        for (auto& [p, e] : m_standIns)
            if (e.rank == 0 && p != path)
                e.rank = 1000;
        if (!path.isEmpty()) {
            queue(path, view, 0);
            queueStandIn(path, 0);
        }
        if (path != m_current) {
            const auto ahora = std::chrono::steady_clock::now();
            const double dblMs = std::chrono::duration<double, std::milli>(ahora - m_lastStep).count();
            // A quick step counts at once (a key held down is seen at its second step), a slow one
            // half.
            m_stepMs = std::min(dblMs, 0.5 * std::min(m_stepMs, 1000.0) + 0.5 * dblMs);
            m_lastStep = ahora;
            m_current = path;
        }
    }
    m_wake.notify_all();
}

void PhotoPrefetch::setAhead(const QStringList& ahead, const QStringList& keep, const PhotoView& view,
    const QStringList& standIns, const QStringList& keepStandIns)
{
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            const QString& p = it->first;
            const Entry& e = it->second;
            const bool bolQueda = e.rank == 0 || ahead.contains(p)
                || (keep.contains(p) && e.state != State::Queued && e.state != State::Running);
            if (bolQueda)
                ++it;
            else
                drop(it++);
        }
        int rank = 1;
        for (const QString& p : ahead) {
            auto it = m_entries.find(p);
            if (it == m_entries.end() || it->second.rank != 0)
                queue(p, view, rank);
            ++rank;
        }
        for (const QString& p : keep) {
            auto it = m_entries.find(p);
            if (it != m_entries.end() && it->second.rank != 0)
                it->second.rank = -1;
        }
        for (auto it = m_standIns.begin(); it != m_standIns.end();) {
            const QString& p = it->first;
            const Entry& e = it->second;
            const bool bolQueda = e.rank == 0 || standIns.contains(p)
                || ((keep.contains(p) || ahead.contains(p) || keepStandIns.contains(p))
                    && e.state != State::Queued && e.state != State::Running);
            if (bolQueda)
                ++it;
            else
                drop(m_standIns, it++);
        }
        rank = 1;
        for (const QString& p : standIns) {
            auto it = m_standIns.find(p);
            if (it == m_standIns.end() || it->second.rank != 0)
                queueStandIn(p, rank);
            ++rank;
        }
        for (const QStringList* l : {&keep, &keepStandIns})
            for (const QString& p : *l) {
                auto it = m_standIns.find(p);
                if (it != m_standIns.end() && it->second.rank != 0 && !standIns.contains(p))
                    it->second.rank = -1;
            }
    }
    m_wake.notify_all();
}

void PhotoPrefetch::clear()
{
    std::lock_guard lock(m_mutex);
    for (Entries* m : {&m_entries, &m_standIns})
        for (auto it = m->begin(); it != m->end();)
            drop(*m, it++);
    m_done.notify_all();
}

PhotoPrefetch::Pause::Pause(PhotoPrefetch& p)
    : m_p(p)
{
    std::lock_guard lock(m_p.m_mutex);
    ++m_p.m_pauses;
}

PhotoPrefetch::Pause::~Pause()
{
    {
        std::lock_guard lock(m_p.m_mutex);
        --m_p.m_pauses;
    }
    m_p.m_wake.notify_all();
}

} // namespace lumetra
