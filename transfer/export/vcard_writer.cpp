#include "transfer/export/vcard_writer.h"

#include "data/db.h"

namespace exportacao {

QString escapaVCard(const QString& texto) {
    QString r;
    r.reserve(texto.size() + 8);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        switch (c.unicode()) {
        case '\\':
            r += QLatin1String("\\\\");
            break;
        case ',':
            r += QLatin1String("\\,");
            break;
        case ';':
            r += QLatin1String("\\;");
            break;
        case '\r':
            if (i + 1 < texto.size() && texto[i + 1] == QLatin1Char('\n')) ++i;
            r += QLatin1String("\\n");
            break;
        case '\n':
            r += QLatin1String("\\n");
            break;
        default:
            if (c.unicode() >= 0x20 || c == QLatin1Char('\t')) r += c;
        }
    }
    return r;
}

QByteArray dobraLinha(const QString& linha) {
    const QByteArray u = linha.toUtf8();
    QByteArray r;
    r.reserve(u.size() + u.size() / 70 * 3 + 2);
    int naLinha = 0;
    for (qsizetype i = 0; i < u.size();) {
        // The length of the UTF-8 sequence that starts here.
        const auto b = static_cast<unsigned char>(u[i]);
        const int n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        if (naLinha + n > 75) {
            r += "\r\n ";
            naLinha = 1;
        }
        r.append(u.constData() + i, qMin<qsizetype>(n, u.size() - i));
        naLinha += n;
        i += n;
    }
    r += "\r\n";
    return r;
}

QString tipoVCard(const QString& tipo) {
    const QString t = tipo.trimmed().toLower();
    if (t == QLatin1String("celular")) return QStringLiteral("cell");
    if (t == QLatin1String("residencial")) return QStringLiteral("home");
    if (t == QLatin1String("comercial")) return QStringLiteral("work");
    if (t == QLatin1String("fax")) return QStringLiteral("fax");
    // vCard 3.0's name for a message number, which address books (and our import) still read.
    if (t == QLatin1String("recado")) return QStringLiteral("voice,msg");
    return QStringLiteral("voice");
}

QByteArray vcard(const ContatoVCard& c) {
    QByteArray r = "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    auto prop = [&r](const QString& nome, const QString& valor) {
        if (!valor.trimmed().isEmpty())
            r += dobraLinha(nome + QLatin1Char(':') + escapaVCard(valor.trimmed()));
    };
    const QString nome = c.nome.trimmed();
    r += dobraLinha(QStringLiteral("FN:") + escapaVCard(nome));
    const qsizetype espaco = nome.lastIndexOf(QLatin1Char(' '));
    const QString familia = espaco < 0 ? nome : nome.mid(espaco + 1);
    const QString dados = espaco < 0 ? QString() : nome.left(espaco).trimmed();
    r += dobraLinha(QStringLiteral("N:") + escapaVCard(familia) + QLatin1Char(';') + escapaVCard(dados) +
                    QStringLiteral(";;") + escapaVCard(c.formaTratamento.trimmed()) + QLatin1Char(';'));
    prop(QStringLiteral("ORG"), c.empresa);
    prop(QStringLiteral("TITLE"), c.cargo);
    prop(QStringLiteral("EMAIL"), c.email);
    prop(QStringLiteral("URL"), c.site);
    const QStringList adr = {c.bairro, c.endereco, c.cidade, c.estado, c.cep, c.pais};
    bool temEndereco = false;
    for (const QString& p : adr)
        temEndereco = temEndereco || !p.trimmed().isEmpty();
    if (temEndereco) {
        QString v = QStringLiteral("ADR:;");
        for (qsizetype i = 0; i < adr.size(); ++i)
            v += (i ? QStringLiteral(";") : QString()) + escapaVCard(adr[i].trimmed());
        r += dobraLinha(v);
    }
    if (c.aniversario.isValid())
        r += dobraLinha(QStringLiteral("BDAY:") + c.aniversario.toString(QStringLiteral("yyyyMMdd")));
    for (const TelefoneVCard& t : c.telefones) {
        QString numero = t.numero.trimmed();
        if (numero.isEmpty()) continue;
        if (!t.ddd.trimmed().isEmpty())
            numero = QLatin1Char('(') + t.ddd.trimmed() + QStringLiteral(") ") + numero;
        r += dobraLinha(QStringLiteral("TEL;TYPE=") + tipoVCard(t.tipo) +
                        (t.principal ? QStringLiteral(";PREF=1") : QString()) + QLatin1Char(':') +
                        escapaVCard(numero));
    }
    if (!c.categorias.isEmpty()) {
        QStringList cats;
        for (const QString& k : c.categorias)
            if (!k.trimmed().isEmpty()) cats << escapaVCard(k.trimmed());
        if (!cats.isEmpty()) r += dobraLinha(QStringLiteral("CATEGORIES:") + cats.join(QLatin1Char(',')));
    }
    if (!c.contato.trimmed().isEmpty())
        r +=
            dobraLinha(QStringLiteral("RELATED;TYPE=contact;VALUE=text:") + escapaVCard(c.contato.trimmed()));
    // Notes are free text: their leading and trailing spaces and blank lines are kept.
    if (!c.obs.trimmed().isEmpty()) r += dobraLinha(QStringLiteral("NOTE:") + escapaVCard(c.obs));
    prop(QStringLiteral("X-CNPJ-CPF"), c.cnpjCpf);
    prop(QStringLiteral("X-INSCRICAO-ESTADUAL"), c.inscricaoEstadual);
    prop(QStringLiteral("X-DADOS-BANCARIOS"), c.dadosBancarios);
    r += "END:VCARD\r\n";
    return r;
}

