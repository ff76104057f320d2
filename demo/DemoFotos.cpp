// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoFotos.h"

#include "support/ExifBuilder.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace {

QDateTime fFecha(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

const QString kCanon = QStringLiteral("Canon|Canon PowerShot A95");
const QString kNikon = QStringLiteral("NIKON CORPORATION|NIKON D70");
const QString kMovil = QStringLiteral("samsung|GT-I9000");

// Series of camera photos named PREFIJO + number, one every intPaso minutes from the first date,
// with file dates equal to their capture dates (as a camera card copied carefully leaves them).
void fSerie(std::vector<DemoFoto>& plan, const QString& strCarpeta, const QString& strPrefijo, int intPrimero,
    int intCuantas, const QDateTime& datInicio, int intPaso, const QString& strCamara, int intEscena)
{
    for (int i = 0; i < intCuantas; ++i) {
        DemoFoto f;
        f.ruta = strCarpeta
            + QStringLiteral("%1%2.JPG").arg(strPrefijo).arg(intPrimero + i, 4, 10, QLatin1Char('0'));
        f.exif = datInicio.addSecs(qint64(i) * intPaso * 60 + i * 7);
        f.modificado = f.exif.addSecs(2);
        f.strCamara = strCamara;
        f.intEscena = intEscena + i;
        plan.push_back(f);
    }
}

} // namespace

std::vector<DemoFoto> fPlanFotos()
{
    std::vector<DemoFoto> plan;
    const QString n2006 = QStringLiteral("2006/2006-12 Navidad/");
    fSerie(plan, n2006, QStringLiteral("DSC_"), 1, 4, fFecha(2006, 12, 24, 21, 10), 25, kNikon, 0);
    plan[1].bolMiniatura = true;
    // Copied from the card three hours later without keeping the dates: a date conflict.
    plan[3].modificado = plan[3].exif.addSecs(3 * 3600);

    const QString playa = QStringLiteral("2007/2007-08 Vacaciones/Playa/");
    fSerie(plan, playa, QStringLiteral("IMG_"), 101, 6, fFecha(2007, 8, 12, 11, 5), 40, kCanon, 10);
    plan[4 + 1].intOrientacion = 6;
    plan[4 + 3].intOrientacion = 6;
    plan[4 + 2].bolMiniatura = true;
    // Off by 45 minutes (still correct) and by 61 minutes (not).
    plan[4 + 4].modificado = plan[4 + 4].exif.addSecs(45 * 60);
    plan[4 + 5].modificado = plan[4 + 5].exif.addSecs(61 * 60);

    const QString montana = QStringLiteral("2007/2007-08 Vacaciones/Montaña/");
    fSerie(plan, montana, QStringLiteral("IMG_"), 140, 4, fFecha(2007, 8, 18, 9, 30), 90, kCanon, 20);
    plan.back().bolRetrato = true;

    // Phone photos: the date is in the name, and the file dates are those of a later copy.
    const QString cumple = QStringLiteral("2008/Cumpleaños Ana/");
    const QDateTime copia = fFecha(2010, 1, 5, 20, 15);
    for (int i = 0; i < 4; ++i) {
        DemoFoto f;
        f.exif = fFecha(2008, 3, 22, 17, 15 + 6 * i, 10 * i);
        f.ruta
            = cumple + QStringLiteral("IMG_%1.jpg").arg(f.exif.toString(QStringLiteral("yyyyMMdd_HHmmss")));
        f.modificado = copia.addSecs(i);
        f.strCamara = kMovil;
        f.intEscena = 30 + i;
        f.bolRetrato = i == 2;
        plan.push_back(f);
    }
    // Its name's day still makes it right although EXIF disagrees with the copy's file date.
    plan[plan.size() - 1].modificado = fFecha(2008, 3, 22, 23, 50);

    const QString verano = QStringLiteral("2009/2009-07 Verano/");
    fSerie(plan, verano, QStringLiteral("DSC_"), 201, 5, fFecha(2009, 7, 15, 18, 30), 15, kNikon, 40);
    plan.back().intOrientacion = 6;
    plan[plan.size() - 2].bolMiniatura = true;
    {
        // A camera that writes only the image date (0132).
        DemoFoto f;
        f.ruta = verano + QStringLiteral("Escaneada_0001.jpg");
        f.exif = fFecha(2009, 7, 16, 10, 0, 59);
        f.modificado = fFecha(2009, 7, 16, 11, 0, 0);
        f.bolSolo0132 = true;
        f.strCamara = QStringLiteral("EPSON|Perfection 1250");
        f.intEscena = 46;
        plan.push_back(f);
    }

    const QString nieve = QStringLiteral("2010/Nieve/");
    fSerie(plan, nieve, QStringLiteral("P"), 1010, 3, fFecha(2010, 1, 30, 12, 0), 20, kCanon, 50);
    {
        // Scanned prints: no EXIF; one named with its day as DDMMYYYY, one with no date at all.
        DemoFoto f;
        f.ruta = nieve + QStringLiteral("30012010.jpg");
        f.modificado = fFecha(2010, 1, 30, 22, 40);
        f.intEscena = 53;
        plan.push_back(f);
        f.ruta = nieve + QStringLiteral("abuelos escaneada.jpg");
        f.modificado = fFecha(2010, 2, 2, 9, 15);
        f.intEscena = 54;
        plan.push_back(f);
    }

    const QString boda = QStringLiteral("2011/2011-05 Boda/");
    fSerie(plan, boda, QStringLiteral("DSC_"), 501, 4, fFecha(2011, 5, 21, 13, 0), 30, kNikon, 60);
    plan[plan.size() - 3].intOrientacion = 6;
    plan[plan.size() - 2].bolMiniatura = true;

    const QString roma = QStringLiteral("2012/Viaje a Italia/Roma/");
    fSerie(plan, roma, QStringLiteral("IMG_"), 801, 3, fFecha(2012, 4, 2, 10, 0), 55, kCanon, 70);
    const QString florencia = QStringLiteral("2012/Viaje a Italia/Florencia/");
    fSerie(plan, florencia, QStringLiteral("IMG_"), 840, 3, fFecha(2012, 4, 5, 16, 20), 35, kCanon, 75);
    // A day off: the camera clock was not changed (file date a day after EXIF).
    plan.back().modificado = plan.back().exif.addDays(1);

    // Hidden from the list by the X_ rule.
    fSerie(plan, QStringLiteral("2012/Viaje a Italia/X_descartes/"), QStringLiteral("IMG_"), 890, 2,
        fFecha(2012, 4, 6, 8, 0), 5, kCanon, 80);
    fSerie(plan, QStringLiteral("X_ocultas/"), QStringLiteral("PRIV_"), 1, 2, fFecha(2011, 11, 11, 11, 11), 1,
        kMovil, 85);
    return plan;
}

