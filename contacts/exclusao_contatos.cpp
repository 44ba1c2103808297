#include "contacts/exclusao_contatos.h"

namespace {

const char* const kTabelas[3] = {"CONTATOS_TELEFONES", "CONTATOS_CATEGORIAS", "CONTATOS"};

QString mensagem(const db::Error& e) {
    return e.text().trimmed().isEmpty() ? QStringLiteral("erro do banco de dados") : e.text().trimmed();
}

} // namespace

Exclusao_Contatos::Exclusao_Contatos(db::Transaction& t)
    : m_t(t),
      m_telefones(std::make_unique<db::Query>(t, QStringLiteral("delete from CONTATOS_TELEFONES where "
                                                                "COD_CONTATO = :cod_contato"))),
      m_categorias(std::make_unique<db::Query>(t, QStringLiteral("delete from CONTATOS_CATEGORIAS where "
                                                                 "COD_CONTATO = :cod_contato"))),
      m_contato(std::make_unique<db::Query>(
          t, QStringLiteral("delete from CONTATOS where COD_CONTATO = :cod_contato"))) {}

Exclusao_Contatos::~Exclusao_Contatos() = default;

QString Exclusao_Contatos::Exclui(int codigo) {
    static const QString Ponto = QStringLiteral("EXCLUSAO_CONTATO");
    try {
        m_t.savepoint(Ponto);
    } catch (const db::Error& e) {
        return e.text();
    }
    try {
        // Children first: the contact's telephones, its category links, then the contact.
        for (db::Query* q : {m_telefones.get(), m_categorias.get(), m_contato.get()}) {
            q->bind(QStringLiteral("cod_contato"), codigo);
            q->exec();
        }
        m_t.releaseSavepoint(Ponto);
        return {};
    } catch (const db::Error& e) {
        // Only this contact's statements are undone; the contacts before it stay deleted.
        try {
            m_t.rollbackToSavepoint(Ponto);
            m_t.releaseSavepoint(Ponto);
        } catch (const db::Error&) {
        }
        return mensagem(e);
    }
}

void Exclusao_Contatos::excluiJuntos(const int* codigos, int n) {
    if (!m_lote[0]) {
        // Prepared once with kLote keys; a short batch repeats its last key, which changes nothing.
        QStringList marcas;
        for (int i = 0; i < kLote; ++i)
            marcas << QStringLiteral(":c%1").arg(i);
        const QString lista = marcas.join(QLatin1Char(','));
        for (int t = 0; t < 3; ++t)
            m_lote[t] = std::make_unique<db::Query>(
                m_t, QStringLiteral("delete from %1 where COD_CONTATO in (%2)").arg(QLatin1String(kTabelas[t]), lista));
    }
    for (int t = 0; t < 3; ++t) {
        db::Query& q = *m_lote[t];
        for (int i = 0; i < kLote; ++i)
            q.bind(QStringLiteral("c%1").arg(i), codigos[qMin(i, n - 1)]);
        q.exec();
    }
}

QVector<QPair<int, QString>> Exclusao_Contatos::ExcluiLote(const QVector<int>& codigos) {
    static const QString Ponto = QStringLiteral("EXCLUSAO_LOTE");
    QVector<QPair<int, QString>> falhas;
    for (int inicio = 0; inicio < codigos.size(); inicio += kLote) {
        const int n = qMin(kLote, int(codigos.size()) - inicio);
        bool juntos = true;
        try {
            m_t.savepoint(Ponto);
        } catch (const db::Error& e) {
            for (int i = 0; i < n; ++i)
                falhas.append({inicio + i, mensagem(e)});
            continue;
        }
        try {
            excluiJuntos(codigos.constData() + inicio, n);
            m_t.releaseSavepoint(Ponto);
        } catch (const db::Error&) {
            juntos = false;
            try {
                m_t.rollbackToSavepoint(Ponto);
                m_t.releaseSavepoint(Ponto);
            } catch (const db::Error&) {
            }
        }
        if (juntos) continue;
        for (int i = 0; i < n; ++i) {
            const QString erro = Exclui(codigos[inicio + i]);
            if (!erro.isEmpty()) falhas.append({inicio + i, erro});
        }
    }
    return falhas;
}
