#include "ParallelWalk.h"

#include "ErrorText.h"

#include <QByteArrayView>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lumetra {

namespace {

// Local time of a file date, with the UTC offset cached per UTC hour (a time-zone lookup per file
// would be the main cost of the date line); an hour in which the offset changes is not cached.
class LocalTimeCache {
public:
    // Writes "yyyy/MM/dd HH:mm:ss" (19 characters).
    void format(time_t t, char* out)
    {
        const time_t hour = t >= 0 ? t / 3600 : (t - 3599) / 3600;
        Entry& e = m_entries[static_cast<size_t>(hour) & (kEntries - 1)];
        long offset;
        if (e.valid && e.hour == hour) {
            offset = e.offset;
        } else {
            struct tm a, b;
            const time_t start = hour * 3600;
            const time_t end = start + 3599;
            if (localtime_r(&start, &a) && localtime_r(&end, &b) && a.tm_gmtoff == b.tm_gmtoff) {
                e = {hour, a.tm_gmtoff, true};
                offset = a.tm_gmtoff;
            } else {
                struct tm c;
                if (!localtime_r(&t, &c)) {
                    std::memcpy(out, "0000/00/00 00:00:00", 19);
                    return;
                }
                put(out, c.tm_year + 1900, c.tm_mon + 1, c.tm_mday, c.tm_hour, c.tm_min, c.tm_sec);
                return;
            }
        }
        const long long local = static_cast<long long>(t) + offset;
        long long days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
        const long long secs = local - days * 86400;
        // Civil date from days since 1970-01-01 (proleptic Gregorian).
        days += 719468;
        const long long era = (days >= 0 ? days : days - 146096) / 146097;
        const long long doe = days - era * 146097;
        const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const long long mp = (5 * doy + 2) / 153;
        const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
        const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
        const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
        put(out, year, month, day, static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
            static_cast<int>(secs % 60));
    }

private:
    static void two(char* p, int v)
    {
        p[0] = char('0' + v / 10 % 10);
        p[1] = char('0' + v % 10);
    }
    static void put(char* p, int year, int month, int day, int h, int m, int s)
    {
        if (year < 0 || year > 9999)
            year = 0;
        p[0] = char('0' + year / 1000);
        p[1] = char('0' + year / 100 % 10);
        two(p + 2, year % 100);
        p[4] = '/';
        two(p + 5, month);
        p[7] = '/';
        two(p + 8, day);
        p[10] = ' ';
        two(p + 11, h);
        p[13] = ':';
        two(p + 14, m);
        p[16] = ':';
        two(p + 17, s);
    }
    struct Entry {
        time_t hour;
        long offset;
        bool valid;
    };
    static constexpr size_t kEntries = 4096;
    std::vector<Entry> m_entries = std::vector<Entry>(kEntries, Entry {0, 0, false});
};

bool isDotOrDotDot(const char* n)
{
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

// A name the three-line catalogue can hold: no line break, valid UTF-8.
bool isRepresentable(QByteArrayView name)
{
    bool ascii = true;
    for (char c : name) {
        if (c == '\n' || c == '\r')
            return false;
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
    }
    return ascii || name.isValidUtf8();
}

// One folder of the tree: what reading it gave, kept until its records are written in order.
struct Node {
    enum class State { Queued, Running, Done };

    Node(std::string folderPath, const Node* up)
        : path(std::move(folderPath))
        , parent(up)
    {
    }

    std::string path; // dropped once the folder is read
    const Node* parent;
    dev_t dev = 0;
    ino_t ino = 0;
    bool identified = false;
    State state = State::Queued;
    std::string out; // the folder's own lines, as the output file gets them
    QList<QVariant> items;
    int errnum = 0; // the error that ended the folder, 0 for none
    bool ok = true;
    std::vector<Node*> children; // in the order the file system lists them
};

// Output that is read but not yet written, past which the pool waits for the writer (a writer held
// by a message box, for instance) so that memory stays bounded whatever the tree.
constexpr size_t kMaxBacklog = size_t(64) << 20;
// The one-thread walk writes whenever its buffer reaches this size; the writer here writes at the
// same points, so a failing output fails at the same record and with the same message.
constexpr size_t kWriteBuffer = 1 << 20;

class Walk {
public:
    Walk(const WalkParams& p, const WalkObserver& d, int fd, QList<QVariant>* items)
        : m_p(p)
        , m_d(d)
        , m_fd(fd)
        , m_items(items)
        , m_filter(p.pstrFiltro.toUtf8())
        , m_withStat(p.pbolArchivos && (p.pbolFecha || p.pbolTamanno))
    {
        if (m_fd >= 0)
            m_buffer.reserve(kWriteBuffer + 8192);
    }

    bool run(const QString& folder, int threads)
    {
        Node* root = &m_nodes.emplace_back(QFile::encodeName(folder).toStdString(), nullptr);
        m_stack.push_back(root);
        std::vector<std::thread> pool;
        try {
            for (int i = 0; i < threads; ++i)
                pool.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // Fewer threads than asked: the writer reads every folder no thread has taken.
        }
        LocalTimeCache times;
        // Depth first, iteratively: a chain of 20,000 nested folders must not exhaust the stack.
        std::vector<std::pair<Node*, size_t>> open;
        if (writeNode(*take(root, times)))
            open.emplace_back(root, 0);
        while (!open.empty() && !m_aborted) {
            auto& [node, next] = open.back();
            if (next == node->children.size()) {
                open.pop_back();
                continue;
            }
            Node* child = node->children[next++];
            if (writeNode(*take(child, times)))
                open.emplace_back(child, 0);
        }
        flush();
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_all();
        for (std::thread& t : pool)
            t.join();
        return root->ok && !m_aborted;
    }

private:
    void work()
    {
        LocalTimeCache times;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [this] { return m_stop || (!m_stack.empty() && m_backlog <= kMaxBacklog); });
            if (m_stop)
                return;
            Node* node = m_stack.back();
            m_stack.pop_back();
            if (node->state != Node::State::Queued)
                continue; // the writer read it itself
            node->state = Node::State::Running;
            lock.unlock();
            std::vector<std::string> subfolders = read(*node, times);
            lock.lock();
            finish(*node, subfolders);
        }
    }