std::vector<DemoVideo> fPlanVideos()
{
    const QStringList mpeg4 {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-threads"),
        QStringLiteral("1"), QStringLiteral("-q:v"), QStringLiteral("5")};
    return {
        // Named with its day; modified the same day, so its date is right without EXIF.
        {QStringLiteral("2009/2009-07 Verano/20090715_1830.mp4"), fFecha(2009, 7, 15, 18, 45), mpeg4},
        // Copied a day later: a conflict.
        {QStringLiteral("2011/2011-05 Boda/20110521_1400.avi"), fFecha(2011, 5, 22, 9, 0), mpeg4},
    };
}

std::vector<DemoOtro> fPlanOtros()
{
    return {
        {QStringLiteral("2012/Viaje a Italia/itinerario.txt"),
            QByteArray("Roma 2-4 abril, Florencia 5-6 abril.\n"), fFecha(2012, 3, 20, 19, 0)},
    };
}

namespace {

// A scene that tells photos apart at a glance: sky and ground colours from the scene number, a sun,
// hills, and the date and name written large.
QImage fEscena(int intAncho, int intAlto, const DemoFoto& foto)
{
    const int e = foto.intEscena;
    QImage img(intAncho, intAlto, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor cielo = QColor::fromHsv((e * 37) % 360, 90 + (e * 13) % 80, 230);
    const QColor suelo = QColor::fromHsv((e * 37 + 140) % 360, 150, 120 + (e * 7) % 80);
    QLinearGradient g(0, 0, 0, intAlto);
    g.setColorAt(0, cielo.lighter(130));
    g.setColorAt(0.6, cielo);
    g.setColorAt(0.61, suelo);
    g.setColorAt(1, suelo.darker(160));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 120));
    p.drawEllipse(
        QPointF(intAncho * (0.15 + 0.07 * (e % 10)), intAlto * 0.2), intAlto * 0.08, intAlto * 0.08);
    QPainterPath colinas;
    colinas.moveTo(0, intAlto * 0.65);
    for (int i = 0; i <= 8; ++i)
        colinas.quadTo(intAncho * (i + 0.5) / 8, intAlto * (0.45 + 0.04 * ((e + i * 3) % 5)),
            intAncho * (i + 1) / 8.0, intAlto * 0.62);
    colinas.lineTo(intAncho, intAlto);
    colinas.lineTo(0, intAlto);
    p.setBrush(suelo.darker(120));
    p.drawPath(colinas);

