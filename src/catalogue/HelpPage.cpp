// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/HelpPage.h"

#include "base/FileIo.h"
#include "catalogue/mdlMain.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace lumetra {

namespace {

// Builds the program's help page as HTML and writes it into a folder. The texts sit in a constant
// table, one entry for each heading or paragraph, and helpPageBytes() runs through it in order,
// has fEscribirAyuda() format each entry, puts the opening and closing markup around them and
// encodes the result. writeHelpPage() takes those bytes and hands them to the atomic file
// replacement, so the whole page exists in memory before the file is touched. No state is kept
// between calls, and nothing has to be called first.
struct Entry {
    // Passed on as the bold flag of fEscribirAyuda(), which is the only difference between a
    // heading and a paragraph on the page.
    bool bolTitulo;
    // Nothing later escapes the text, so a bare '<' here would reach the page as markup; the
    // paragraph on the advance mode therefore writes its key as '&lt;'. A null pointer is not the
    // same as "": null asks for the window caption, while "" is an entry with no words.
    const char* strTexto; // UTF-8; markup characters already written as entities
};

// The page's headings and paragraphs, in their order. Entry 2 is the window caption in capitals and
// is filled in by helpPageBytes().
constexpr Entry kEntradas[] = {
    {false, ""},
    {true, nullptr},
    {false,
        "El Lumetra es una aplicación de consulta y visualización de imágenes y vídeos. Está pensado para "
        "quien guarda muchas fotos y vídeos repartidos en muchas carpetas y subcarpetas y quiere llegar a "
        "todos desde un mismo sitio, ordenados por fecha, sin ir abriendo carpeta por carpeta."},
    {true, "Comenzando"},
    {false,
        "Lo primero es indicarle al Lumetra la carpeta raíz de tus fotos. Desde el menú de aplicaciones "
        "(Gráficos), el Lumetra te pide la carpeta con una ventana de selección, que se abre en la última "
        "que elegiste; desde un terminal, escribe 'lumetra ___/ruta/de/tus/fotos' (tres guiones bajos y, "
        "pegada a ellos, la carpeta). El programa solo lee las carpetas que hay por debajo de la raíz. La "
        "primera vez las recorre todas y crea la lista de archivos (Lumetra.dat, en la carpeta raíz), que "
        "es la base de todo lo demás: después de cualquier cambio en los archivos (fotos nuevas, borradas "
        "o movidas) deberás actualizar la lista desde el menú 'Opciones' - 'Actualizar lista de archivos' "
        "(tecla F5)."},
    {false,
        "Si quieres que el contenido de alguna de las subcarpetas no aparezca (ocultarla), pon 'X_' "
        "delante de su nombre, por ejemplo 'X_Privado'; con un archivo ocurre lo mismo. Después actualiza "
        "la lista."},
    {false,
        "Nota: Esta versión del Lumetra solo reconoce imágenes (JPG) y/o vídeos (AVI, MPG, WMV, 3GP, FLV, "
        "MOV y MP4). Los demás archivos no aparecen en la lista."},
    {false, "Una vez cargados los archivos, verás que la pantalla se divide en dos partes:"},
    {false,
        "- A la izquierda está la lista completa de los archivos, con su nombre, su fecha, su tamaño y la "
        "carpeta en la que están, ordenada por fecha. Pulsando en la cabecera de una columna se ordena "
        "por ella."},
    {false,
        "- A la derecha el panel de visualización. Al principio muestra las miniaturas (thumbnails) de "
        "los archivos, pero también puedes ver cada archivo solo y a mayor tamaño (vista normal)."},
    {false,
        "Puedes variar el tamaño de cada una de las secciones arrastrando con el ratón la barra que las "
        "separa. El programa recuerda dónde la dejaste."},
    {true, "Desplazamiento"},
    {false,
        "Para desplazarte por los archivos, pulsa sobre ellos en la lista o usa los botones de la barra "
        "de arriba: los rojos van al primer y al último archivo, y los azules avanzan o retroceden uno (un "
        "bloque de miniaturas en el modo thumbnail). Las teclas F11 y F12 hacen lo mismo que los azules, y "
        "Mayús + F11 y Mayús + F12 lo mismo que los rojos."},
    {false,
        "Puedes cambiar el modo de avance pulsando sucesivamente la tecla '&gt;' (la de '&lt;' y '&gt;', "
        "junto a la Mayús de la izquierda): Carpeta, Día, Semana, Mes y Año. El menú muestra el modo en el "
        "que estás, y F11 y F12 avanzan o retroceden entonces por carpetas, días, semanas, meses o años. La "
        "tecla 'Esc' vuelve al modo normal."},
    {false,
        "Para ir a una fecha en concreto, tienes la tecla 'D'. Escribe la fecha como DDMMAAAA (día, mes y "
        "año con cuatro cifras; por ejemplo 15072009) y el programa irá al primer archivo de esa fecha o, "
        "si no hay ninguno, al primero que la siga."},
    {true, "Trabajando con los archivos"},
    {false,
        "Para muchas de las opciones que incluye la aplicación, primero tienes que marcar los archivos "
        "con los que quieres trabajar: marca su casilla en la lista, o pulsa sobre sus miniaturas con la "
        "tecla Ctrl pulsada. Si no hay ninguno marcado, la opción se aplica al archivo seleccionado."},
    {false,
        "Si quieres seleccionar varios de golpe en la lista, pulsa sobre el primero y luego, con la tecla "
        "Mayús pulsada, sobre el último: se marcan (o desmarcan) todos los que hay entre los dos. En las "
        "miniaturas funciona igual."},
    {false,
        "De todos modos, en el menú 'Opciones' tienes 'Seleccionar Todo', 'Seleccionar Pantalla' (las "
        "miniaturas que se ven), 'Deseleccionar Todo' e 'Invertir Selección'."},
    {true, "Visualización"},
    {false,
        "Como ya he indicado, el Lumetra te permite ver varios archivos a la vez (modo thumbnail) o uno "
        "solo a mayor tamaño (vista normal). En la vista normal, el botón derecho del ratón abre un menú "
        "con el zoom, de 12 % a 400 % o 'Ajustar' a la pantalla, y una foto más grande que el panel se "
        "arrastra con el ratón. El tamaño de las miniaturas se elige en el menú 'Opciones'. Para pasar de "
        "un modo a otro tienes el primer botón de la barra y la tecla 'M'; las teclas '+' y '-' del "
        "teclado numérico cambian el zoom o el tamaño de las miniaturas, y la 'J' ajusta a la pantalla."},
    {true, "Baúl"},
    {false,
        "El Baúl es una carpeta temporal de intercambio en la que puedes reunir copias de los archivos "
        "que te interesen (para enviarlos, grabarlos o llevarlos a otro sitio) sin tocar los originales. "
        "Está en la carpeta temporal del sistema (/tmp, o la que indique la variable TMPDIR) y se llama "
        "'Lumetra-' seguido de tu nombre de usuario; solo tú puedes escribir en ella."},
    {false,
        "Para añadir archivos, solo tienes que seleccionar uno o varios y elegir 'Baúl' - 'Añadir' (tecla "
        "'A'). El menú pasa a mostrar cuántos archivos hay, por ejemplo 'Baúl (1)'. Los archivos se copian, "
        "no se mueven: los originales siguen donde estaban."},
    {false,
        "Cuando se copia un archivo al Baúl, delante de su nombre se pone su fecha en la forma "
        "'aaaa.mm.dd.' (por ejemplo 2009.07.15.IMG_0001.JPG). Así, ordenados por nombre quedan ordenados "
        "por fecha. Dos archivos distintos con el mismo nombre y del mismo día (de dos cámaras, o de dos "
        "carpetas) se guardan los dos: el segundo con otro nombre, como 2009.07.15.IMG_0001 (2).JPG, y "
        "el programa te lo avisa. Si añades otra vez un archivo que ya está en el Baúl, no se copia de "
        "nuevo. La copia conserva la fecha de modificación del original."},
    {false,
        "Dentro del mismo menú tenemos otras dos opciones: 'Mostrar' (tecla 'B'), que abre la carpeta del "
        "Baúl en el gestor de archivos, y 'Vaciar', que, después de preguntarte, borra todos los archivos "
        "del Baúl."},
    {true, "Filtro"},
    {false,
        "Te puede servir para facilitarte la búsqueda de diferentes archivos. Puedes filtrar de varias "
        "formas:"},
    {false, "- Fecha: Indica entre qué fechas quieres buscar."},
    {false,
        "- Texto: Indica el texto que quieres buscar, solo en el nombre de los archivos o también en el de "
        "sus carpetas. El filtro se pone con la tecla 'F' ('Opciones' - 'Filtrar') y se quita con "
        "Mayús + 'F' ('Quitar Filtro')."},
    {true, "Corregir fechas"},
    {false,
        "El Lumetra permite detectar y modificar las fechas erróneas de los archivos. La fecha de un "
        "archivo se considera errónea cuando no coincide, con una hora de margen, con la fecha Exif de la "
        "foto, ni su día con una fecha escrita en su nombre. Al mostrar un archivo así aparece en rojo el "
        "aviso 'Conflicto fechas'."},
    {false,
        "Otra forma de detectarlas es pulsando la tecla 'E', que lleva al archivo más cercano con la "
        "fecha incorrecta."},
    {false,
        "Una vez detectado un fichero con conflicto de fechas, pulsa 'W' (o Mayús + 'W' para cambiarla "
        "aunque sea correcta): se abre una ventana que te propone la fecha Exif y la del nombre, o la que "
        "tú escribas. La fecha elegida pasa a ser la fecha de modificación del archivo y se pone delante "
        "de su nombre (aaaaMMdd_). "},
    {false,
        "Esta opción de modificar fechas funciona tanto con un solo fichero como con varios a la vez: si "
        "marcas varios, todos reciben la misma fecha. "},
    {true, "Otras opciones"},
    {false,
        "Abrir carpeta contenedora: Abre en una ventana aparte la carpeta que contiene el archivo que esté "
        "seleccionado."},
    {false,
        "Copiar a: Copia los archivos seleccionados a la carpeta que le indiques. Si en ella ya hay un "
        "archivo distinto con el mismo nombre, no se sustituye: la copia se guarda como 'NOMBRE (2).EXT'."},
    {false, "Mostrar Total: Muestra el número total de archivos y lo que ocupan."},
    {false,
        "Fotos/Vídeos: En el menú 'Opciones' eliges si quieres ver solo las fotos (JPG), solo los vídeos "
        "(AVI, MPG, WMV, 3GP, FLV, MOV y MP4) o ambos."},
    {false,
        "Información EXIF: Con la tecla 'I' o su botón de la barra, muestra los datos EXIF de la foto "
        "seleccionada, si los tiene."},
    {true, "Teclas de acceso rápido"},
    {false,
        "Casi todas las opciones y menús de la aplicación tienen teclas de acceso rápido. Tienes la lista "
        "completa en el último botón de la barra ('Teclas'). La tecla Intro abre el archivo seleccionado "
        "con su programa predeterminado, y F1 abre esta ayuda."},
};
// Compilation stops when an entry is added or dropped without changing this number, which guards
// against losing a paragraph in an edit. The count includes the empty first entry and the null one
// for the caption.
static_assert(std::size(kEntradas) == 43);

} // namespace