    // The node, read: by the writer itself when no thread has taken it yet (so the writer never
    // waits for a folder nobody reads), otherwise once its reader is done.
    Node* take(Node* node, LocalTimeCache& times)
    {
        std::unique_lock lock(m_mutex);
        if (node->state == Node::State::Queued) {
            node->state = Node::State::Running;
            lock.unlock();
            std::vector<std::string> subfolders = read(*node, times);
            lock.lock();
            finish(*node, subfolders);
        } else {
            m_waitingFor = node;
            m_done.wait(lock, [node] { return node->state == Node::State::Done; });
            m_waitingFor = nullptr;
        }
        return node;
    }

    // Called with the mutex held.
    void finish(Node& node, std::vector<std::string>& subfolders)
    {
        node.children.reserve(subfolders.size());
        for (std::string& s : subfolders)
            node.children.push_back(&m_nodes.emplace_back(std::move(s), &node));
        // Last in, first out: the pool follows the writer's depth-first order.
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
            m_stack.push_back(*it);
        node.state = Node::State::Done;
        m_backlog += node.out.size();
        if (node.children.size() == 1)
            m_work.notify_one();
        else if (node.children.size() > 1)
            m_work.notify_all();
        if (m_waitingFor == &node)
            m_done.notify_one();
    }