    const QString strFecha = foto.exif.isValid() ? foto.exif.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                                 : QStringLiteral("sin EXIF");
    const QString strNombre = foto.ruta.section(QLatin1Char('/'), -1);
    QFont fuente(QStringLiteral("DejaVu Sans"));
    fuente.setPixelSize(intAncho / 14);
    fuente.setBold(true);
    p.setFont(fuente);
    const QRect caja(0, intAlto * 2 / 3, intAncho, intAlto / 6);
    p.setPen(QColor(0, 0, 0, 160));
    p.drawText(caja.translated(2, 2), Qt::AlignCenter, strFecha);
    p.setPen(Qt::white);
    p.drawText(caja, Qt::AlignCenter, strFecha);
    fuente.setPixelSize(intAncho / 24);
    fuente.setBold(false);
    p.setFont(fuente);
    p.drawText(QRect(0, intAlto * 5 / 6, intAncho, intAlto / 6), Qt::AlignCenter, strNombre);
    p.end();
    return img;
}

QByteArray fJpeg(const QImage& img, int intCalidad)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "jpeg");
    w.setQuality(intCalidad);
    w.write(img);
    return bytes;
}

std::string fTextoExif(const QDateTime& d)
{
    return d.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
}

// The photo's EXIF block spliced after the JPEG's SOI.
QByteArray fConExif(const QByteArray& jpeg, const DemoFoto& foto, const QImage& almacenada)
{
    exifbuild::CameraPhoto c;
    const QString strMarca = foto.strCamara.section(QLatin1Char('|'), 0, 0);
    c.make = strMarca.toStdString();
    c.model = foto.strCamara.section(QLatin1Char('|'), 1).toStdString();
    // Nikon bodies write Motorola byte order, the others Intel: both kinds appear in the tree.
    c.intel = !strMarca.startsWith(QLatin1String("NIKON"));
    c.orientation = uint16_t(foto.intOrientacion);
    c.dateTime = fTextoExif(foto.exif);
    if (foto.bolSolo0132)
        c.dateTimeOriginal.reset();
    else
        c.dateTimeOriginal = fTextoExif(foto.exif);
    if (foto.bolMiniatura) {
        const QImage mini = almacenada.scaled(
            almacenada.width() / 4, almacenada.height() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        c.thumbnail = fJpeg(mini, 75).toStdString();
    }
    c.image = jpeg.toStdString();
    const std::string bytes = exifbuild::fCameraPhoto(c);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

QByteArray fBytesFoto(const DemoFoto& foto)
{
    // What the viewer shows upright: landscape unless the photo was taken upright.
    const bool bolVertical = foto.bolRetrato || foto.intOrientacion == 6;
    QImage img = bolVertical ? fEscena(480, 640, foto) : fEscena(640, 480, foto);
    // Orientation 6 means "turn 90 degrees clockwise to show": the sensor stored it turned back.
    if (foto.intOrientacion == 6)
        img = img.transformed(QTransform().rotate(-90));
    const QByteArray jpeg = fJpeg(img, 85);
    if (!foto.exif.isValid())
        return jpeg;
    return fConExif(jpeg, foto, img);
}
