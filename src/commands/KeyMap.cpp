// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/KeyMap.h"

#include "commands/AdvanceCommands.h"
#include "commands/FilterCommand.h"
#include "commands/NavigationHost.h"
#include "platform/Platform.h"
#include "viewer/ListContext.h"

#include <QStringList>

namespace lumetra {

namespace {

// The key that carries "<" and ">" on a Spanish keyboard, by its X11 scan code.
constexpr quint32 kEscaneoMenorMayor = 94;

// Characters whose keys are consumed whatever they do, so that the list's type-ahead search
// never jumps: the letters and digits, and the symbols of a Spanish keyboard.
const QString& fConsumidos()
{
    // A to Z and Ñ stand in capitals because fConsumida raises the typed character to upper case
    // before looking it up.
    static const QString s
        = QStringLiteral("ABCDEFGHIJKLMNÑOPQRSTUVWXYZ0123456789ºª!@·#$%&()='¿¡`^[]+¨´{}ç-_.,;€\"/?*<>|\\~");
    return s;
}

// Decides for keys that ran no command. Letters go by key code whatever the modifiers, since Ctrl
// with a letter types no printable text; the symbols go by the text they type.
bool fConsumida(int tecla, Qt::KeyboardModifiers m, const QString& texto)
{
    if (tecla >= Qt::Key_A && tecla <= Qt::Key_Z)
        return true;
    // Keypad digits are left to the focused control, here and in the text test below.
    if (tecla >= Qt::Key_0 && tecla <= Qt::Key_9 && !(m & Qt::KeypadModifier))
        return true;
    switch (tecla) {
    // A dead key types no text of its own, so the text test would miss it.
    case Qt::Key_Ntilde:
    case Qt::Key_Ccedilla:
    case Qt::Key_Dead_Acute:
    case Qt::Key_Dead_Grave:
    case Qt::Key_Dead_Circumflex:
    case Qt::Key_Dead_Diaeresis:
        return true;
    default:
        break;
    }
    // Shift with 7 on a Spanish keyboard types "/", which is in the list and is consumed; a space
    // is not in it and reaches the control.
    return texto.size() == 1 && fConsumidos().contains(texto.at(0).toUpper()) && !(m & Qt::KeypadModifier);
}

} // namespace

// Only texts to show: fKeyDown does not read them, so a changed key must be changed here by hand
// too.
QStringList fTextosTeclas()
{
    return {QStringLiteral("[A]: Añadir al Baúl."), QStringLiteral("[B]: Mostrar Baúl."),
        QStringLiteral("[C]: Abrir carpeta contenedora."), QStringLiteral("[F]: Poner Filtro."),
        QStringLiteral("Shift + [F]: Quitar Filtro."), QStringLiteral("[J]: Ajustar a pantalla."),
        QStringLiteral("[M]: Modo (Thumbnail/Vista normal)."),
        QStringLiteral("[+]: Aumenta zoom o tamaño thumbnail."),
        QStringLiteral("[-]: Reduce zoom o tamaño thumbnail."), QStringLiteral("[F1]: Ayuda."),
        QStringLiteral("[F5]: Actualizar lista de archivos."), QStringLiteral("[F11]: Retroceder."),
        QStringLiteral("Shift + [F11]: Ir al inicio."), QStringLiteral("[F12]: Avanzar."),
        QStringLiteral("Shift + [F12]: Ir al final."),
        QStringLiteral("Enter: Abrir con programa predeterminado."),
        QStringLiteral("[>]: Cambia el modo de avance."), QStringLiteral("[ESC]: Anula el modo de avance."),
        QStringLiteral("[D]: Ir a una fecha en concreto."),
        QStringLiteral("[W]: Modificar fecha (si es incorrecta)."),
        QStringLiteral("Shift + [W]: Modificar fecha (siempre)."),
        QStringLiteral("[E]: Buscar la primera fecha incorrecta.")};
}

// The bits add up: Shift with Alt gives 1 + 4 = 5. Callers compare the whole mask, so a test for 1
// means Shift and neither Ctrl nor Alt.
int fMascara(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0)
        | (m & Qt::AltModifier ? 4 : 0);
}

// Keeps references, so all four objects must outlive the map. The table is read at each key press,
// and its slots may be filled in later.
KeyMap::KeyMap(NavigationHost& host, AdvanceCommands& avance, FilterCommand& filtro, CommandTable& tabla)
    : m_host(host)
    , m_avance(avance)
    , m_filtro(filtro)
    , m_tabla(tabla)
{
}

// One step up or down: of the thumbnail size, held within 0 to 2, or of the zoom in the full view.
void KeyMap::fMas(bool bolMas)
{
    if (m_host.thumbnailMode()) {
        const int i = m_host.thumbSizeIndex();
        if (bolMas && i < 2)
            m_host.chooseThumbSize(i + 1);
        else if (!bolMas && i > 0)
            m_host.chooseThumbSize(i - 1);
        return;
    }
    // Zoom 0 is "fit", which cannot be doubled or halved, so either key first goes to 100. From
    // there the steps are 200 and 400 upwards, and 50, 25 and 12.5 downwards; the lower stop is 12
    // because zoom() gives a whole number.
    const int z = m_host.zoom();
    if (z == 0)
        m_host.setZoom(100);
    else if (bolMas && z != 400)
        m_host.setZoom(2.0 * z);
    else if (!bolMas && z != 12)
        m_host.setZoom(z / 2.0);
}