    // Writes the node's records, then its message; false when its subfolders are not walked.
    bool writeNode(Node& node)
    {
        if (m_aborted)
            return false;
        if (m_items)
            m_items->append(std::move(node.items));
        if (m_fd >= 0)
            write(node.out);
        if (node.errnum != 0 && !m_aborted)
            fail(node.errnum);
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            wake = m_backlog > kMaxBacklog;
            m_backlog -= node.out.size();
            wake = wake && m_backlog <= kMaxBacklog;
        }
        if (wake)
            m_work.notify_all();
        std::string().swap(node.out);
        node.items = QList<QVariant>();
        return node.ok && !m_aborted;
    }

    // Appends the lines of one folder, writing at each line that fills the buffer.
    void write(const std::string& lines)
    {
        size_t at = 0;
        while (at < lines.size() && !m_aborted) {
            const size_t need = kWriteBuffer - m_buffer.size();
            const void* end = need <= lines.size() - at
                ? std::memchr(lines.data() + at + need - 1, '\n', lines.size() - (at + need - 1))
                : nullptr;
            if (!end) {
                m_buffer.append(lines, at);
                return;
            }
            const size_t upTo = size_t(static_cast<const char*>(end) - lines.data()) + 1;
            m_buffer.append(lines, at, upTo - at);
            at = upTo;
            flush();
        }
    }

    void flush()
    {
        size_t done = 0;
        while (!m_aborted && done < m_buffer.size()) {
            const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                // A catalogue that cannot be written completely: say so once and stop the walk.
                fail(errno);
                m_aborted = true;
                break;
            }
            done += size_t(n);
        }
        m_buffer.clear();
    }

    void fail(int errnum)
    {
        if (m_p.pbolMensajes && m_d.fError)
            m_d.fError(errnum, fTextoError(errnum));
    }

    // Reading one folder, on any thread: the one-thread walk's step for a folder, recording into the
    // node instead of the output. Returns the subfolders' paths when they are to be walked.
    std::vector<std::string> read(Node& node, LocalTimeCache& times)
    {
        std::vector<std::string> subfolders;
        std::string& path = node.path;
        if (m_aborted) {
            node.ok = false;
            return subfolders;
        }
        if (m_d.fCarpeta) {
            // The folder is shown before it is read, so a message about it follows its name.
            std::lock_guard lock(m_noticeMutex);
            m_d.fCarpeta(QFile::decodeName(QByteArray::fromRawData(path.data(), qsizetype(path.size()))));
        }
        DIR* dir = ::opendir(path.c_str());
        if (!dir) {
            node.errnum = errno;
            node.ok = false;
            return subfolders;
        }
        struct stat stFolder;
        if (::fstat(::dirfd(dir), &stFolder) == 0) {
            for (const Node* up = node.parent; up; up = up->parent) {
                if (up->identified && up->dev == stFolder.st_dev && up->ino == stFolder.st_ino) {
                    ::closedir(dir); // reached again through a link: a loop, not a new folder
                    std::string().swap(path);
                    return subfolders;
                }
            }
            node.dev = stFolder.st_dev;
            node.ino = stFolder.st_ino;
            node.identified = true;
        }

        const size_t base = path.size();
        if (path.empty() || path.back() != '/')
            path.push_back('/');
        const size_t childAt = path.size();
        std::vector<std::string> names;
        const int fdDir = ::dirfd(dir);
        bool ok = true;
        for (;;) {
            errno = 0;
            const dirent* e = ::readdir(dir);
            if (!e) {
                if (errno != 0) {
                    node.errnum = errno;
                    ok = false;
                }
                break;
            }
            const char* name = e->d_name;
            if (isDotOrDotDot(name))
                continue;
            const size_t length = std::strlen(name);
            if (!isRepresentable(QByteArrayView(name, qsizetype(length))))
                continue;
            unsigned char type = e->d_type;
            struct stat st;
            bool haveStat = false;
            if (type != DT_DIR && type != DT_REG) {
                // Links are followed; a dangling one is listed as itself.
                if (::fstatat(fdDir, name, &st, 0) != 0) {
                    if ((errno != ENOENT && errno != ELOOP)
                        || ::fstatat(fdDir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                        node.errnum = errno;
                        ok = false;
                        break;
                    }
                }
                haveStat = true;
                type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
            }
            if (type == DT_DIR) {
                if (m_p.pbolSubCarpetas)
                    names.emplace_back(name, length);
                continue;
            }
            if (!m_p.pbolArchivos || !passesFilter(name, length))
                continue;
            if (m_withStat && !haveStat && ::fstatat(fdDir, name, &st, 0) != 0) {
                node.errnum = errno;
                ok = false;
                break;
            }
            path.resize(childAt);
            path.append(name, length);
            recordFile(node, m_p.pbolRutaCompleta ? std::string_view(path) : std::string_view(name, length),
                st, times);
            if (m_aborted) {
                ok = false;
                break;
            }
        }
        ::closedir(dir);
        if (ok && !m_p.pbolArchivos) {
            path.resize(base);
            if (m_p.pbolRutaCompleta) {
                recordText(node, path);
            } else {
                std::string_view v(path);
                while (v.size() > 1 && v.back() == '/')
                    v.remove_suffix(1);
                const size_t slash = v.rfind('/');
                recordText(node, slash == std::string_view::npos ? v : v.substr(slash + 1));
            }
        }
        if (ok) {
            path.resize(childAt);
            subfolders.reserve(names.size());
            for (const std::string& n : names)
                subfolders.push_back(path + n);
        }
        node.ok = ok;
        std::string().swap(path);
        return subfolders;
    }

    // Plain substring test of the upper-cased extension in the filter ("JP" is inside "JPG").
    bool passesFilter(const char* name, size_t length) const
    {
        if (m_filter.isEmpty())
            return true;
        const char* dot = static_cast<const char*>(::memrchr(name, '.', length));
        QByteArray ext = dot ? QByteArray(dot + 1, qsizetype(name + length - dot - 1)) : QByteArray();
        for (char& c : ext)
            if (c >= 'a' && c <= 'z')
                c = char(c - 32);
        return m_filter.contains(ext);
    }

    void recordFile(Node& node, std::string_view path, const struct stat& st, LocalTimeCache& times)
    {
        recordText(node, path);
        if (m_p.pbolFecha) {
            char date[19];
            times.format(st.st_mtim.tv_sec, date);
            recordText(node, std::string_view(date, sizeof date));
        }
        if (m_p.pbolTamanno)
            recordNumber(node, static_cast<qint64>(st.st_size));
    }

    void recordText(Node& node, std::string_view s)
    {
        if (m_items)
            node.items.append(QString::fromUtf8(s.data(), qsizetype(s.size())));
        if (m_fd >= 0) {
            node.out.append(s);
            node.out.append("\r\n", 2);
        }
    }

    // Numbers print with a blank in the sign position and one after the digits.
    void recordNumber(Node& node, qint64 n)
    {
        if (m_items)
            node.items.append(QVariant::fromValue(n));
        if (m_fd >= 0) {
            char b[32];
            char* p = b + sizeof b;
            *--p = '\n';
            *--p = '\r';
            *--p = ' ';
            const bool negative = n < 0;
            quint64 u = negative ? 0 - quint64(n) : quint64(n);
            do {
                *--p = char('0' + u % 10);
                u /= 10;
            } while (u);
            *--p = negative ? '-' : ' ';
            node.out.append(p, size_t(b + sizeof b - p));
        }
    }

    const WalkParams& m_p;
    const WalkObserver& m_d;
    const int m_fd;
    QList<QVariant>* const m_items;
    const QByteArray m_filter;
    const bool m_withStat;

    std::mutex m_mutex; // guards the nodes' states and children, the stack, the backlog
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<Node> m_nodes; // every folder met; a deque keeps their addresses
    std::vector<Node*> m_stack;
    size_t m_backlog = 0;
    Node* m_waitingFor = nullptr;
    bool m_stop = false;
    std::mutex m_noticeMutex;
    std::atomic<bool> m_aborted = false;

    std::string m_buffer; // the writer's
};

} // namespace

