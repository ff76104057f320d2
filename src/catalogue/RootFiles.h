// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a root's own files live: its catalogue (Lumetra.dat), its settings (Lumetra.ini) and its
// help page. A root that can be written keeps them in itself. A root that cannot (a DVD, a read-only
// share, another user's folder) keeps them in the user's cache, $XDG_CACHE_HOME/lumetra/, one
// folder per root, so that such a tree can be opened and browsed as any other. Every reader and
// writer of those files, in the window and in lumetra-cli, asks rootFiles() where they are.

#include <QString>

namespace lumetra {

inline constexpr const char* kDatosArchivo = "Lumetra.dat";
inline constexpr const char* kIniArchivo = "Lumetra.ini";

// Said once, when a read-only tree is opened the first time (the window's information message,
// followed by the cache folder).
inline constexpr const char* kMsgArbolSoloLectura
    = "No se puede escribir en esta carpeta: la lista de archivos y las opciones de Lumetra se guardan "
      "en tu carpeta de caché. Las órdenes que cambian archivos (corregir fechas, renombrar) no están "
      "disponibles.";
// What a command that would write into such a tree says instead of failing file by file.
inline constexpr const char* kMsgOrdenSoloLectura
    = "Esta carpeta es de solo lectura: no se puede cambiar ningún archivo en ella.";

struct RootFiles {
    QString root; // the tree's root, ending with "/"
    QString folder; // where its files live: root itself, or its cache folder; ending with "/"
    bool treeWritable = false; // files can be created in the tree
    // The files can be written where they live (false only when even the cache folder cannot be).
    bool filesWritable = false;
    bool created
        = false; // the cache folder was made by this call: the tree is opened there for the first time

    bool inCache() const { return folder != root; }
    QString catalogue() const { return folder + QLatin1String(kDatosArchivo); }
    QString settings() const { return folder + QLatin1String(kIniArchivo); }
    QString helpPage() const;
};

// The decision, for a root folder (with or without its trailing "/"): the root when a file can be
// created in it (or when it is not an existing folder), otherwise its cache folder, created when missing
// (mode 0700 under a private "lumetra" folder). A new cache folder takes the catalogue and the settings the
// tree carries, when it carries any (a DVD burnt with its Lumetra.dat), so that the tree opens as it was
// left.
//
// RootUse::Read is for the commands that only read those files (lumetra-cli's conflictos, filtrar,
// miniaturas, a look for a tree's catalogue): nothing is created anywhere, not even the write test's
// file; the cache folder is taken when it exists, else the tree's own files are read where they are.
enum class RootUse { Write, Read };
RootFiles rootFiles(const QString& pstrRuta, RootUse use = RootUse::Write);

// Whether the folder is a root with a catalogue (its own, or its cache copy), looked at without
// writing anything.
bool hasCatalogue(const QString& pstrRuta);

// The cache folder of a root, whether or not it exists: $XDG_CACHE_HOME/lumetra/ (or
// ~/.cache/lumetra/) + the root's last folder name + "-" + 16 hex digits of a hash of its full path,
// ending with "/". Two roots never share one; the name says which root it is.
QString cacheFolderOf(const QString& pstrRuta);

} // namespace lumetra
