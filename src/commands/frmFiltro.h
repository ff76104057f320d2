// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The filter dialog: dates "Desde"/"Hasta" or search terms with AND/OR/NOR, over the rows the list
// holds now. An accepted filter that keeps rows replaces the list's rows by them, rebuilt from the
// files as they are now.

#include "catalogue/FilterRules.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumetra {

class NavigationHost;

// The dialog's values, remembered for the rest of the run.
struct FilterMemory {
    QString strFiltroDesde;
    QString strFiltroHasta;
    QString strFiltroTexto;
    QString strFiltroCarpeta = QStringLiteral("N");
    int intFiltroModo = 0;
};

class frmFiltro : public QDialog {
    Q_OBJECT
public:
    frmFiltro(NavigationHost& host, FilterMemory& memoria, QWidget* parent = nullptr);

    QLineEdit* txtFecha(int i) const { return m_txtFecha[i]; }
    QLineEdit* txtTexto() const { return m_txtTexto; }
    QCheckBox* chkCarpeta() const { return m_chkCarpeta; }
    QRadioButton* optTexto(int i) const { return m_optTexto[i]; }
    QPushButton* cmdAceptar() const { return m_cmdAceptar; }
    QPushButton* cmdCancelar() const { return m_cmdCancelar; }

    // cmdAceptar: filters, remembers the values, and closes when rows were kept.
    void fAceptar();
    // Cancel and Esc: closed unchanged; not while the rows are being tested, whose result is kept.
    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* ev) override;
    bool event(QEvent* ev) override;

private:
    void fCargarValores();
    void fGuardarValores();
    bool fValidarFiltro();
    bool fFiltrar();
    // The pending validation of the date box that has the focus; false when it refused.
    bool fValidarControles();
    bool fValidarFecha(int i);
    void fEntrarFecha(int i);
    void fSeleccionarTexto(QLineEdit* caja);
    int intModo() const;
    QString fTitulo() const;

    NavigationHost& m_host;
    FilterMemory& m_memoria;
    FilterCriteria m_criterios;
    std::vector<CatalogueRow> colFiltrados;
    bool m_bolFiltrando = false;
    bool m_bolAvisando = false;
    bool m_bolDentro[2] = {false, false}; // the box was entered and not left yet

    QGroupBox* m_frmFecha;
    QLabel* m_lblEtiqueta[2];
    QLineEdit* m_txtFecha[2];
    QPushButton* m_cmdFecha[2];
    QGroupBox* m_frmTexto;
    QLineEdit* m_txtTexto;
    QLabel* m_label1;
    QCheckBox* m_chkCarpeta;
    QRadioButton* m_optTexto[3];
    QGroupBox* m_frame1;
    QPushButton* m_cmdAceptar;
    QPushButton* m_cmdCancelar;
};

} // namespace lumetra