ParallelWalk::ParallelWalk(int threads)
    : m_threads(threads > 0 ? threads : allowedCpus())
{
}

int ParallelWalk::allowedCpus()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&cpus));
}

bool ParallelWalk::walk(const QString& folder, const WalkParams& p, const WalkObserver& d, int fdOut,
    QList<QVariant>* items) const
{
    if (m_threads <= 1)
        return fBuscar(folder, p, d, fdOut, items);
    Walk w(p, d, fdOut, items);
    return w.run(folder, m_threads);
}

bool ParallelWalk::run(const WalkParams& p, const WalkObserver& d, QList<QVariant>* items) const
{
    if (m_threads <= 1)
        return fEjecutarBusqueda(p, d, items);
    int fd = -1;
    if (!p.pstrFile.isEmpty()) {
        fd = ::open(
            QFile::encodeName(p.pstrFile).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (p.pbolMensajes && d.fError)
                d.fError(errno, fTextoError(errno));
            return false;
        }
    }
    bool ok = walk(p.pstrRuta, p, d, fd, items);
    if (fd >= 0 && ::close(fd) != 0) {
        if (p.pbolMensajes && d.fError)
            d.fError(errno, fTextoError(errno));
        ok = false;
    }
    return ok;
}

} // namespace lumetra
