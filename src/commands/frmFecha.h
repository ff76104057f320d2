// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmFecha, "Fechas": the modal dialog of the date correction. It offers the EXIF and name dates of
// the chosen files, takes a typed one, and on accept has the catalogue core correct every file.

#include "catalogue/DateCorrection.h"

#include <QDialog>
#include <QString>
#include <array>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumetra {

class clsFile;
class Platform;

class frmFecha : public QDialog {
    Q_OBJECT
public:
    frmFecha(Platform& platform, DateCorrection& correction, QWidget* owner = nullptr);

    // Shows the dialog modally over pDatos (analysed files, list order). True when the user accepted
    // (the change has then been made); pstrSelec gets the path to select, empty for the neighbour row.
    bool fbolShow(std::vector<clsFile>& pDatos, QString& pstrSelec);

    // The invalid-date message for the completed text.
    static QString fMensajeFechaNoValida(const QString& strTexto);

    // Background of lblActual, the file's current date: green when the one file shown has a date
    // that a witness confirms (its name, EXIF or Takeout sidecar), red when none does, yellow for
    // several files at once, whose dates are not judged.
    static constexpr QRgb kVerde = qRgb(128, 255, 128);
    static constexpr QRgb kRojo = qRgb(255, 128, 128);
    static constexpr QRgb kAmarillo = qRgb(255, 255, 128);

    QLabel* lblActual() const { return m_lblActual; }
    QLabel* lblExif() const { return m_lblExif; }
    QPushButton* cmdDateTime(int i) const { return m_cmdDateTime[size_t(i)]; }
    QLineEdit* txtDateTime() const { return m_txtDateTime; }
    QPushButton* cmdAceptar(int i) const { return m_cmdAceptar[size_t(i)]; }
    QPushButton* cmdCancelar() const { return m_cmdCancelar; }
    // What the last accept did, for the caller's message and for tests.
    const CorrectionReport& informe() const { return m_informe; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fCargar();
    void fAceptar(int intIndice);
    void fPulsarFecha(int intIndice);

    Platform& m_platform;
    DateCorrection& m_correction;
    std::vector<clsFile>* m_pDatos = nullptr;
    QString m_strSelec;
    bool m_bolCancelado = false;
    CorrectionReport m_informe;

    QLabel* m_lblActual = nullptr;
    QLabel* m_lblExif = nullptr; // Label1(1): says where the first button's date comes from
    std::array<QPushButton*, 3> m_cmdDateTime {};
    QLineEdit* m_txtDateTime = nullptr;
    std::array<QPushButton*, 2> m_cmdAceptar {};
    QPushButton* m_cmdCancelar = nullptr;
};

// The one message for the files an accept could not correct (empty when all were), each in the
// program's form for a system error on a file.
QString fMensajeFallos(const CorrectionReport& report);

} // namespace lumetra
