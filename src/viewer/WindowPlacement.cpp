// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/WindowPlacement.h"

#include "catalogue/IniFile.h"
#include "viewer/CatalogueView.h"
#include "viewer/Twips.h"

#include <QWidget>
#include <algorithm>

namespace lumetra {

namespace {

// A first start takes this share of the free screen, as other viewers do: enough for the list's
// four columns beside a page of thumbnails, with the desktop still in sight around it.
constexpr int kPorcentajePantalla = 80;
// Room the window's own frame and title take around its inner area.
const QSize kMarco(16, 64);
// A window smaller than this cannot show the list and the panel.
const QSize kMenor(320, 240);
// How much of a remembered window must still lie on the screen for its place to be kept.
const QSize kVisible(120, 60);

const char* const kAncho = "VENTANA_ANCHO";
const char* const kAlto = "VENTANA_ALTO";
const char* const kX = "VENTANA_X";
const char* const kY = "VENTANA_Y";
const char* const kMaximizada = "VENTANA_MAXIMIZADA";

QSize fLimitar(QSize s, const QRect& area)
{
    s = s.expandedTo(kMenor);
    if (!area.isEmpty())
        s = s.boundedTo((area.size() - kMarco).expandedTo(kMenor));
    return s;
}

std::optional<int> fEntero(IniFile& ini, const char* clave)
{
    const QString s = ini.fLeerIni(QString::fromLatin1(kSeccionGeneral), QString::fromLatin1(clave), {});
    bool bolOk = false;
    const int v = s.trimmed().toInt(&bolOk);
    if (!bolOk)
        return std::nullopt;
    return v;
}

} // namespace

WindowState fEstadoInicial(
    const QRect& pArea, const QSize& pMinimo, const std::optional<WindowState>& pGuardado, bool pbolSituable)
{
    WindowState e;
    if (!pGuardado) {
        e.size = pMinimo;
        if (!pArea.isEmpty())
            e.size = fLimitar((pArea.size() * kPorcentajePantalla / 100).expandedTo(pMinimo), pArea);
        return e;
    }
    e.size = fLimitar(pGuardado->size, pArea);
    e.maximized = pGuardado->maximized;
    if (pbolSituable && pGuardado->position) {
        // A place on a screen that is no longer there (or no longer that big) would open the window
        // out of reach: the desktop chooses instead.
        const QRect r(*pGuardado->position, e.size);
        const QRect comun = r.intersected(pArea);
        if (pArea.isEmpty()
            || (comun.width() >= std::min(kVisible.width(), r.width())
                && comun.height() >= std::min(kVisible.height(), r.height())))
            e.position = pGuardado->position;
    }
    return e;
}

int fAnchoListaInicial(const QRect& pArea, int pintAnchoVentana)
{
    constexpr int kAnchoFijo = 3000;
    // The columns' own widths, plus the frame and a vertical scroll bar.
    int intColumnas = twips::fromPixels(30);
    for (int a : CatalogueView::intAnchos)
        intColumnas += a;
    if (pArea.isEmpty())
        return kAnchoFijo;
    return std::max(kAnchoFijo, std::min(intColumnas, twips::fromPixels(pintAnchoVentana) * 3 / 5));
}

std::optional<WindowState> fLeerEstadoVentana(IniFile& ini)
{
    const std::optional<int> ancho = fEntero(ini, kAncho);
    const std::optional<int> alto = fEntero(ini, kAlto);
    if (!ancho || !alto || *ancho <= 0 || *alto <= 0)
        return std::nullopt;
    WindowState e;
    e.size = QSize(*ancho, *alto);
    const std::optional<int> x = fEntero(ini, kX);
    const std::optional<int> y = fEntero(ini, kY);
    if (x && y)
        e.position = QPoint(*x, *y);
    e.maximized = fEntero(ini, kMaximizada).value_or(0) == 1;
    return e;
}

void fEscribirEstadoVentana(IniFile& ini, const WindowState& estado)
{
    // A failed write leaves the file as it was; the window then opens as it did before.
    const QString seccion = QString::fromLatin1(kSeccionGeneral);
    auto fEscribir = [&](const char* clave, int v) {
        (void)ini.fEscribirIni(seccion, QString::fromLatin1(clave), QString::number(v));
    };
    fEscribir(kAncho, estado.size.width());
    fEscribir(kAlto, estado.size.height());
    if (estado.position) {
        fEscribir(kX, estado.position->x());
        fEscribir(kY, estado.position->y());
    }
    fEscribir(kMaximizada, estado.maximized ? 1 : 0);
}

WindowState fEstadoDe(const QWidget& ventana, bool pbolSituable)
{
    WindowState e;
    e.maximized = ventana.isMaximized();
    // normalGeometry() is the inner rectangle the window returns to when it is no longer maximised.
    const QRect normal
        = e.maximized && ventana.normalGeometry().isValid() ? ventana.normalGeometry() : ventana.geometry();
    e.size = normal.size();
    if (pbolSituable) {
        const QPoint marco = ventana.pos() - ventana.geometry().topLeft(); // the frame's offset
        e.position = e.maximized ? normal.topLeft() + marco : ventana.pos();
    }
    return e;
}

void fAplicarEstado(QWidget& ventana, const WindowState& estado)
{
    ventana.resize(estado.size);
    if (estado.position)
        ventana.move(*estado.position);
    if (estado.maximized)
        ventana.setWindowState(ventana.windowState() | Qt::WindowMaximized);
}

} // namespace lumetra
