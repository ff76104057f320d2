// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Media kinds: photos and videos told apart by extension alone.

#include <QString>
#include <QStringView>

namespace lumetra {

inline constexpr const char* kSetFotos = "/JPG/";
inline constexpr const char* kSetVideos = "/MPG/AVI/WMV/3GP/FLV/MOV/MP4/";
inline constexpr const char* kSetTodos = "/JPG/ /MPG/AVI/WMV/3GP/FLV/MOV/MP4/";
// The photo kinds of phones and the web, listed only when the user asks for them (Lumetra.ini's
// FORMATOS): the photos set is then kSetFotosFormatos.
inline constexpr const char* kSetFormatosNuevos = "/HEIC/HEIF/JPEG/JPE/PNG/WEBP/";
inline constexpr const char* kSetFotosFormatos = "/JPG/HEIC/HEIF/JPEG/JPE/PNG/WEBP/";

// The extension set of the media kind with this menu index (0 photos, 1 videos, 2 both); empty
// text for any other index, which matches no path. With pbolFormatos the photos are those of
// kSetFotosFormatos instead of JPG alone.
QString fExtensiones(int pintIndice, bool pbolFormatos = false);

// "/" + the upper-cased text after the last "." of the last path component + "/" ("//" without one).
QString fClaveExtension(QStringView pstrRuta);

// True when the path's extension key occurs in the set (plain substring search).
bool fEnConjunto(QStringView pstrRuta, QStringView pstrConjunto);

// True when the path's extension key occurs in the videos set.
bool fEsVideo(const QString& pstrRuta);

// True for a HEIF file by its extension (HEIC, HEIF): the pictures that need their own decoder.
bool fEsHeif(QStringView pstrRuta);

} // namespace lumetra
