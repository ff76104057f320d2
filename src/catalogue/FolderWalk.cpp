// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/FolderWalk.h"

#include "base/AtomicFile.h"
#include "base/CrashPoint.h"
#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "catalogue/FolderReader.h"
#include "catalogue/ParallelWalk.h"
#include "catalogue/RootLock.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lumetra {

namespace {

class Walk : public FolderSink {
public:
    Walk(const WalkParams& p, const WalkObserver& d, int fd, QList<QVariant>* col)
        : m_p(p)
        , m_d(d)
        , m_fd(fd)
        , m_items(col)
        , m_reader(p, bool(d.onOmitted))
    {
        if (m_fd >= 0)
            m_buffer.reserve(kWalkWriteBuffer + 8192);
    }

    bool walkFolder(std::string& ruta)
    {
        if (m_aborted)
            return false;
        // The folder is shown before it is read, so a message about it follows its name.
        if (m_d.onFolder)
            m_d.onFolder(QFile::decodeName(QByteArray::fromRawData(ruta.data(), qsizetype(ruta.size()))));
        std::vector<std::string> subcarpetas;
        const FolderReader::Folder f = m_reader.read(
            ruta,
            [this](dev_t dev, ino_t ino) {
                for (const auto& [d, i] : m_stack)
                    if (d == dev && i == ino)
                        return true;
                return false;
            },
            *this, m_times, subcarpetas);
        if (!f.opened)
            return f.ok;
        m_stack.emplace_back(f.dev, f.ino);
        const size_t intBase = ruta.size();
        if (ruta.empty() || ruta.back() != '/')
            ruta.push_back('/');
        const size_t intHijo = ruta.size();
        // A folder whose listing broke off keeps the parts it did list; its subfolders are walked.
        for (const std::string& sub : subcarpetas) {
            if (m_aborted)
                break;
            ruta.resize(intHijo);
            ruta.append(sub);
            if (!walkFolder(ruta))
                m_failures = true;
        }
        ruta.resize(intBase);
        m_stack.pop_back();
        return f.ok && !m_aborted;
    }

    bool finish()
    {
        flush();
        return !m_aborted;
    }

    bool hadFailures() const { return m_failures; }
    const Status& outputStatus() const { return m_status; }
    void setOutputPath(std::string ruta) { m_outPath = std::move(ruta); }

private:
    bool fail(const SysError& error)
    {
        m_failures = true;
        if (m_p.messages && m_d.onError)
            m_d.onError(error);
        return false;
    }

    // The reader's records and messages.
    void text(std::string_view s) override { appendText(s); }
    void number(qint64 n) override { appendNumber(n); }
    void error(const SysError& e) override { fail(e); }
    void omitted(const QByteArray& ruta) override { m_d.onOmitted(ruta); }
    bool stopped() const override { return m_aborted; }

    void appendText(std::string_view s)
    {
        if (m_items)
            m_items->append(QString::fromUtf8(s.data(), qsizetype(s.size())));
        if (m_fd >= 0) {
            m_buffer.append(s);
            m_buffer.append("\r\n", 2);
            if (m_buffer.size() >= kWalkWriteBuffer)
                flush();
        }
    }