namespace {

// ":k0, :k1, ..." for a group's keys.
QString chaves() {
    QStringList k;
    for (int i = 0; i < LeitorContatos::Grupo; ++i)
        k << QStringLiteral(":k%1").arg(i);
    return k.join(QStringLiteral(", "));
}

} // namespace

LeitorContatos::LeitorContatos(db::Transaction& t)
    : m_contato(std::make_unique<db::Query>(
          t, QStringLiteral(
                 "select cod_contato, forma_tratamento, nome, email, cnpj_cpf, inscricao_estadual, endereco, cep, "
                 "bairro, cidade, estado, pais, cargo, empresa, site, data_aniversario, contato, dados_bancarios, "
                 "obs from contatos where cod_contato in (%1)")
                 .arg(chaves()))),
      // Each contact's rows together, in the order its card lists them.
      m_telefones(std::make_unique<db::Query>(
          t, QStringLiteral(
                 "select t.cod_contato, t.ddd_ddi, t.telefone, t.principal, p.nome as tipo from contatos_telefones t "
                 "left join tipos_telefones p on p.cod_tipo = t.cod_tipo "
                 "where t.cod_contato in (%1) order by t.cod_contato, t.principal desc, t.cod_telefone")
                 .arg(chaves()))),
      // "+ 0" keeps the engine from starting at the categories and walking each one's links
      // (every contact in it): the contacts' own links are the few.
      m_categorias(std::make_unique<db::Query>(
          t, QStringLiteral("select l.cod_contato, c.nome from contatos_categorias l join categorias c on "
                            "c.cod_categoria = l.cod_categoria + 0 where l.cod_contato in (%1) "
                            "order by l.cod_contato, c.nome")
                 .arg(chaves()))) {}

LeitorContatos::~LeitorContatos() = default;

void LeitorContatos::vincula(db::Query& q, const QVector<int>& codigos) {
    // A short group repeats its first key: the statement keeps its one prepared form.
    for (int i = 0; i < Grupo; ++i)
        q.bind(QStringLiteral("k%1").arg(i), codigos.value(i, codigos.value(0)));
}

