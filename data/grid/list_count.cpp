#include "data/grid/list_count.h"
#include "data/primeiro_uso.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QPointer>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace listcount {
namespace {

struct Trabalho {
    quint64 id = 0;
    Pedido pedido;
    QPointer<QObject> contexto;
    std::function<void(qint64, const QString&)> pronto;
};

// The thread and its queue. Owned by the application object, so that the thread and its
// attachments end before the engine is stopped at exit.
class Contador : public QObject {
public:
    explicit Contador(QObject* dono) : QObject(dono), m_thread([this] { roda(); }) {}
    ~Contador() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fim = true;
            m_fila.clear();
            cancelaRodando();
        }
        m_cv.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    quint64 poe(Trabalho t) {
        std::lock_guard<std::mutex> lock(m_mutex);
        t.id = ++m_ultimo;
        const quint64 id = t.id;
        m_fila.push_back(std::move(t));
        m_cv.notify_all();
        return id;
    }

    void tira(quint64 id) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_fila.begin(); it != m_fila.end(); ++it)
            if (it->id == id) {
                m_fila.erase(it);
                return;
            }
        if (m_rodando == id) {
            m_abandonado = true;
            cancelaRodando();
        }
    }

private:
    // Called with the mutex held: the statement running on the counting attachment stops with an
    // error at once.
    void cancelaRodando() {
        if (!m_anexo) return;
        Firebird::IMaster* master = Firebird::fb_get_master_interface();
        Firebird::CheckStatusWrapper st(master->getStatus());
        m_anexo->cancelOperation(&st, fb_cancel_raise);
        st.dispose();
    }

    void roda() {
        std::map<QString, std::unique_ptr<db::Database>> bases;
        for (;;) {
            Trabalho t;
            db::Database* base = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cv.wait(lock, [this] { return m_fim || !m_fila.empty(); });
                if (m_fim) break;
                t = std::move(m_fila.front());
                m_fila.pop_front();
                m_rodando = t.id;
                m_abandonado = false;
            }
            qint64 n = -1;
            QString erro;
            const QString chave = t.pedido.banco + QLatin1Char('\n') + t.pedido.login.user;
            try {
                auto& b = bases[chave];
                if (!b) {
                    b = std::make_unique<db::Database>();
                    b->databaseName = t.pedido.banco;
                    b->login = t.pedido.login;
                }
                b->connect();
                base = b.get();
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_anexo = base->attachment();
                    if (m_abandonado || m_fim) throw db::Error(QStringLiteral("abandoned"));
                }
                db::Transaction tra(*base);
                db::Query q(tra, t.pedido.sql);
                q.prepare();
                for (auto it = t.pedido.parametros.cbegin(); it != t.pedido.parametros.cend(); ++it)
                    if (q.hasParam(it.key())) q.bind(it.key(), it.value());
                q.open();
                if (!q.next()) throw db::Error(QStringLiteral("count returned no row"));
                n = q.value(0).toLongLong();
                q.close();
                tra.commit();
            } catch (const db::Error& e) {
                n = -1;
                erro = e.text();
            }
            bool entrega = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_anexo = nullptr;
                entrega = !m_abandonado && !m_fim;
                m_rodando = 0;
            }
            // A failed attachment (lost connection) is made again for the next count.
            if (n < 0 && entrega) bases.erase(chave);
            if (entrega) {
                // Delivered through the application object: the list may be gone meanwhile, which
                // only its own thread can tell.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [contexto = t.contexto, pronto = std::move(t.pronto), n, erro] {
                        if (contexto) pronto(n, erro);
                    },
                    Qt::QueuedConnection);
            }
        }
        bases.clear(); // detaches in this thread
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Trabalho> m_fila;
    quint64 m_ultimo = 0;
    quint64 m_rodando = 0;
    bool m_abandonado = false;
    bool m_fim = false;
    Firebird::IAttachment* m_anexo = nullptr;
    std::thread m_thread; // last: starts once the rest is built
};

Contador* contador() {
    static QPointer<Contador> c;
    if (!QCoreApplication::instance()) return nullptr;
    return primeiroUso(c, [] { return new Contador(QCoreApplication::instance()); });
}

} // namespace

quint64 conta(const Pedido& pedido, QObject* contexto, std::function<void(qint64, const QString&)> pronto) {
    Contador* c = contador();
    if (!c) return 0;
    Trabalho t;
    t.pedido = pedido;
    t.contexto = contexto;
    t.pronto = std::move(pronto);
    return c->poe(std::move(t));
}

void abandona(quint64 id) {
    if (id == 0) return;
    if (Contador* c = contador()) c->tira(id);
}

} // namespace listcount
