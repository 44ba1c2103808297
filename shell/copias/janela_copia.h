#pragma once
// "Cópia de Segurança" (Utilitários): the folder of copies (picked once), how many are kept,
// the automatic copies, the last copy, and "Fazer Cópia" with its progress. The copy runs on a
// thread of its own: the windows keep painting and the window may be closed meanwhile (the
// status bar then shows how far it is, and a message says how it ended).

#include "shell/copias/estacao.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

class TFCopia : public QDialog {
    Q_OBJECT
public:
    explicit TFCopia(QWidget* parent = nullptr);

    void BtCopiarClick();
    void BtEscolherClick();

    QLineEdit* EdPasta = nullptr;
    QPushButton *BtEscolher = nullptr, *BtCopiar = nullptr, *BtFechar = nullptr;
    QSpinBox* EdManter = nullptr;
    QComboBox* CbAutomatica = nullptr; // "Desligadas", "Diárias", "Semanais"
    QLabel *LbUltima = nullptr, *LbSituacao = nullptr;
    QProgressBar* PbAndamento = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    copias::Ajustes ajustesDaJanela() const;
    void guarda();
    void mostraUltima();
    void mostraAndamento();
    copias::Estacao m_estacao;
};
