#include "contacts/duplicates/mescla.h"

#include <QDate>

namespace duplicados {

namespace {

QString digitos(const QString& s) {
    QString d;
    for (QChar c : s)
        if (c.isDigit()) d += c;
    return d;
}

} // namespace

QVector<Par> localiza(db::Transaction& t, const std::function<void(double)>& progresso, QHash<int, QString>* nomes) {
    auto conta = [&](const char* sql) {
        db::Query q(t, QString::fromLatin1(sql));
        q.open();
        const qint64 n = q.next() ? q.value(0).toLongLong() : 0;
        q.close();
        // Each count reads a whole table: the window paints between them.
        if (progresso) progresso(0);
        return n;
    };
    // Reading is most of the work; pairing the keys is quick.
    const qint64 contatos = conta("select count(*) from contatos where cod_contato > 0");
    const qint64 telefones = conta("select count(*) from contatos_telefones where cod_contato > 0");
    const double total = double(qMax<qint64>(1, contatos + telefones));
    qint64 lidos = 0;
    auto avanca = [&] {
        if (progresso && ++lidos % 500 == 0) progresso(0.9 * double(lidos) / total);
    };
    Localizador l;
    {
        db::Query q(t, QStringLiteral("select cod_contato, nome, email, cnpj_cpf from contatos where cod_contato > 0"));
        q.open();
        while (q.next()) {
            const int codigo = q.value(0).toInt();
            const QString nome = q.value(1).toString().trimmed();
            l.adicionaContato(codigo, nome, q.value(2).toString(), q.value(3).toString());
            if (nomes) nomes->insert(codigo, nome);
            avanca();
        }
        q.close();
    }
    {
        db::Query q(t, QStringLiteral("select cod_contato, ddd_ddi, telefone from contatos_telefones "
                                      "where cod_contato > 0"));
        q.open();
        while (q.next()) {
            l.adicionaTelefone(q.value(0).toInt(), q.value(1).toString(), q.value(2).toString());
            avanca();
        }
        q.close();
    }
    QSet<quint64> ignorados;
    {
        db::Query q(t, QStringLiteral("select cod_contato_1, cod_contato_2 from nao_duplicados"));
        q.open();
        while (q.next())
            ignorados.insert(idPar(q.value(0).toInt(), q.value(1).toInt()));
        q.close();
    }
    QVector<Par> pares = l.pares(ignorados, [&](double f) {
        if (progresso) progresso(0.9 + 0.1 * f);
    });
    if (nomes) {
        // Only the names the list shows are kept.
        QHash<int, QString> usados;
        for (const Par& p : pares) {
            usados.insert(p.contato1, nomes->value(p.contato1));
            usados.insert(p.contato2, nomes->value(p.contato2));
        }
        nomes->swap(usados);
    }
    return pares;
}

void marcaNaoDuplicados(db::Transaction& t, int contato1, int contato2) {
    db::Query q(t, QStringLiteral("update or insert into nao_duplicados (cod_contato_1, cod_contato_2, data) "
                                  "values (:a, :b, current_timestamp) matching (cod_contato_1, cod_contato_2)"));
    q.bind(QStringLiteral("a"), qMin(contato1, contato2));
    q.bind(QStringLiteral("b"), qMax(contato1, contato2));
    q.exec();
}

const std::vector<CampoMescla>& camposMescla() {
    static const std::vector<CampoMescla> campos{
        {"Nome", {"NOME"}},
        {"F. Tratamento", {"FORMA_TRATAMENTO"}},
        {"E-mail", {"EMAIL"}},
        {"CNPJ/CPF", {"CNPJ_CPF"}},
        {"Insc. Estadual", {"INSCRICAO_ESTADUAL"}},
        {"Data Nasc.", {"DATA_ANIVERSARIO"}},
        {"Empresa", {"EMPRESA"}},
        {"Contato", {"CONTATO"}},
        {"Cargo", {"CARGO"}},
        {"Site", {"SITE"}},
        {"Endereço", {"ENDERECO"}},
        {"CEP", {"CEP"}},
        {"Bairro", {"BAIRRO"}},
        {"Cidade", {"CIDADE"}},
        {"UF", {"ESTADO"}},
        {"País", {"PAIS"}},
        {"Dados Bancários", {"DADOS_BANCARIOS"}},
        {"Obs", {"OBS"}, true},
        {"Consentimento", {"BASE_LEGAL", "DATA_CONSENTIMENTO", "ORIGEM_CONSENTIMENTO", "TEXTO_CONSENTIMENTO"}},
    };
    return campos;
}

QHash<QString, QVariant> valoresDoContato(db::Transaction& t, int contato) {
    QStringList colunas;
    for (const CampoMescla& c : camposMescla())
        for (const char* col : c.colunas)
            colunas << QString::fromLatin1(col);
    db::Query q(t, QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) +
                       QStringLiteral(" from contatos where cod_contato = :c"));
    q.bind(QStringLiteral("c"), contato);
    q.open();
    QHash<QString, QVariant> r;
    if (q.next())
        for (int i = 0; i < colunas.size(); ++i)
            r.insert(colunas[i], q.value(i));
    q.close();
    return r;
}

