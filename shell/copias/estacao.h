#pragma once
// What the backup windows need of the running station, a piece of work on a thread of its own
// with its progress on the window thread, and the one copy the station makes at a time.

#include "data/copias/copias.h"

#include <QObject>
#include <functional>

class QBoxLayout;
class QLabel;
class QProgressBar;
class TFPrincipal;

namespace copias {

struct Estacao {
    QString base;       // line 1 of config.ini
    QString pastaDados; // line 2
    db::Login login;
    QString ajustes; // the settings file of the copies
    QString pedido;  // the order to put a restored copy in place at the next start
    QString pastaPadrao;
};

// The station of the main window: its configuration lines, its save path, the login.
Estacao estacao(const TFPrincipal& principal);
// The folder of copies the settings name, or the default one.
QString pastaDasCopias(const Estacao& e, const Ajustes& a);
// "dd/mm/aaaa hh:mm".
QString dataHora(const QDateTime& quando);
// "Última cópia: dd/mm/aaaa hh:mm", or that there is none.
QString textoUltima(const QDateTime& quando);

// The progress bar (in thousandths) and the line under it that the windows of copies show,
// added to `layout`.
void poeAndamento(QBoxLayout* layout, const QString& nomeAcessivel, QProgressBar*& barra, QLabel*& situacao);

// Work on a thread of its own: its progress and its end arrive on the window thread through this
// object, and nothing arrives once the object is gone (the work then finishes unheard).
class Trabalho : public QObject {
    Q_OBJECT
public:
    using Fazer = std::function<void(const Andamento&)>;
    explicit Trabalho(QObject* parent = nullptr) : QObject(parent) {}
    void inicia(Fazer fazer);
    bool rodando() const { return m_rodando; }
    // Waits for the end with the windows painting and taking no input.
    void espera();

signals:
    void andamento(int fase, int milesimos);
    void terminado();

private:
    bool m_rodando = false;
};

// The station's backup copy, one at a time whether started from the window or at start; its
// progress and end go to whoever shows them.
class Copiador : public QObject {
    Q_OBJECT
public:
    // Who asked: the window (told how it ended), the start (told when it failed), or a command
    // that tells the user itself.
    enum class Origem { Janela, Automatica, Comando };
    static Copiador& instancia();
    bool rodando() const { return m_trabalho.rodando(); }
    Origem origem() const { return m_origem; }
    // Starts a copy of the station's database into `pasta`, keeping `manter`; false when one
    // runs already.
    bool inicia(const Estacao& e, const QString& pasta, int manter, Origem origem);
    const Resultado& resultado() const { return m_resultado; }
    // Thousandths of the whole run so far (the backup, then its verification).
    int milesimos() const { return m_milesimos; }

signals:
    void andamento(int milesimos);
    void terminou();

private:
    Trabalho m_trabalho;
    Resultado m_resultado;
    Origem m_origem = Origem::Janela;
    int m_milesimos = 0;
};

} // namespace copias
