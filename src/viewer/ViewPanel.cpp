#include "ViewPanel.h"

namespace lumetra {

struct ViewPanel::Impl {
    ViewerHost& host;
    Platform& platform;
    cThumbnailGenerator& generador;
    ViewWidgets w;
    int intAncho = 3000;
    int intTamMini = 0;
    int intPorPagina = 1;
    int intZoom = 100;
};

ViewPanel::ViewPanel(ViewerHost& host, Platform& platform, cThumbnailGenerator& generador, const ViewWidgets& w,
                     QObject* parent)
    : QObject(parent)
    , d(new Impl{host, platform, generador, w})
{
}

ViewPanel::~ViewPanel() { delete d; }

void ViewPanel::fIniciar(int intAncho, int intTamMini)
{
    d->intAncho = intAncho;
    d->intTamMini = intTamMini;
}
void ViewPanel::fDistribuir() { }
void ViewPanel::fRedistribuir() { }
void ViewPanel::fFijarAncho(int intPosicion) { d->intAncho = intPosicion; }
void ViewPanel::fRedimensionar() { }
int ViewPanel::intAncho() const { return d->intAncho; }
void ViewPanel::fPintarVista(bool) { }
void ViewPanel::fPaso(int) { }
void ViewPanel::fTamanoMiniatura(int i) { d->intTamMini = i; }
void ViewPanel::fInvalidarMiniaturas() { }
void ViewPanel::fOcultarMiniaturas() { }
int ViewPanel::intTamMini() const { return d->intTamMini; }
int ViewPanel::intPorPagina() const { return d->intPorPagina; }
void ViewPanel::fVaciarPuente() { }
void ViewPanel::fVaciarVista() { }
void ViewPanel::fAplicarModo() { }
void ViewPanel::fZoom(double dblValor) { d->intZoom = int(dblValor); }
int ViewPanel::intZoom() const { return d->intZoom; }

} // namespace lumetra
