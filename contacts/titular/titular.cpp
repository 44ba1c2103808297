#include "contacts/titular/titular.h"

#include "contacts/duplicates/mescla.h"
#include "contacts/gravacao_contato.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace titular {

namespace {

struct Coluna {
    const char* nome;
    const char* rotulo;
};
// Every column of a contact, in the editor's order, with the label the person reads.
const Coluna Colunas[] = {{"FORMA_TRATAMENTO", "Forma de tratamento"},
                          {"NOME", "Nome"},
                          {"EMAIL", "E-mail"},
                          {"DATA_ANIVERSARIO", "Data de nascimento"},
                          {"EMPRESA", "Empresa"},
                          {"CONTATO", "Contato"},
                          {"CARGO", "Cargo"},
                          {"SITE", "Site"},
                          {"ENDERECO", "Endereço"},
                          {"CEP", "CEP"},
                          {"BAIRRO", "Bairro"},
                          {"CIDADE", "Cidade"},
                          {"ESTADO", "UF"},
                          {"PAIS", "País"},
                          {"CNPJ_CPF", "CNPJ/CPF"},
                          {"INSCRICAO_ESTADUAL", "Inscrição estadual"},
                          {"DADOS_BANCARIOS", "Dados bancários"},
                          {"OBS", "Observações"}};

QString texto(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(Qt::ISODate);
    return v.toString().trimmed();
}

QString dataBr(const QString& iso) {
    if (iso.isEmpty()) return {};
    const QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
    if (iso.size() > 10 && dt.isValid()) return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    const QDate d = QDate::fromString(iso, Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : iso;
}

QString esc(const QString& s) {
    return s.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace

bool temDescadastros(db::Transaction& t) {
    db::Query q(t, QStringLiteral("select 1 from rdb$relations where rdb$relation_name = 'DESCADASTROS'"));
    q.open();
    const bool tem = q.next();
    q.close();
    return tem;
}

QJsonObject dados(db::Transaction& t, int contato) {
    QJsonObject r;
    QString email;
    {
        QStringList nomes;
        for (const Coluna& c : Colunas)
            nomes << QString::fromLatin1(c.nome);
        db::Query q(t, QStringLiteral("select ") + nomes.join(QStringLiteral(", ")) +
                           QStringLiteral(", base_legal, data_consentimento, origem_consentimento, "
                                          "texto_consentimento from contatos where cod_contato = :c"));
        q.bind(QStringLiteral("c"), contato);
        q.open();
        if (!q.next() || contato <= 0) return {};
        QJsonArray campos;
        for (int i = 0; i < int(std::size(Colunas)); ++i) {
            QJsonObject campo;
            campo.insert(QStringLiteral("campo"), QString::fromLatin1(Colunas[i].nome).toLower());
            campo.insert(QStringLiteral("rotulo"), QString::fromUtf8(Colunas[i].rotulo));
            campo.insert(QStringLiteral("valor"), texto(q.value(i)));
            campos.append(campo);
        }
        email = q.value(2).toString();
        const int n = int(std::size(Colunas));
        QJsonObject consentimento;
        consentimento.insert(QStringLiteral("base_legal"), texto(q.value(n)));
        consentimento.insert(QStringLiteral("data"), texto(q.value(n + 1)));
        consentimento.insert(QStringLiteral("origem"), texto(q.value(n + 2)));
        consentimento.insert(QStringLiteral("texto_apresentado"), texto(q.value(n + 3)));
        q.close();
        r.insert(QStringLiteral("codigo"), contato);
        r.insert(QStringLiteral("campos"), campos);
        r.insert(QStringLiteral("consentimento"), consentimento);
    }
    {
        db::Query q(t, QStringLiteral("select ct.ddd_ddi, ct.telefone, tt.nome, ct.principal from contatos_telefones ct "
                                      "left join tipos_telefones tt on tt.cod_tipo = ct.cod_tipo "
                                      "where ct.cod_contato = :c order by ct.cod_telefone"));
        q.bind(QStringLiteral("c"), contato);
        q.open();
        QJsonArray telefones;
        while (q.next()) {
            QJsonObject tel;
            tel.insert(QStringLiteral("ddd_ddi"), texto(q.value(0)));
            tel.insert(QStringLiteral("numero"), texto(q.value(1)));
            tel.insert(QStringLiteral("tipo"), texto(q.value(2)));
            tel.insert(QStringLiteral("principal"), texto(q.value(3)) == QLatin1String("P"));
            telefones.append(tel);
        }
        q.close();
        r.insert(QStringLiteral("telefones"), telefones);
    }
    r.insert(QStringLiteral("categorias"), QJsonArray::fromStringList(duplicados::categoriasDoContato(t, contato)));
    QJsonObject descadastro;
    const bool lista = temDescadastros(t);
    descadastro.insert(QStringLiteral("lista"), lista);
    descadastro.insert(QStringLiteral("descadastrado"), false);
    if (lista) {
        // The list's key is the address trimmed and in lower case; a field may hold several.
        QStringList enderecos = duplicados::chavesEmail(email);
        const QString inteiro = email.trimmed().toLower();
        if (!inteiro.isEmpty() && !enderecos.contains(inteiro)) enderecos.prepend(inteiro);
        db::Query q(t, QStringLiteral("select data, motivo from descadastros where email = :e"));
        for (const QString& e : enderecos) {
            q.bind(QStringLiteral("e"), e);
            q.open();
            if (q.next()) {
                descadastro.insert(QStringLiteral("descadastrado"), true);
                descadastro.insert(QStringLiteral("email"), e);
                descadastro.insert(QStringLiteral("data"), texto(q.value(0)));
                descadastro.insert(QStringLiteral("motivo"), texto(q.value(1)));
                q.close();
                break;
            }
            q.close();
        }
    }
    r.insert(QStringLiteral("descadastro"), descadastro);
    r.insert(QStringLiteral("gerado_em"), QDateTime::currentDateTime().toString(Qt::ISODate));
    return r;
}

QString html(const QJsonObject& d) {
    QString h = QStringLiteral("<html><body style=\"font-family: 'Liberation Sans', Arial; font-size: 10pt\">");
    QString nome;
    for (const QJsonValue& v : d.value(QStringLiteral("campos")).toArray())
        if (v[QStringLiteral("campo")].toString() == QLatin1String("nome")) nome = v[QStringLiteral("valor")].toString();
    h += QStringLiteral("<h2>Dados do Titular</h2><p><b>") + esc(nome) + QStringLiteral("</b><br>Gerado em ") +
         esc(dataBr(d.value(QStringLiteral("gerado_em")).toString())) + QStringLiteral("</p>");
    auto linha = [](const QString& rotulo, const QString& valor) {
        return QStringLiteral("<tr><td width=\"32%\"><b>") + esc(rotulo) + QStringLiteral("</b></td><td>") + esc(valor) +
               QStringLiteral("</td></tr>");
    };
    const QString tabela = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">");
    h += QStringLiteral("<h3>Cadastro</h3>") + tabela;
    for (const QJsonValue& v : d.value(QStringLiteral("campos")).toArray()) {
        QString valor = v[QStringLiteral("valor")].toString();
        if (v[QStringLiteral("campo")].toString() == QLatin1String("data_aniversario")) valor = dataBr(valor);
        h += linha(v[QStringLiteral("rotulo")].toString(), valor);
    }
    h += QStringLiteral("</table><h3>Telefones</h3>");
    const QJsonArray telefones = d.value(QStringLiteral("telefones")).toArray();
    if (telefones.isEmpty()) h += QStringLiteral("<p>Nenhum.</p>");
    for (const QJsonValue& v : telefones) {
        const QString ddd = v[QStringLiteral("ddd_ddi")].toString();
        h += QStringLiteral("<p>") + esc((ddd.isEmpty() ? QString() : QStringLiteral("(") + ddd + QStringLiteral(") ")) +
                                         v[QStringLiteral("numero")].toString() + QStringLiteral(" — ") +
                                         v[QStringLiteral("tipo")].toString() +
                                         (v[QStringLiteral("principal")].toBool() ? QStringLiteral(" (principal)") : QString())) +
             QStringLiteral("</p>");
    }
    h += QStringLiteral("<h3>Categorias</h3>");
    QStringList categorias;
    for (const QJsonValue& v : d.value(QStringLiteral("categorias")).toArray())
        categorias << v.toString();
    h += QStringLiteral("<p>") + (categorias.isEmpty() ? QStringLiteral("Nenhuma.") : esc(categorias.join(QStringLiteral(", ")))) +
         QStringLiteral("</p>");
    const QJsonObject c = d.value(QStringLiteral("consentimento")).toObject();
    h += QStringLiteral("<h3>Consentimento</h3>") + tabela +
         linha(QStringLiteral("Base legal"), c.value(QStringLiteral("base_legal")).toString()) +
         linha(QStringLiteral("Data"), dataBr(c.value(QStringLiteral("data")).toString())) +
         linha(QStringLiteral("Origem"), c.value(QStringLiteral("origem")).toString()) +
         linha(QStringLiteral("Texto apresentado"), c.value(QStringLiteral("texto_apresentado")).toString()) +
         QStringLiteral("</table>");
    const QJsonObject o = d.value(QStringLiteral("descadastro")).toObject();
    QString situacao;
    if (!o.value(QStringLiteral("lista")).toBool())
        situacao = QStringLiteral("Esta base de dados não mantém lista de descadastro.");
    else if (o.value(QStringLiteral("descadastrado")).toBool())
        situacao = QStringLiteral("Descadastrado desde ") + dataBr(o.value(QStringLiteral("data")).toString()) +
                   (o.value(QStringLiteral("motivo")).toString().isEmpty()
                        ? QString()
                        : QStringLiteral(" (") + o.value(QStringLiteral("motivo")).toString() + QStringLiteral(")"));
    else
        situacao = QStringLiteral("Não descadastrado.");
    h += QStringLiteral("<h3>Descadastro de e-mails</h3><p>") + esc(situacao) + QStringLiteral("</p></body></html>");
    return h;
}

bool gravaPdf(const QString& arquivo, const QJsonObject& d, QString* erro) {
    QSaveFile saida(arquivo);
    saida.setDirectWriteFallback(false);
    if (!saida.open(QIODevice::WriteOnly)) {
        if (erro) *erro = saida.errorString();
        return false;
    }
    {
        QPdfWriter pdf(&saida);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Dados do Titular"));
        pdf.setCreator(QStringLiteral("Listavo"));
        QTextDocument doc;
        doc.setHtml(html(d));
        doc.print(&pdf);
    }
    if (!saida.commit()) {
        if (erro) *erro = saida.errorString();
        return false;
    }
    return true;
}

bool gravaJson(const QString& arquivo, const QJsonObject& d, QString* erro) {
    QSaveFile saida(arquivo);
    saida.setDirectWriteFallback(false);
    const QByteArray bytes = QJsonDocument(d).toJson(QJsonDocument::Indented);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(bytes) != bytes.size() || !saida.commit()) {
        if (erro) *erro = saida.errorString();
        return false;
    }
    return true;
}

void excluiEAnonimiza(db::Transaction& t, int contato) {
    if (contato <= 0) throw db::Error(QStringLiteral("Contato inválido."));
    // Its "not duplicates" pairs, then the contact through the contact-saving service: its row
    // locked (a station saving it at this moment stops the deletion), every text of it and of its
    // telephones overwritten, then its telephones and links and the row with the consent record.
    // DESCADASTROS is never touched: it is what keeps them from being mailed.
    db::Query q(t,
                QStringLiteral("delete from nao_duplicados where cod_contato_1 = :c or cod_contato_2 = :c"));
    q.bind(QStringLiteral("c"), contato);
    q.exec();
    if (contacts::GravadorContatos(t).exclui(contato, nullptr,
                                             contacts::GravadorContatos::Apagamento::Sobrescreve) !=
        contacts::Situacao::Gravado)
        throw db::Error(QStringLiteral("O contato não existe mais."));
}

} // namespace titular
