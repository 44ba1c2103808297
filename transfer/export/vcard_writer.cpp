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

LeitorContatos::LeitorContatos(db::Transaction& t)
    : m_contato(std::make_unique<db::Query>(
          t, QStringLiteral(
                 "select forma_tratamento, nome, email, cnpj_cpf, inscricao_estadual, endereco, cep, bairro, "
                 "cidade, estado, pais, cargo, empresa, site, data_aniversario, contato, dados_bancarios, "
                 "obs from contatos where cod_contato = :codigo"))),
      m_telefones(std::make_unique<db::Query>(
          t, QStringLiteral(
                 "select t.ddd_ddi, t.telefone, t.principal, p.nome as tipo from contatos_telefones t "
                 "left join tipos_telefones p on p.cod_tipo = t.cod_tipo "
                 "where t.cod_contato = :codigo order by t.principal desc, t.cod_telefone"))),
      m_categorias(std::make_unique<db::Query>(
          // "+ 0" keeps the engine from starting at the categories and walking each one's links
          // (every contact in it) for every contact read: the contact's own links are the few.
          t, QStringLiteral("select c.nome from contatos_categorias l join categorias c on c.cod_categoria = "
                            "l.cod_categoria + 0 where l.cod_contato = :codigo order by c.nome"))) {}

LeitorContatos::~LeitorContatos() = default;

bool LeitorContatos::le(int codigo, ContatoVCard& c) {
    c = ContatoVCard();
    const QString codigoParam = QStringLiteral("codigo");
    m_contato->bind(codigoParam, codigo);
    m_contato->open();
    const bool achou = m_contato->next();
    if (achou) {
        auto s = [this](const char* campo) { return m_contato->asString(QLatin1String(campo)); };
        c.formaTratamento = s("FORMA_TRATAMENTO");
        c.nome = s("NOME");
        c.email = s("EMAIL");
        c.cnpjCpf = s("CNPJ_CPF");
        c.inscricaoEstadual = s("INSCRICAO_ESTADUAL");
        c.endereco = s("ENDERECO");
        c.cep = s("CEP");
        c.bairro = s("BAIRRO");
        c.cidade = s("CIDADE");
        c.estado = s("ESTADO");
        c.pais = s("PAIS");
        c.cargo = s("CARGO");
        c.empresa = s("EMPRESA");
        c.site = s("SITE");
        c.aniversario = m_contato->value(QStringLiteral("DATA_ANIVERSARIO")).toDate();
        c.contato = s("CONTATO");
        c.dadosBancarios = s("DADOS_BANCARIOS");
        c.obs = s("OBS");
    }
    m_contato->close();
    if (!achou) return false;
    m_telefones->bind(codigoParam, codigo);
    m_telefones->open();
    while (m_telefones->next())
        c.telefones.push_back(
            {m_telefones->asString(QStringLiteral("DDD_DDI")),
             m_telefones->asString(QStringLiteral("TELEFONE")), m_telefones->asString(QStringLiteral("TIPO")),
             m_telefones->asString(QStringLiteral("PRINCIPAL")).trimmed() == QLatin1String("P")});
    m_telefones->close();
    m_categorias->bind(codigoParam, codigo);
    m_categorias->open();
    while (m_categorias->next())
        c.categorias << m_categorias->asString(QStringLiteral("NOME"));
    m_categorias->close();
    return true;
}

} // namespace exportacao
