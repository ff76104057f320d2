// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/ParallelWalk.h"

#include "catalogue/FolderReader.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <vector>

namespace lumetra {

namespace {

// A message of a folder, and where among the folder's lines it came.
struct Event {
    size_t at; // bytes of the folder's lines before it
    bool omitted; // a name left out (path); otherwise an error
    SysError error;
    QByteArray path;
};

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
    FolderReader::Folder folder;
    State state = State::Queued;
    std::string out; // the folder's own lines, as the output file gets them
    QList<QVariant> items;
    std::vector<Event> events;
    std::vector<Node*> children; // in the order the file system lists them
};

// Output that is read but not yet written, past which the pool waits for the writer (a writer held
// by a message box, for instance) so that memory stays bounded whatever the tree.
constexpr size_t kMaxBacklog = size_t(64) << 20;

// What reading one folder records, kept in its node.
class NodeSink : public FolderSink {
public:
    NodeSink(Node& node, bool lines, bool items, const std::atomic<bool>& aborted)
        : m_node(node)
        , m_lines(lines)
        , m_items(items)
        , m_aborted(aborted)
    {
    }

    void text(std::string_view s) override
    {
        if (m_items)
            m_node.items.append(QString::fromUtf8(s.data(), qsizetype(s.size())));
        if (m_lines) {
            m_node.out.append(s);
            m_node.out.append("\r\n", 2);
        }
    }
    // Numbers print with a blank in the sign position and one after the digits.
    void number(qint64 n) override
    {
        if (m_items)
            m_node.items.append(QVariant::fromValue(n));
        if (m_lines) {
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
            m_node.out.append(p, size_t(b + sizeof b - p));
        }
    }
    void error(const SysError& e) override { m_node.events.push_back({m_node.out.size(), false, e, {}}); }
    void omitted(const QByteArray& path) override
    {
        m_node.events.push_back({m_node.out.size(), true, {}, path});
    }
    bool stopped() const override { return m_aborted; }

private:
    Node& m_node;
    const bool m_lines;
    const bool m_items;
    const std::atomic<bool>& m_aborted;
};

class Walk {
public:
    Walk(const WalkParams& p, const WalkObserver& d, int fd, QList<QVariant>* items)
        : m_p(p)
        , m_d(d)
        , m_fd(fd)
        , m_items(items)
        , m_reader(p, bool(d.onOmitted))
        , m_outPath(QFile::encodeName(p.outputFile).toStdString())
    {
        if (m_fd >= 0)
            m_buffer.reserve(kWalkWriteBuffer + 8192);
    }

