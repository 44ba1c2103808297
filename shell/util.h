#pragma once
// The utility object: one hidden, never shown window per process, created before anything else.
// It carries the operations shared by every screen of the main program.

#include "data/forms/form_util.h"
#include "data/grid/lista_util.h"
#include "data/modules/combos.h"
#include "data/sql_util.h"
#include "shell/messages.h"

#include <QDate>
#include <QStringList>
#include <QWidget>
#include <memory>

class QLabel;
class QAbstractButton;
class TDmDB;

namespace platform {
class InstanceLock;
}

class TFUtil : public QWidget, public SqlUtil, public ListaUtil, public FormUtil {
    Q_OBJECT
public:
    // The first one made becomes the process's utility object.
    TFUtil();
    ~TFUtil() override;

    // ---- Lookup lists and the grids' shared handlers ------------------------------------------
    Registro_Combos Registro;
    void SQL_Open_Combos(const QString& tabela) override;
    void Grid_Upgrade(DbGrid* grid) override;
    void OnMouseWheelDown_Grid(QObject* sender, Qt::KeyboardModifiers shift, QPoint pos,
                               bool& handled) override;
    void OnMouseWheelUp_Grid(QObject* sender, Qt::KeyboardModifiers shift, QPoint pos,
                             bool& handled) override;
    void OnKeyPress_Pesquisa_Grid(QObject* sender, QChar& key) override;

    // ---- Single instance, names, paths ----------------------------------------------------------
    // True when another instance runs; its main window is then asked to come forward.
    bool Nao_Abrir_2_Vezes();
    QString Get_Nome_Computador() const;
    QString Get_Save_Path(const QStringList& config, int linha) const;

    // ---- Pages of the main window ---------------------------------------------------------------
    void Carrega_Frame(QWidget* principal, const QString& savePath, QWidget* frame, QLabel* titulo,
                       QAbstractButton* botao);
    void Esconde_Frame_Aberto(QWidget* principal, const QString& savePath);
    void Carrega_Layout_Grids(bool carregar, QWidget* frame, const QString& savePath);
    void Clica_Botao_Frame_Aberto(const QString& nome, QWidget* principal);
    // Keeps a moved window reachable: 150 pixels of it on screen, its top not above the screen.
    void OnMove(QWidget* janela);
    // Ends every process started from `programa`; when that is this program, this process ends
    // inside the call.
    virtual bool Encerrar_Processo(const QString& programa);
    // Reopens every lookup list and shows the contacts page.
    void Carrega_Query(QWidget* principal);

    // ---- Configuration and connection -----------------------------------------------------------
    bool Carrega_Arquivo_Config(QStringList& config, const QString& arquivo, bool mostraMensagem);
    bool Verifica_Config(const QStringList& config, int linha, bool mostraMensagem);
    bool Verifica_Conexao_DB(TDmDB& dm, const QString& arquivoLog, bool inicio);
    // Refreshes every index's statistics; with `checaDia` only on the 1st, 10th, 20th and 30th
    // of `hoje`'s month. Failures are silent.
    void Atualiza_Estatisticas_Indices(db::Database& conexao, bool checaDia,
                                       const QDate& hoje = QDate::currentDate());

    // The connection start-up made (null before).
    db::Database* conexao() const { return m_conexao; }

    // Ends this process through Encerrar_Processo on the program's own file, with `codigoSaida`
    // as its exit status (shell::kStartupFailed when start-up failed).
    void Encerrar_Programa(int codigoSaida = 0);

protected:
    void SQL_Mensagem(const QString& texto) override;

private:
    std::unique_ptr<platform::InstanceLock> m_lock;
    db::Database* m_conexao = nullptr;
    int m_codigoSaida = 0; // the exit status this process ends with in Encerrar_Processo
};

// The utility object (created on first use).
TFUtil* FUtil();