void LeitorContatos::le(const QVector<int>& codigos, QHash<int, ContatoVCard>& lidos) {
    lidos.clear();
    if (codigos.isEmpty()) return;
    Q_ASSERT(codigos.size() <= Grupo);
    vincula(*m_contato, codigos);
    m_contato->open();
    db::Query& q = *m_contato;
    if (q.next()) {
        const int f[] = {q.fieldIndex(QStringLiteral("COD_CONTATO")),       q.fieldIndex(QStringLiteral("FORMA_TRATAMENTO")),
                         q.fieldIndex(QStringLiteral("NOME")),              q.fieldIndex(QStringLiteral("EMAIL")),
                         q.fieldIndex(QStringLiteral("CNPJ_CPF")),          q.fieldIndex(QStringLiteral("INSCRICAO_ESTADUAL")),
                         q.fieldIndex(QStringLiteral("ENDERECO")),          q.fieldIndex(QStringLiteral("CEP")),
                         q.fieldIndex(QStringLiteral("BAIRRO")),            q.fieldIndex(QStringLiteral("CIDADE")),
                         q.fieldIndex(QStringLiteral("ESTADO")),            q.fieldIndex(QStringLiteral("PAIS")),
                         q.fieldIndex(QStringLiteral("CARGO")),             q.fieldIndex(QStringLiteral("EMPRESA")),
                         q.fieldIndex(QStringLiteral("SITE")),              q.fieldIndex(QStringLiteral("DATA_ANIVERSARIO")),
                         q.fieldIndex(QStringLiteral("CONTATO")),           q.fieldIndex(QStringLiteral("DADOS_BANCARIOS")),
                         q.fieldIndex(QStringLiteral("OBS"))};
        do {
            ContatoVCard& c = lidos[q.value(f[0]).toInt()];
            auto s = [&q](int i) { return q.value(i).toString(); };
            c.formaTratamento = s(f[1]);
            c.nome = s(f[2]);
            c.email = s(f[3]);
            c.cnpjCpf = s(f[4]);
            c.inscricaoEstadual = s(f[5]);
            c.endereco = s(f[6]);
            c.cep = s(f[7]);
            c.bairro = s(f[8]);
            c.cidade = s(f[9]);
            c.estado = s(f[10]);
            c.pais = s(f[11]);
            c.cargo = s(f[12]);
            c.empresa = s(f[13]);
            c.site = s(f[14]);
            c.aniversario = q.value(f[15]).toDate();
            c.contato = s(f[16]);
            c.dadosBancarios = s(f[17]);
            c.obs = s(f[18]);
        } while (q.next());
    }
    q.close();
    if (lidos.isEmpty()) return;

    db::Query& t = *m_telefones;
    vincula(t, codigos);
    t.open();
    if (t.next()) {
        const int f[] = {t.fieldIndex(QStringLiteral("COD_CONTATO")), t.fieldIndex(QStringLiteral("DDD_DDI")),
                         t.fieldIndex(QStringLiteral("TELEFONE")), t.fieldIndex(QStringLiteral("TIPO")),
                         t.fieldIndex(QStringLiteral("PRINCIPAL"))};
        do {
            // A telephone added after its contact was read belongs to no card read here.
            const auto c = lidos.find(t.value(f[0]).toInt());
            if (c == lidos.end()) continue;
            c->telefones.push_back({t.value(f[1]).toString(), t.value(f[2]).toString(), t.value(f[3]).toString(),
                                    t.value(f[4]).toString().trimmed() == QLatin1String("P")});
        } while (t.next());
    }
    t.close();

    db::Query& k = *m_categorias;
    vincula(k, codigos);
    k.open();
    if (k.next()) {
        const int f[] = {k.fieldIndex(QStringLiteral("COD_CONTATO")), k.fieldIndex(QStringLiteral("NOME"))};
        do {
            const auto c = lidos.find(k.value(f[0]).toInt());
            if (c != lidos.end()) c->categorias << k.value(f[1]).toString();
        } while (k.next());
    }
    k.close();
}

} // namespace exportacao
