// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/EarlyCatalogueRead.h"

#include "base/FileIo.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/DateCorrection.h"
#include "catalogue/IniFile.h"
#include "catalogue/MediaKinds.h"
#include "catalogue/RootLock.h"
#include "catalogue/mdlMain.h"

#include <QFile>
#include <system_error>
#include <unistd.h>

namespace lumetra {

namespace {

// The media kind the window will list, as its settings say, read without writing anything (the
// window itself writes a missing default). A guess: the window compares it with its own.
QString fExtensionesGuardadas(const QString& root, bool writable)
{
    int kind = 2;
    const IniFile ini(root, writable);
    if (writable) {
        if (Result<std::string> text = fileio::readFile(QFile::encodeName(ini.strArchivo()).toStdString())) {
            bool ok = false;
            const int v = QString::fromUtf8(IniFile::fValorIni(QByteArray::fromStdString(*text),
                                                QByteArray(kSeccionGeneral), QByteArrayLiteral("FOTOVIDEO")))
                              .trimmed()
                              .toInt(&ok);
            if (ok && v >= 0 && v <= 2)
                kind = v;
        }
    }
    return fExtensiones(kind, writable && IniFile::fFormatosDeRaiz(root));
}

bool fMismoInstante(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool EarlyCatalogueRead::Identity::operator==(const Identity& o) const
{
    if (exists != o.exists)
        return false;
    return !exists
        || (dev == o.dev && ino == o.ino && size == o.size && fMismoInstante(mtime, o.mtime)
            && fMismoInstante(ctime, o.ctime));
}

EarlyCatalogueRead::Identity EarlyCatalogueRead::identityOf(const QString& path)
{
    Identity id;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtime = st.st_mtim;
    id.ctime = st.st_ctim;
    return id;
}

EarlyCatalogueRead::EarlyCatalogueRead(const QString& root)
    : m_root(root)
    , m_rows(std::make_unique<CatalogueModel>())
{
}

std::unique_ptr<EarlyCatalogueRead> EarlyCatalogueRead::start(const QString& root)
{
    std::unique_ptr<EarlyCatalogueRead> read(new EarlyCatalogueRead(root));
    try {
        read->m_thread = std::thread([r = read.get()] { r->run(); });
    } catch (const std::system_error&) {
        // No thread to be had: the window reads the catalogue itself.
    }
    return read;
}

std::unique_ptr<EarlyCatalogueRead> EarlyCatalogueRead::forArguments(const QStringList& arguments)
{
    if (!arguments.join(QLatin1Char(' ')).startsWith(QLatin1String("___")))
        return nullptr;
    const QString root = fElegirRaiz(arguments, QString());
    if (root.isEmpty())
        return nullptr;
    return start(root);
}

EarlyCatalogueRead::~EarlyCatalogueRead()
{
    (void)wait();
}

EarlyCatalogueRead::Outcome EarlyCatalogueRead::wait()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_outcome;
}

void EarlyCatalogueRead::run()
{
    // Only a lock to be had at once: a writer at work may take a while, and the window then reads
    // after it as before.
    Result<RootLock> lock = RootLock::acquire(m_root, std::chrono::milliseconds(0));
    if (!lock)
        return;
    const DateCorrection journal(m_root, {});
    if (journal.recoveryDue())
        return;
    const bool writable = ::access(QFile::encodeName(m_root).constData(), W_OK) == 0;
    m_catalogue = CatalogueFile(m_root, writable).strArchivo();
    m_journal = journal.journalPath();
    m_extensions = fExtensionesGuardadas(m_root, writable);
    m_journalSeen = identityOf(m_journal);
    m_catalogueSeen = identityOf(m_catalogue);
    if (!m_catalogueSeen.exists)
        return;
    Result<qint64> n = fCargarDatos(m_catalogue, m_extensions, *m_rows, &m_bytes);
    // Between the stat and the open only another writer could have replaced it, and it would have
    // had to hold the lock; still, the rows count only when what was read is what was seen.
    if (!n || !(identityOf(m_catalogue) == m_catalogueSeen))
        return;
    lock->release();
    // Sorted as the window's first list is, oldest first: the window's own sort then finds it done
    // (any other order it simply sorts again).
    m_rows->stableSort(CatalogueModel::DateColumn, false);
    m_count = *n;
    m_outcome = Outcome::Read;
}

std::optional<qint64> EarlyCatalogueRead::take(
    const QString& catalogueFile, QStringView extensions, CatalogueModel& lista, qint64* bytes)
{
    const bool vale = wait() == Outcome::Read && m_rows && catalogueFile == m_catalogue
        && extensions == m_extensions && identityOf(m_journal) == m_journalSeen
        && identityOf(m_catalogue) == m_catalogueSeen;
    if (vale)
        lista.swapRows(*m_rows);
    m_taken = vale;
    m_rows.reset();
    if (!vale)
        return std::nullopt;
    if (bytes)
        *bytes = m_bytes;
    return m_count;
}

} // namespace lumetra
