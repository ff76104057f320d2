// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files for the date tests: JPEG photos with chosen EXIF dates and an explicit modification time.

#include "support/ExifBuilder.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace fixture {

inline void fEscribir(const QString& strRuta, const std::string& bytes, const QDateTime& datModificado)
{
    QFile f(strRuta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), qint64(bytes.size()));
    // Written bytes reach the file before its time is set, or closing would move the time again.
    f.flush();
    ASSERT_TRUE(f.setFileTime(datModificado, QFileDevice::FileModificationTime));
}

// EXIF date text as the tags hold it ("yyyy:MM:dd HH:mm:ss"); nullopt leaves the tag out.
inline std::optional<std::string> fTexto(const QDateTime& d)
{
    if (!d.isValid())
        return std::nullopt;
    return d.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
}

inline std::string fFoto(
    std::optional<std::string> dateTime, std::optional<std::string> dateTimeOriginal, bool intel = true)
{
    exifbuild::CameraPhoto c;
    c.intel = intel;
    c.dateTime = std::move(dateTime);
    c.dateTimeOriginal = std::move(dateTimeOriginal);
    return exifbuild::fCameraPhoto(c);
}

} // namespace fixture
