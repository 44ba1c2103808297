#pragma once
// "Verificar retornos": the check of the return mailbox from the program's windows, and the window
// "Retornos" that lists what it found, per send, with the original message's date and subject.
#include "returns/verificacao.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace retornos {

class TFRetornos : public QDialog {
    Q_OBJECT
public:
    explicit TFRetornos(const Resultado& resultado, QWidget* parent = nullptr);

    QLabel* LbResumo;
    QTreeWidget* LsRetornos; // one item per send, its returns below it
    QPushButton* BtFechar;
};

// The check from a window: the return mailbox of "config_mail.ini" in `spoolFolder`, the sends'
// files in `dataFolder`. The offers (permanent returns, temporary ones three in a row) are asked in
// one question, as the server's refusals are; what was found is shown in a TFRetornos (returned,
// open, deleted when closed). `automatica` (at the end of a run, before a send): nothing is said
// when the mailbox is not set, nothing new came or the check failed; the text of the last returns
// the line for a status bar.
struct Verificacao {
    TFRetornos* janela = nullptr;
    QString resumo; // one line for a status bar
};
Verificacao Verificar_Retornos(const QString& spoolFolder, const QString& dataFolder, QWidget* foco,
                               bool automatica = false);

// Whether "config_mail.ini" in `spoolFolder` sets a return mailbox.
bool caixaConfigurada(const QString& spoolFolder);

} // namespace retornos
