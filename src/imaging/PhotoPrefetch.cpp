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
#include <string>
#include <sys/stat.h>

namespace lumetra {

namespace {

// What a decode of path for view may hold at its peak, from the file's first bytes; the worst case
// of a progressive file when they tell nothing.
std::int64_t fEstimar(const QString& path, const PhotoView& view)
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
    const QSize derecho = jpeg::fTamanoDerecho(cab.size, cab.orientation);
    QSize minimo = view.zoom == 0 ? derecho.scaled(view.frame.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio)
                                  : QSize(int(std::ceil(derecho.width() * view.zoom / 100.0)),
                                      int(std::ceil(derecho.height() * view.zoom / 100.0)));
    if (derecho != cab.size)
        minimo = minimo.transposed();
    return estimateJpegDecodeBytes(
        cab.size, cab.coefficients, cab.progressive, jpeg::fEscalaDct(cab.size, minimo));
}

} // namespace

PhotoPrefetch::PhotoPrefetch(int intHilos, QObject* parent)
    : QObject(parent)
{
    for (int i = 0; i < std::max(1, intHilos); ++i)
        m_threads.emplace_back([this] { worker(); });
}

PhotoPrefetch::~PhotoPrefetch()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        for (auto& [path, e] : m_entries)
            if (e.stop)
                e.stop->store(true);
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();)
        drop(it++);
}

PhotoPrefetch::FileId PhotoPrefetch::fileId(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
        std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void PhotoPrefetch::drop(Entries::iterator it)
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
    m_entries.erase(it);
}

PhotoPrefetch::Entries::iterator PhotoPrefetch::pick()
{
    auto best = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        const Entry& e = it->second;
        if (e.state != State::Queued || e.rank < 0)
            continue;
        if (best == m_entries.end() || e.rank < best->second.rank)
            best = it;
    }
    return best;
}

void PhotoPrefetch::worker()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] {
            return m_quit || !m_discarded.empty() || (m_pauses == 0 && pick() != m_entries.end());
        });
        if (m_quit)
            return;
        if (!m_discarded.empty()) {
            std::vector<QImage> basura;
            basura.swap(m_discarded);
            lock.unlock();
            basura.clear();
            lock.lock();
            continue;
        }
        auto it = pick();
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
        const bool bolCabe = bolActual ? budget.acquire(intNecesario) : budget.tryAcquire(intNecesario);
        PhotoDecode d;
        if (bolCabe) {
            d = decodePhoto(path, view.zoom, view.frame, false, stop.get());
            const QSize visto = displaySize && !d.image.isNull() ? displaySize(d.natural, view) : QSize();
            if (visto.isValid() && !visto.isEmpty() && visto.width() < d.image.width()
                && visto.height() < d.image.height() && !stop->load())
                d.shown = d.image.scaled(visto, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            budget.release(intNecesario);
        }

        lock.lock();
        // A picture nobody takes is freed on the next turn, outside the lock.
        const auto fTirar = [&] {
            if (!d.image.isNull()) {
                m_discarded.push_back(std::move(d.image));
                m_discarded.push_back(std::move(d.shown));
            }
            m_done.notify_all();
        };
        auto now = m_entries.find(path);
        // Dropped, stopped, or asked again for another display meanwhile: the result is nobody's.
        if (now == m_entries.end() || now->second.stop != stop || stop->load()) {
            if (now != m_entries.end() && now->second.stop == stop)
                m_entries.erase(now);
            fTirar();
            continue;
        }
        Entry& f = now->second;
        f.stop.reset();
        f.id = id;
        if (!bolCabe) {
            m_entries.erase(now); // no room: the window decodes it itself when it is shown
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
        QMetaObject::invokeMethod(
            this,
            [this, path] {
                if (onReady)
                    onReady(path);
            },
            Qt::QueuedConnection);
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
        m_entries.emplace(path, std::move(e));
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
    m_entries.emplace(path, std::move(e));
}

void PhotoPrefetch::setCurrent(const QString& path, const PhotoView& view)
{
    {
        std::lock_guard lock(m_mutex);
        for (auto& [p, e] : m_entries)
            if (e.rank == 0 && p != path)
                e.rank = INT_MAX; // no longer on screen: after every neighbour
        if (!path.isEmpty())
            queue(path, view, 0);
    }
    m_wake.notify_all();
}

void PhotoPrefetch::setAhead(const QStringList& ahead, const QStringList& keep, const PhotoView& view)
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
    }
    m_wake.notify_all();
}

void PhotoPrefetch::clear()
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();)
        drop(it++);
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
