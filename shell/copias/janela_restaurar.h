#pragma once
// "Restaurar Cópia" (Utilitários): the copies in the folder with their dates and contacts, or
// another backup file. The copy chosen is restored into a new database beside the working one,
// checked, and shown; only after the user confirms is it put in place, at a new start of the
// program, the working database kept beside it under a name with the date. Refused while another
// station is connected, naming who.

#include "shell/copias/estacao.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

class TFRestaurar : public QDialog {
    Q_OBJECT
public:
    explicit TFRestaurar(QWidget* parent = nullptr);

    void BtRestaurarClick();
    void BtArquivoClick();
    // Lists the copies of the folder again.
    void recarrega();

    QLabel* LbPasta = nullptr;
    QTableWidget* GrCopias = nullptr; // "Data", "Contatos", "Arquivo"
    QPushButton *BtRestaurar = nullptr, *BtArquivo = nullptr, *BtFechar = nullptr;
    QProgressBar* PbAndamento = nullptr;
    QLabel* LbSituacao = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void restaura(const QString& arquivo, const QString& descricao);
    QList<copias::Copia> m_copias;
    bool m_ocupada = false;
};

namespace copias {

// Restores `arquivo` beside the working database (progress through `mostra`, in thousandths),
// shows what it holds after `pergunta` and, once the user agrees, orders the swap and restarts the
// program. With `apagaSubstituida` the database it replaces is wiped instead of kept. False when
// it stopped (the reason shown); true when the program is restarting.
bool restauraEReinicia(const QString& arquivo, const QString& descricao, const QString& pergunta,
                       const std::function<void(int)>& mostra, bool apagaSubstituida = false);
// The message that refuses to replace the database while others are connected.
QString msgConectados(const QStringList& conectados);
// Restarts the program (or what a test put in its place).
void reinicia();

} // namespace copias
