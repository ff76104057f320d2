// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's viewing side: builds the list, the information panel, the menus and the viewing
// panel, runs the start-up, and owns the current row, which every move in the program ends by setting.
// The commands are put on it from above (app/MainWindow), through the points marked below.

#include "catalogue/CatalogueModel.h"
#include "catalogue/RootFiles.h"
#include "viewer/ViewerHost.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <optional>

class QAction;
class QLineEdit;
class QToolBar;

namespace lumetra {

class cThumbnailGenerator;
class clsFile;
class Platform;
class ViewPanel;
class InfoPanel;
class CatalogueView;
class BusyState;
class ListContext;
class CatalogueFile;
class EarlyCatalogueRead;
class IniFile;
class CatalogueModel;
struct MainMenu;
class FullScreenMode;
class DragOut;

class frmMain : public QMainWindow, public ViewerHost {
    Q_OBJECT
public:
    ~frmMain() override;

    // The folder the program is installed into (its bindir), before fCargar: started from there
    // without a root, the program asks for the folder instead of taking its own.
    void setInstallFolder(const QString& strCarpeta) { m_strCarpetaInstalada = strCarpeta; }
    // The catalogue read begun before the window, before fCargar: its rows fill the first list when
    // they are still what the disk holds. It outlives fCargar.
    void setEarlyRead(EarlyCatalogueRead* pLectura) { m_adelantada = pLectura; }

    // The load event: the whole start-up, ending with the first list load. False when the program
    // must end at once (date format refused, root folder missing, no folder chosen); the window is
    // then never shown.
    bool fCargar();

    void fOcupado(bool bolActivar);
    void fCargarLista(bool bolReconstruir, const QString& strRuta);
    void fOrdenarLista(int intColumna, bool bolMantener, const QString& strRuta);
    // The list sorted again by the column and direction it has, the first row current.
    void fReordenar();
    // The Baúl's count in its menu: the file commands' own, so nothing without them.
    virtual void fActualizarBaul() { }
    void fMostrarExif();
    void fOpcionFotosVideos(int i);
    void fOpcionFormatos(bool bolIncluir);

    // The list (see ListContext): fCelda numbers its rows from 1, every other row here is 0-based.
    QString fCelda(qint64 lngNumeroFila, Cell celda) const;
    qint64 lngUltimaFila() const;
    qint64 lngActual() const;
    bool isTicked(qint64 lngFila) const;
    void setTicked(qint64 lngFila, bool bolMarca);
    bool bolOcupado() const { return intOcupado() > 0; }
    bool bolNavegando() const;
    ListContext& contexto() const { return *m_contexto; }

    // ViewerHost
    int intFilaActual() const override { return m_intFilaActual; }
    void fMostrarFila(qint64 lngPosicion, bool bolReconstruir, bool bolOcupado) override;
    void fInvertirMarcas(qint64 a, qint64 b) override;
    void fMensajeInfo(const QString& strTexto) override;
    void fAvisoIncidencias() override;
    bool fModoMiniaturas() const override;
    void fPulsarMiniaturas(bool bolPulsado) override;
    bool bolControlPulsado() const override { return m_bolControlPulsado; }
    bool bolIniciando() const override { return m_bolIniciando; }
    void fEscribirAncho(int intAncho) override;
    void fEscribirTamMini(int intTamMini) override;
    void fFocoLista() override;

    // Program-wide values fixed at start-up.
    const QString& strRuta() const { return m_strRuta; }
    // The tree itself can be written (date corrections, renames); its own files live where
    // archivos() says, which for a read-only tree is the user's cache.
    bool bolEscritura() const { return m_bolEscritura; }
    const RootFiles& archivos() const { return m_archivos; }
    const QString& strRutaBaul() const { return m_strRutaBaul; }
    const QString& strTituloBase() const { return m_strTituloBase; }
    int intFilaAnterior() const { return m_intFilaAnterior; }
    int intOcupado() const;

    CatalogueView* lstFotos() const { return m_lstFotos; }
    CatalogueModel& lista() const { return *m_lista; }
    InfoPanel& informacion() const { return *m_info; }
    MainMenu& menu() const { return *m_menu; }
    ViewPanel* panel() const { return m_panel.get(); }
    FullScreenMode* pantallaCompleta() const { return m_pantalla.get(); }
    DragOut& arrastre() const { return *m_arrastre; }

protected:
    // Built only as the program's window, with its commands (app/MainWindow). pArgumentos: the
    // command line after the program name; pstrCarpetaPrograma: the program's folder.
    frmMain(Platform& platform, const QStringList& pArgumentos, const QString& pstrCarpetaPrograma,
        QWidget* parent = nullptr);

    // Where the commands come in. installCommands runs once the root, its catalogue and settings
    // are fixed, before the first list load; namesRecovered tells whether the start-up recovery
    // resolved a mending of names (the list is then walked again); mendNames runs the mending the
    // scan's warning asked for, once the list is there.
    virtual void installCommands() { }
    virtual bool namesRecovered() const { return false; }
    virtual void mendNames() { }
    CatalogueFile& datos() const { return *m_datos; }

    void resizeEvent(QResizeEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;
    // The window sees the keys of every control in it before that control does.
    bool eventFilter(QObject* objeto, QEvent* ev) override;

private:
    bool fInicializar();
    // The root: fElegirRaiz's, or the folder the user chooses when the program's own is none (see
    // RootChoice); nothing when the user chose none.
    std::optional<QString> fRaizElegida();
    void fConectar();
    // Once per root, while those photos are left out: how many the catalogue holds, in the panel.
    void fAvisarFormatos();

    Platform& m_platform;
    QStringList m_argumentos;
    QString m_strCarpetaPrograma;
    QString m_strCarpetaInstalada;

    QWidget* m_ventana;
    QToolBar* m_toolBar;
    QAction* m_btnMiniaturas;
    CatalogueView* m_lstFotos;
    std::unique_ptr<CatalogueModel> m_lista;
    InfoPanel* m_info;
    std::unique_ptr<MainMenu> m_menu;
    std::unique_ptr<BusyState> m_ocupado;
    std::unique_ptr<ListContext> m_contexto; // the rows, the current row, the move and busy flags
    std::unique_ptr<IniFile> m_ini;
    std::unique_ptr<CatalogueFile> m_datos;
    EarlyCatalogueRead* m_adelantada = nullptr; // until the first list load
    std::unique_ptr<cThumbnailGenerator> objGenerador;
    std::unique_ptr<ViewPanel> m_panel;
    std::unique_ptr<clsFile> objFichero;
    bool m_bolRenombrar = false; // the scan's warning asked to mend the names it left out
    std::unique_ptr<FullScreenMode> m_pantalla; // full screen and the slideshow (F9, F8)
    std::unique_ptr<DragOut> m_arrastre; // files dragged out of the list and the thumbnails

    QString m_strTituloBase;
    QString m_strRuta;
    bool m_bolEscritura = false;
    RootFiles m_archivos;
    QString m_strRutaBaul;
    bool m_bolIniciando = false;

    int m_intFilaAnterior = 0;
    int m_intFilaActual = 0;
    quint64 m_lngMostradas = 0; // shows started, to tell whether another one ran inside this one
    int m_intColumnaOrden = 0;
    bool m_bolOrdenDescendente = false;

    bool m_bolControlPulsado = false;
};

} // namespace lumetra