QString textoDoCampo(const CampoMescla& campo, const QHash<QString, QVariant>& valores) {
    QStringList partes;
    for (const char* col : campo.colunas) {
        const QVariant v = valores.value(QString::fromLatin1(col));
        const QString s = v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                                         : v.toString().trimmed();
        if (!s.isEmpty()) partes << s;
    }
    return partes.join(QStringLiteral(" — "));
}

QStringList telefonesDoContato(db::Transaction& t, int contato) {
    db::Query q(t, QStringLiteral("select ddd_ddi, telefone, principal from contatos_telefones "
                                  "where cod_contato = :c order by cod_telefone"));
    q.bind(QStringLiteral("c"), contato);
    q.open();
    QStringList r;
    while (q.next()) {
        const QString ddd = q.value(0).toString().trimmed();
        QString s = ddd.isEmpty() ? q.value(1).toString().trimmed()
                                  : QStringLiteral("(") + ddd + QStringLiteral(") ") + q.value(1).toString().trimmed();
        if (q.value(2).toString().trimmed() == QLatin1String("P")) s += QStringLiteral(" (principal)");
        r << s;
    }
    q.close();
    return r;
}

QStringList categoriasDoContato(db::Transaction& t, int contato) {
    // "+ 0" on a link's category everywhere here: looked up by category, a link is one of
    // thousands; by contact, one of a few.
    db::Query q(t, QStringLiteral("select c.nome from contatos_categorias cc join categorias c on "
                                  "c.cod_categoria = cc.cod_categoria + 0 where cc.cod_contato = :c order by c.nome"));
    q.bind(QStringLiteral("c"), contato);
    q.open();
    QStringList r;
    while (q.next())
        r << q.value(0).toString().trimmed();
    q.close();
    return r;
}

contacts::Situacao mescla(db::Transaction& t, const contacts::Contato& fica, const contacts::Contato& sai,
                          const QHash<QString, QVariant>& valores) {
    if (fica.codigo <= 0 || sai.codigo <= 0 || fica.codigo == sai.codigo)
        throw db::Error(QStringLiteral("Par de contatos inválido."));
    contacts::Contato junto = fica;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        bool conhecida = false;
        for (const CampoMescla& c : camposMescla())
            for (const char* col : c.colunas)
                conhecida = conhecida || it.key().compare(QLatin1String(col), Qt::CaseInsensitive) == 0;
        // Column names are the program's own; anything else is refused.
        if (!conhecida || !contacts::defineColuna(junto, it.key(), it.value()))
            throw db::Error(QStringLiteral("Campo desconhecido: %1").arg(it.key()));
    }
    // Telephones: one per number by the duplicates' own rule (a mobile's ninth digit does not
    // count), written in the form with the ninth digit; a number the rule cannot read, by its
    // digits. `fica`'s entries come first and keep their keys and kinds; `sai`'s others come as new
    // ones. `fica` keeps its main mark; `sai`'s counts only when `fica` has none.
    auto chave = [](const contacts::Telefone& x) {
        const QString k = chaveTelefone(x.ddd, x.numero);
        return k.isEmpty() ? QLatin1Char('=') + digitos(x.ddd) + QLatin1Char('|') + digitos(x.numero) : k;
    };
    QList<contacts::Telefone> telefones;
    QHash<QString, qsizetype> porNumero;
    bool temPrincipal = false;
    auto junta = [&](contacts::Telefone x, bool deSai) {
        const QString k = chave(x);
        const auto ja = porNumero.constFind(k);
        if (ja == porNumero.cend()) {
            if (deSai) {
                x.codigo = 0;
                x.principal = x.principal && !temPrincipal;
            }
            temPrincipal = temPrincipal || x.principal;
            porNumero.insert(k, telefones.size());
            telefones << x;
            return;
        }
        contacts::Telefone& fica = telefones[*ja];
        if (temNonoDigito(x.ddd, x.numero) && !temNonoDigito(fica.ddd, fica.numero)) {
            fica.ddd = x.ddd;
            fica.numero = x.numero;
        }
        // One of two entries for a number is the main one: the entry kept is (`fica`'s own main
        // mark first, `sai`'s only when `fica` has none).
        if (x.principal && (!deSai || !temPrincipal)) {
            fica.principal = true;
            temPrincipal = true;
        }
    };
    for (const contacts::Telefone& x : junto.telefones)
        junta(x, false);
    for (const contacts::Telefone& x : sai.telefones)
        junta(x, true);
    junto.telefones = telefones;
    for (const contacts::Categoria& k : sai.categorias)
        if (!junto.temCategoria(k.codigo)) junto.categorias << k;

    contacts::GravadorContatos g(t);
    const contacts::ResultadoGravacao r = g.grava(&fica, junto);
    if (!r.salvo()) return r.situacao;
    // `sai` goes (its "not duplicates" pairs with it), only as it was shown.
    return g.exclui(sai.codigo, &sai);
}

} // namespace duplicados