    WalkResult run(const QString& folder, int threads, int maxThreads)
    {
        Node* root = &m_nodes.emplace_back(QFile::encodeName(folder).toStdString(), nullptr);
        m_stack.push_back(root);
        {
            std::lock_guard lock(m_mutex);
            m_maxReaders = size_t(std::max(threads, maxThreads));
            m_pool.reserve(m_maxReaders);
            while (m_pool.size() < size_t(threads) && addReader()) { }
        }
        // Depth first, iteratively: a chain of 20,000 nested folders must not exhaust the stack.
        std::vector<std::pair<Node*, size_t>> open;
        if (writeNode(*take(root)))
            open.emplace_back(root, 0);
        while (!open.empty() && !m_aborted) {
            auto& [node, next] = open.back();
            if (next == node->children.size()) {
                std::vector<Node*>().swap(node->children); // what stays of a written folder is small
                open.pop_back();
                continue;
            }
            Node* child = node->children[next++];
            if (writeNode(*take(child)))
                open.emplace_back(child, 0);
        }
        WalkResult r;
        r.complete = root->folder.ok && !m_aborted && !m_failures;
        flush();
        r.output = m_status;
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_all();
        // No reader is added once the walk stopped, so the pool is whole here.
        for (std::thread& t : m_pool)
            t.join();
        return r;
    }

private:
    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [this] { return m_stop || (!m_stack.empty() && m_backlog <= kMaxBacklog); });
            if (m_stop)
                return;
            Node* node = m_stack.back();
            m_stack.pop_back();
            if (node->state != Node::State::Queued)
                continue; // the writer read it itself
            readHeld(*node, lock);
        }
    }

    // Reads a node nobody has taken, the mutex held by lock on entry and on return.
    void readHeld(Node& node, std::unique_lock<std::mutex>& lock)
    {
        node.state = Node::State::Running;
        lock.unlock();
        std::vector<std::string> subfolders;
        const bool waited = read(node, subfolders);
        lock.lock();
        finish(node, subfolders, waited);
    }

    // Called with the mutex held; false when no thread could be started (the writer then reads
    // what nobody takes).
    bool addReader()
    {
        if (m_stop || m_pool.size() >= m_maxReaders)
            return false;
        try {
            m_pool.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            m_maxReaders = m_pool.size();
            return false;
        }
        return true;
    }

    // The node, read: by the writer itself when no thread has taken it yet (so the writer never
    // waits for a folder nobody reads), otherwise once its reader is done.
    Node* take(Node* node)
    {
        std::unique_lock lock(m_mutex);
        if (node->state == Node::State::Queued) {
            readHeld(*node, lock);
        } else {
            m_waitingFor = node;
            m_done.wait(lock, [node] { return node->state == Node::State::Done; });
            m_waitingFor = nullptr;
        }
        return node;
    }

    // Reading one folder, on any thread; true when the thread had to wait on the way. The reading
    // takes no lock of the walk's, so that was mostly the disk.
    bool read(Node& node, std::vector<std::string>& subfolders)
    {
        std::string& path = node.path;
        if (m_aborted) {
            node.folder.ok = false;
            return false;
        }
        if (m_d.onFolder) {
            std::lock_guard lock(m_noticeMutex);
            m_d.onFolder(QFile::decodeName(QByteArray::fromRawData(path.data(), qsizetype(path.size()))));
        }
        NodeSink sink(node, m_fd >= 0, m_items != nullptr, m_aborted);
        const long waitsBefore = waits();
        // The folders being walked above this one are its ancestors; their nodes outlive it.
        node.folder = m_reader.read(
            path,
            [&node](dev_t dev, ino_t ino) {
                for (const Node* up = node.parent; up; up = up->parent)
                    if (up->folder.opened && up->folder.dev == dev && up->folder.ino == ino)
                        return true;
                return false;
            },
            sink, m_times, subfolders);
        const bool waited = waits() != waitsBefore;
        if (node.folder.opened && !subfolders.empty()) {
            if (path.empty() || path.back() != '/')
                path.push_back('/');
            for (std::string& s : subfolders)
                s.insert(0, path);
        } else {
            subfolders.clear();
        }
        std::string().swap(path);
        return waited;
    }

    // Times this thread gave up its CPU to wait for something.
    static long waits()
    {
        struct rusage ru;
        return ::getrusage(RUSAGE_THREAD, &ru) == 0 ? ru.ru_nvcsw : 0;
    }

    // Called with the mutex held.
    void finish(Node& node, std::vector<std::string>& subfolders, bool waited)
    {
        // A cold walk spends most of each listing and stat waiting for the disk: while most of the
        // latest folders made their readers wait, each one that did brings in one more reader (up
        // to the limit), so that more reads are in flight. Warm, a reader waits on a few folders
        // out of a hundred (a lock in the allocator, in the kernel), and one reader per CPU stays
        // the fastest.
        m_waitShare += ((waited ? kShareOne : 0) - m_waitShare) / 32;
        if (waited && 2 * m_waitShare > kShareOne)
            addReader();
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

    // Writes the node's records with its messages among them; false when its subfolders are not
    // walked.
    bool writeNode(Node& node)
    {
        if (m_aborted)
            return false;
        if (m_items)
            m_items->append(std::move(node.items));
        size_t at = 0;
        for (const Event& e : node.events) {
            write(node.out, at, e.at);
            at = e.at;
            if (m_aborted)
                break;
            if (e.omitted) {
                m_d.onOmitted(e.path);
            } else {
                m_failures = true;
                if (m_p.messages && m_d.onError)
                    m_d.onError(e.error);
            }
        }
        write(node.out, at, node.out.size());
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
        std::vector<Event>().swap(node.events);
        return node.folder.opened && !m_aborted;
    }

    // Appends lines[from, to), writing at each line that fills the buffer.
    void write(const std::string& lines, size_t from, size_t to)
    {
        while (from < to && !m_aborted) {
            const size_t need = kWalkWriteBuffer - m_buffer.size();
            const void* end = need <= to - from
                ? std::memchr(lines.data() + from + need - 1, '\n', to - (from + need - 1))
                : nullptr;
            if (!end) {
                m_buffer.append(lines, from, to - from);
                return;
            }
            const size_t upTo = size_t(static_cast<const char*>(end) - lines.data()) + 1;
            m_buffer.append(lines, from, upTo - from);
            from = upTo;
            flush();
        }
    }

    void flush()
    {
        if (!m_aborted && !writeWalkBuffer(m_fd, m_buffer, m_outPath, m_p, m_d, m_status))
            m_aborted = true;
        m_buffer.clear();
    }

    const WalkParams& m_p;
    const WalkObserver& m_d;
    const int m_fd;
    QList<QVariant>* const m_items;
    const FolderReader m_reader;
    LocalClockCache m_times; // the readers'
    const std::string m_outPath;

    std::mutex m_mutex; // guards the nodes' states and children, the stack, the backlog
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<Node> m_nodes; // every folder met; a deque keeps their addresses
    std::vector<Node*> m_stack;
    std::vector<std::thread> m_pool;
    size_t m_maxReaders = 0;
    static constexpr int kShareOne = 1024;
    int m_waitShare = 0; // how many of the latest folders waited, in kShareOne, decaying
    size_t m_backlog = 0;
    Node* m_waitingFor = nullptr;
    bool m_stop = false;
    std::mutex m_noticeMutex;
    std::atomic<bool> m_aborted = false;

    // The writer's.
    std::string m_buffer;
    bool m_failures = false;
    Status m_status;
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

WalkResult ParallelWalk::walk(const QString& folder, const WalkParams& p, const WalkObserver& d, int fdOut,
    QList<QVariant>* items) const
{
    if (m_threads <= 1)
        return fRecorrer(folder, p, d, fdOut, items);
    Walk w(p, d, fdOut, items);
    return w.run(folder, m_threads, std::min(2 * m_threads, kMaxThreads));
}

} // namespace lumetra