    // Numbers print with a blank in the sign position and one after the digits.
    void appendNumber(qint64 n)
    {
        if (m_items)
            m_items->append(QVariant::fromValue(n));
        if (m_fd >= 0) {
            char b[32];
            char* p = b + sizeof b;
            *--p = '\n';
            *--p = '\r';
            *--p = ' ';
            const bool bolNegativo = n < 0;
            quint64 u = bolNegativo ? 0 - quint64(n) : quint64(n);
            do {
                *--p = char('0' + u % 10);
                u /= 10;
            } while (u);
            *--p = bolNegativo ? '-' : ' ';
            m_buffer.append(p, size_t(b + sizeof b - p));
            if (m_buffer.size() >= kWalkWriteBuffer)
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
    int m_fd;
    QList<QVariant>* m_items;
    FolderReader m_reader;
    std::string m_buffer;
    LocalClockCache m_times;
    std::vector<std::pair<dev_t, ino_t>> m_stack;
    bool m_aborted = false;
    bool m_failures = false;
    Status m_status;
    std::string m_outPath;
};

} // namespace

QString fRutaEscapada(const QByteArray& pRuta)
{
    std::string t;
    text::appendEscapedPath(t, std::string_view(pRuta.constData(), size_t(pRuta.size())));
    return QString::fromStdString(t);
}

std::string fPrefijoTemporal(const QString& pstrFile)
{
    const std::string ruta = QFile::encodeName(pstrFile).toStdString();
    return "." + ruta.substr(ruta.rfind('/') + 1) + ".tmp";
}

bool writeWalkBuffer(int fdOut, const std::string& buffer, const std::string& outPath, const WalkParams& p,
    const WalkObserver& d, Status& status)
{
    if (buffer.empty())
        return true;
    crashPoint("walk-write");
    Status r = fileio::writeAll(fdOut, buffer, outPath);
    if (r)
        return true;
    // A catalogue that cannot be written completely: say so once and stop the walk.
    if (p.messages && d.onError)
        d.onError(r.error());
    status = std::move(r);
    return false;
}

WalkResult fRecorrer(const QString& pstrCarpeta, const WalkParams& p, const WalkObserver& d, int fdSalida,
    QList<QVariant>* pcolDatos)
{
    Walk b(p, d, fdSalida, pcolDatos);
    b.setOutputPath(QFile::encodeName(p.outputFile).toStdString());
    std::string ruta = QFile::encodeName(pstrCarpeta).toStdString();
    const bool bolOk = b.walkFolder(ruta);
    (void)b.finish();
    WalkResult r;
    r.output = b.outputStatus();
    r.complete = bolOk && !b.hadFailures();
    return r;
}

bool fBuscar(const QString& pstrCarpeta, const WalkParams& p, const WalkObserver& d, int fdSalida,
    QList<QVariant>* pcolDatos)
{
    return bool(fRecorrer(pstrCarpeta, p, d, fdSalida, pcolDatos));
}

WalkResult fEjecutarBusqueda(const WalkParams& p, const WalkObserver& d, QList<QVariant>* pcolDatos)
{
    // On every CPU the process may use: the same bytes, items and messages as fRecorrer.
    const ParallelWalk recorrer;
    if (p.outputFile.isEmpty())
        return recorrer.walk(p.folder, p, d, -1, pcolDatos);
    auto fFallo = [&](const SysError& e) {
        if (p.messages && d.onError)
            d.onError(e);
        WalkResult r;
        r.output = e;
        return r;
    };
    // A root that is not there leaves the old output as it was.
    const std::string raiz = QFile::encodeName(p.folder).toStdString();
    struct stat st;
    if (::stat(raiz.c_str(), &st) != 0)
        return fFallo(lastError("stat", raiz));
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return fFallo(lastError("opendir", raiz));
    }
    const std::string destino = QFile::encodeName(p.outputFile).toStdString();
    // A catalogue is built under its root's writers' lock, from before the walk to the commit: a date
    // correction cannot rename files after the walk saw them and before the old names are put in place.
    std::optional<RootLock> bloqueo;
    if (destino.size() >= 11 && destino.compare(destino.size() - 11, 11, "Lumetra.dat") == 0
        && (destino.size() == 11 || destino[destino.size() - 12] == '/')) {
        Result<RootLock> l = RootLock::acquire(fileio::folderOf(destino));
        if (!l)
            return fFallo(l.error());
        bloqueo.emplace(std::move(*l));
    }
    // What killed builds left behind (never a file a live build holds locked) is neither kept nor
    // listed.
    AtomicFile::removeStale(fileio::folderOf(destino), fPrefijoTemporal(p.outputFile));
    Result<AtomicFile> archivo = AtomicFile::create(destino, fPrefijoTemporal(p.outputFile));
    if (!archivo)
        return fFallo(archivo.error());
    WalkParams q = p;
    q.leaveOut = QFile::decodeName(QByteArray::fromStdString(archivo->tempPath()));
    WalkResult r = recorrer.walk(p.folder, q, d, archivo->fd(), pcolDatos);
    if (!r.output)
        return r; // the temporary file goes with archivo
    if (Status c = archivo->commit(); !c) {
        if (p.messages && d.onError)
            d.onError(c.error());
        r.output = std::move(c);
    }
    return r;
}

} // namespace lumetra