bool KeyMap::fKeyDown(
    int pintTecla, Qt::KeyboardModifiers pModificadores, const QString& pstrTexto, quint32 pintCodigoNativo)
{
    // The menu bar's keys work on an empty list too, as its F1 and F5 do. Alt with a menu's access
    // key opens that menu rather than running the letter's command.
    const int intMascara = fMascara(pModificadores);
    // Only the bare key: Shift with F10 matches nothing here or below and goes on to the control.
    if (pintTecla == Qt::Key_F10 && intMascara == 0 && m_tabla.fAbrirBarraMenus) {
        m_tabla.fAbrirBarraMenus();
        return true;
    }
    // Tried only with Alt alone. When no menu has that access key, the letter goes on and runs its
    // own command below.
    if (intMascara == 4 && pintTecla >= Qt::Key_A && pintTecla <= Qt::Key_Z && m_tabla.fAbrirMenu
        && m_tabla.fAbrirMenu(pintTecla))
        return true;
    // One Esc does one thing: if it left full screen or the slideshow, the advance mode stays for
    // the next Esc.
    if (pintTecla == Qt::Key_Escape && m_tabla.fSalirPantallaCompleta && m_tabla.fSalirPantallaCompleta())
        return true;
    // With no rows the commands below have nothing to act on, and even letters are passed to the
    // control.
    if (m_host.list().rowCount() == 0)
        return false;
    const bool bolSoloShift = fMascara(pModificadores) == 1;
    // Calling an empty std::function throws, so an unfilled slot is skipped.
    auto fRun = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    // Taken as a command unless the default branch says otherwise, so Enter without a valid
    // selection is consumed too.
    bool bolOrden = true;
    switch (pintTecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const qint64 r = m_host.list().selectedRow();
        if (r >= 0 && r < m_host.list().rowCount())
            m_host.platform().fAbrir(m_host.list().path(r));
        break;
    }
    case Qt::Key_Escape:
        m_avance.fAnularModo();
        break;
    case Qt::Key_A:
        fRun(m_tabla.mnuBaulAnadir);
        break;
    case Qt::Key_B:
        fRun(m_tabla.mnuBaulAbrir);
        break;
    case Qt::Key_C:
        fRun(m_tabla.mnuAbrirCarpetaContenedora);
        break;
    case Qt::Key_D:
        m_avance.fIrAFecha();
        break;
    case Qt::Key_E:
        fRun(m_tabla.fBuscarFechaIncorrecta);
        break;
    // Only Shift alone removes the filter; Ctrl with Shift gives mask 3 and opens the filter as
    // plain F does. While removal is disabled, Shift with F does nothing but is still consumed.
    case Qt::Key_F:
        if (!bolSoloShift)
            m_filtro.mnuOpcionesFiltrar();
        else if (m_filtro.bolQuitarHabilitado())
            m_filtro.mnuOpcionesQuitarFiltro();
        break;
    case Qt::Key_I:
        m_host.showExif();
        break;
    case Qt::Key_J:
        m_host.setZoom(0);
        break;
    case Qt::Key_M:
        m_host.toggleThumbnailMode();
        break;
    case Qt::Key_W:
        if (m_tabla.fModificarFecha)
            m_tabla.fModificarFecha(fMascara(pModificadores));
        break;
    case Qt::Key_Plus:
        fMas(true);
        break;
    case Qt::Key_Minus:
        fMas(false);
        break;
    case Qt::Key_F8:
        fRun(m_tabla.fPresentacion);
        break;
    case Qt::Key_F9:
        fRun(m_tabla.fPantallaCompleta);
        break;
    // Shift goes straight to the first row or page, while the plain key goes through the advance
    // commands. F12 mirrors this with the last one and +1.
    case Qt::Key_F11:
        if (bolSoloShift)
            m_host.step(Step::First);
        else
            m_avance.fMover(-1);
        break;
    case Qt::Key_F12:
        if (bolSoloShift)
            m_host.step(Step::Last);
        else
            m_avance.fMover(1);
        break;
    case Qt::Key_Less:
    case Qt::Key_Greater:
        m_avance.fSiguienteModo();
        break;
    default:
        // Catches the "<" and ">" key by its place on the keyboard when it arrives under another
        // key code. Callers that give no scan code pass 0, which does not match.
        bolOrden = pintCodigoNativo == kEscaneoMenorMayor;
        if (bolOrden)
            m_avance.fSiguienteModo();
        break;
    }
    // Every key that ran a command is consumed too: the list would otherwise act on Enter, + and -
    // (open, expand, collapse) after the command.
    return bolOrden || fConsumida(pintTecla, pModificadores, pstrTexto);
}

// Each button is run as its key, so it shares the key's checks, such as the one for an empty list.
// Positions without a key here, such as separators, do nothing.
void KeyMap::fBoton(int pintIndice)
{
    switch (pintIndice) {
    case 3:
        fKeyDown(Qt::Key_F11, Qt::ShiftModifier);
        break;
    case 4:
        fKeyDown(Qt::Key_F11, Qt::NoModifier);
        break;
    case 5:
        fKeyDown(Qt::Key_F12, Qt::NoModifier);
        break;
    case 6:
        fKeyDown(Qt::Key_F12, Qt::ShiftModifier);
        break;
    case 8:
        fKeyDown(Qt::Key_I, Qt::NoModifier);
        break;
    default:
        break;
    }
}

} // namespace lumetra
