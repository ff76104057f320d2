// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The demo tree's contents: which files, their dates, and the bytes of each photo.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

struct DemoFoto {
    QString ruta; // relative to the destination folder
    QDateTime exif; // capture date (9003); invalid: no EXIF block at all
    QDateTime modificado; // the file's modification time
    bool bolSolo0132 = false; // the date only as the image date (0132), no capture date
    int intOrientacion = 1; // 6: drawn portrait, stored landscape
    bool bolRetrato = false; // stored 480 x 640 (orientation 1)
    bool bolMiniatura = false; // an IFD1 thumbnail
    QString strCamara; // "Make|Model"
    int intEscena = 0;
};

struct DemoVideo {
    QString ruta;
    QDateTime modificado;
    QStringList argumentos; // codec options for ffmpeg
};

struct DemoOtro {
    QString ruta;
    QByteArray contenido;
    QDateTime modificado;
};

std::vector<DemoFoto> fPlanFotos();
std::vector<DemoVideo> fPlanVideos();
std::vector<DemoOtro> fPlanOtros();

// The JPEG file of one photo: the scene with its date written on it, and its EXIF block.
QByteArray fBytesFoto(const DemoFoto& foto);
