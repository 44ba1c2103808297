#pragma once
// The start-up object: one per process, created before anything else. It holds the
// single-instance lock, reads and checks the configuration, makes the connection and keeps it, and
// ends the process. What the screens share (the keyed reads, the list runner, the form helpers, the
// lookup lists) has owners of its own (shell/shared.h); messages, focusing, clearing and the main
// window's pages are free functions (shell/messages.h, data/forms/form_util.h, shell/hosted_page.h).

#include "data/db.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <memory>

class TDmDB;

namespace platform {
class InstanceLock;
}

class TFUtil : public QObject {
    Q_OBJECT
public:
    // The first one made becomes the process's start-up object.
    TFUtil();
    ~TFUtil() override;

    // ---- Single instance ------------------------------------------------------------------------
    // True when another instance runs; its main window is then asked to come forward.
    bool Nao_Abrir_2_Vezes();

    // ---- Ending ---------------------------------------------------------------------------------
    // Ends every process started from `programa`; when that is this program, this process ends
    // inside the call.
    virtual bool Encerrar_Processo(const QString& programa);

    // ---- Configuration and connection -----------------------------------------------------------
    bool Carrega_Arquivo_Config(QStringList& config, const QString& arquivo, bool mostraMensagem);
    bool Verifica_Config(const QStringList& config, int linha, bool mostraMensagem);
    bool Verifica_Conexao_DB(TDmDB& dm, const QString& arquivoLog, bool inicio);

    // The connection start-up made (null before).
    db::Database* conexao() const { return m_conexao; }

    // Ends this process through Encerrar_Processo on the program's own file, with `codigoSaida`
    // as its exit status (shell::kStartupFailed when start-up failed).
    void Encerrar_Programa(int codigoSaida = 0);

private:
    std::unique_ptr<platform::InstanceLock> m_lock;
    db::Database* m_conexao = nullptr;
    int m_codigoSaida = 0; // the exit status this process ends with in Encerrar_Processo
};

// The start-up object (created on first use).
TFUtil* FUtil();

namespace shell {
// This computer's name in small letters.
QString Get_Nome_Computador();
// The folder for this program's files of this computer, from the data folder on `config`'s line
// `linha`.
QString Get_Save_Path(const QStringList& config, int linha);
// Refreshes every index's statistics; with `checaDia` only on the 1st, 10th, 20th and 30th of
// `hoje`'s month. Failures are silent.
void Atualiza_Estatisticas_Indices(db::Database& conexao, bool checaDia,
                                   const QDate& hoje = QDate::currentDate());
} // namespace shell
