#pragma once
// The rest of a list read away from the window: a thread with an attachment of its own runs the
// list's statement, checks that it gives back the rows already shown (byte for byte, in the same
// order) and hands the rows after them over in packed batches. The window keeps painting while a
// long list is read, and a sort of a million rows never holds it. Only for lists whose
// transaction holds no changes of its own (another attachment sees the same committed rows).

#include "data/db.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QEventLoop;

namespace listread {

// Runs `trabalho` (a database call that may take long: a sort, a scan that finds nothing) on a
// thread of its own and returns when it is done, rethrowing what it threw. Quick work is simply
// waited for; after a few hundredths of a second the window goes on painting, without input,
// until it ends, marked as a wait for db::aguardandoTrabalho() (data/aguardando.h). On a thread
// other than the application's, it runs in place.
void executaAParte(const std::function<void()>& trabalho);

// Runs `espera` until it is told to quit, with the windows painting but taking no input and a
// wait cursor shown.
void esperaPintando(QEventLoop& espera);

struct Pedido {
    QString banco;
    db::Login login;
    // Statements tried in turn until one gives back the rows already read; each must return the
    // list's columns.
    QStringList sqls;
    QHash<QString, QVariant> parametros;
    int campos = 0;
    // The rows already read, packed, and where each begins.
    QByteArray lidas;
    QVector<qsizetype> inicios;
};

// One reading. Its signals come in the thread that made it; deleting it stops the reading.
class Leitura : public QObject {
    Q_OBJECT
public:
    explicit Leitura(Pedido pedido, QObject* parent = nullptr);
    ~Leitura() override;

signals:
    // Rows after those already read: packed, `inicios` relative to the start of `dados`.
    void lote(const QByteArray& dados, const QVector<qsizetype>& inicios);
    // The end: `completa` when every row came; `erro` when the database stopped the reading after
    // the rows already given; neither when no statement gave back the rows already read (or no
    // attachment could be made), so that the list goes on reading by itself.
    void fim(bool completa, const QString& erro);

private:
    void roda();
    void cancela();
    Pedido m_pedido;
    std::mutex m_mutex;
    Firebird::IAttachment* m_anexo = nullptr;
    std::atomic<bool> m_parar{false};
    std::thread m_thread;
};

} // namespace listread