// The text goes in as it stands, with no escaping, so the caller must already have written markup
// characters as entities. The breaks are added before the tags and so end up inside them: "Filtro"
// in bold gives "<b>Filtro<br><br></b>", and with underlining as well
// "<u><b>Filtro<br><br></b></u>".
QString fEscribirAyuda(const QString& pstrTexto, bool pbolNegrita, bool pbolSubrayado, bool pbolSalto)
{
    // Trimming drops the stray space that some table texts end with. An empty text still yields
    // its breaks, so the table's first entry becomes a bare "<br><br>", blank space at the top of
    // the page.
    QString s = pstrTexto.trimmed() + (pbolSalto ? QStringLiteral("<br>") : QStringLiteral("<br><br>"));
    if (pbolNegrita)
        s = QStringLiteral("<b>") + s + QStringLiteral("</b>");
    // Wrapped after the bold step, so that the tags nest properly when both flags are set: the
    // underline opens first and closes last.
    if (pbolSubrayado)
        s = QStringLiteral("<u>") + s + QStringLiteral("</u>");
    return s;
}

// The page is a list of lines, three of opening markup, one for each table entry and one of
// closing markup: 3 + 43 + 1 = 47 elements. It is put together as a QString and encoded once at
// the end, so the caption, the texts and the markup share one encoding.
QByteArray helpPageBytes()
{
    // Used for the page's title only. The file's name comes from kAyudaArchivo, so changing one
    // does not change the other.
    const QString strNombre = QStringLiteral("Ayuda_Lumetra");
    QStringList lineas;
    // The charset declared here has to match the toUtf8() at the end of this method; otherwise a
    // browser would show the accented Spanish letters wrongly. The tags left open by these three
    // lines, from html down to the table cell, are closed by the last line of the list.
    lineas << QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + strNombre
            + QStringLiteral("</title></head>")
           << QStringLiteral("<body style='font-family: Arial'><div align='center'><center>")
           << QStringLiteral(
                  "<table border='0' width='500' cellspacing='0' cellpadding='0'><tr><td width='100%'>");
    // Every entry lands in the same table cell, so the spacing between them comes from their own
    // breaks and not from table rows.
    for (const Entry& e : kEntradas) {
        // The test is for a null pointer, not for an empty text: "" is converted like any other
        // entry, and only the null one takes the caption. The capitals are made after decoding
        // from UTF-8, so accented letters are raised as whole characters and not byte by byte.
        const QString strTexto
            = e.strTexto ? QString::fromUtf8(e.strTexto) : QString::fromUtf8(kTituloPrograma).toUpper();
        // The underline and single-break flags keep their defaults, so headings are bold without
        // underlining and each entry is followed by two breaks.
        lineas << fEscribirAyuda(strTexto, e.bolTitulo);
    }
    // Closes the tags in the reverse of the order in which the opening lines left them: cell, row,
    // table, center, div, body, html.
    lineas << QStringLiteral("</td></tr></table></center></div></body></html>");
    // join() puts CR LF only between elements, so the last line needs its own added here.
    return (lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// Gives back the replacement's own status when it succeeds. On failure the error is passed on with
// only its path changed, so the caller can show it to the user directly.
Status writeHelpPage(const QString& pstrRuta)
{
    // encodeName() turns the path into the bytes the file system uses. The same string serves
    // below as the path in an error.
    const std::string path
        = QFile::encodeName(fRutaBarra(pstrRuta) + QLatin1String(kAyudaArchivo)).toStdString();
    fileio::ReplaceOptions options;
    // Octal: the owner may read and write the page, everyone else may read it.
    options.mode = 0644;
    // An older page may have been read-only; the new one is asked for with the mode above instead
    // of taking over the old one's.
    options.keepMode = false;
    // Kept in a named variable because the string_view below only points into it: the array has to
    // live until the replacement has returned.
    const QByteArray bytes = helpPageBytes();
    Status written = fileio::replaceAtomically(
        path, std::string_view(bytes.constData(), std::size_t(bytes.size())), options);
    // Returning here on success means that error() below is asked for only when there is one.
    if (written.ok())
        return written;
    // The user knows the page by its name, not by the temporary one it was being written under.
    SysError error = written.error();
    // Only the path is replaced in this copy; whatever else the error carries about the cause
    // stays as it was reported.
    error.path = path;
    return error;
}

} // namespace lumetra
