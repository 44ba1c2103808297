#include "transfer/import/importador.h"

#include "contacts/consentimento_dados.h"
#include "contacts/gravacao_contato.h"
#include "data/modules/modules.h"
#include "transfer/import/vcard.h"

namespace importacao {

const std::array<DefinicaoCampo, Num_Campos> Campos{{
    {"Nome: ", "EdNome", "(Nome)", nullptr, 0, "NOME"},
    {"CEP: ", "EdCep", "(Cep)", "ckcep", 11, "CEP"},
    {"UF: ", "EdUf", "(UF)", "ckuf", 5, "ESTADO"},
    {"Cargo: ", "EdCargo", "(Cargo)", "ckcargo", 6, "CARGO"},
    {"Bairro:", "EdBairro", "(Bairro)", "ckbairro", 4, "BAIRRO"},
    {"CNPJ/CPF: ", "EdCnpjCpf", "(CNPJ/CPF)", "ckcnpj", 7, "CNPJ_CPF"},
    {"Endereço: ", "EdEndereco", "(Endereço)", "ckendereco", 1, "ENDERECO"},
    {"Cidade:", "EdCidade", "(Cidade)", "ckcidade", 2, "CIDADE"},
    {"Insc. Est.: ", "EdInscricao", "(Insc. Est.)", "ckincricao", 13, "INSCRICAO_ESTADUAL"},
    {"E-mail: ", "EdEmail", "(E-mail)", "CkEmail", 15, "EMAIL"},
    {"Empresa: ", "EdEmpresa", "(Empresa)", "ckempresa", 3, "EMPRESA"},
    {"Obs:", "EdObs", "(Obs)", "ckobs", 8, "OBS"},
    {"País: ", "EdPais", "(País)", "ckpais", 12, "PAIS"},
    {"Site: ", "EdSite", "(Site)", "cksite", 9, "SITE"},
    {"D. Banc.:", "EdDados_Bancarios", "(D. Banc.)", "ckdados_bancarios", 10, "DADOS_BANCARIOS"},
    {"Contato:", "EdContato", "(Contato)", "CkContato", 14, "CONTATO"},
    {"Base legal:", "EdBase_Legal", "(Base legal)", "ckbase_legal", 16, "BASE_LEGAL"},
    {"Data consent.:", "EdData_Consentimento", "(Data consent.)", "ckdata_consentimento", 17, "DATA_CONSENTIMENTO"},
    {"Origem consent.:", "EdOrigem_Consentimento", "(Origem consent.)", "ckorigem_consentimento", 18,
     "ORIGEM_CONSENTIMENTO"},
    {"Texto consent.:", "EdTexto_Consentimento", "(Texto consent.)", "cktexto_consentimento", 19,
     "TEXTO_CONSENTIMENTO"},
}};

QString tituloColuna(int coluna, const Mapa& mapa) {
    QString t = QStringLiteral("Coluna ") + QString::number(coluna + 1);
    for (int c = 0; c < Num_Campos; ++c)
        if (mapa[c] == coluna) t += QString::fromUtf8(Campos[c].sufixo);
    return t;
}

QString textoRecusas(const QStringList& recusas, int maximo) {
    QString t = recusas.mid(0, maximo).join(QLatin1Char('\r'));
    if (recusas.size() > maximo)
        t += QStringLiteral("\r… e mais ") + QString::number(recusas.size() - maximo);
    return t;
}

namespace {

const QString Ponto = QStringLiteral("LISTAVO_IMPORTA_LINHA");

ModulosContexto semAtualizar(ModulosContexto ctx) {
    ctx.atualizarListas = nullptr;
    ctx.registro = nullptr;
    return ctx;
}

} // namespace

Importador::Importador(Modulos& modulos)
    : m_ctx(semAtualizar(modulos.contexto)), m_t(modulos.DmContatos_Categorias.Trans_Categorias.database()),
      m_contatos(m_t, m_t, m_ctx), m_gravador(std::make_unique<contacts::GravadorContatos>(m_t)) {
    // Key 0 is the temporary owner of an unsaved contact's rows, never a contact; "+ 0" keeps that
    // test off the key's index so that the name or e-mail index is the one used.
    auto q = [&](const char* sql) { return std::make_unique<db::Query>(m_t, QString::fromLatin1(sql)); };
    m_porNome = q("select cod_contato from contatos where cod_contato = (select min(cod_contato + 0) from "
                  "contatos where nome = :nome and cod_contato + 0 > 0)");
    m_existeNome = q("select first 1 cod_contato from contatos where nome = :nome and cod_contato + 0 > 0");
    m_contaNome = q("select count(*) from contatos where nome = :nome and cod_contato + 0 > 0");
    m_existeEmail =
        q("select first 1 cod_contato from contatos where email = :email and cod_contato + 0 > 0");
    // Both tests of the default rules in one statement: one round trip per row instead of two.
    m_existeNomeEmail =
        q("select (select first 1 cod_contato from contatos where nome = :nome and cod_contato + 0 > 0), "
          "(select first 1 cod_contato from contatos where email = :email and cod_contato + 0 > 0) "
          "from rdb$database");
    // The link's own key is not needed, so the link is one prepared insert per category.
    m_liga = q("insert into contatos_categorias (cod_contato, cod_categoria) values (:contato, :categoria)");
    m_temTelefone = q("select first 1 cod_telefone from contatos_telefones where cod_contato = :contato and "
                      "telefone = :telefone and coalesce(ddd_ddi, '') = :ddd");
    m_insTelefone = q("insert into contatos_telefones (cod_contato, telefone, ddd_ddi, cod_tipo, principal) "
                      "values (:contato, :telefone, :ddd, :tipo, :principal)");
    db::Query tipos(m_t, QStringLiteral("select cod_tipo, nome from tipos_telefones order by cod_tipo desc"));
    tipos.open();
    while (tipos.next()) {
        m_tipoPadrao = int(tipos.asInt(QStringLiteral("COD_TIPO")));
        m_tipos.insert(tipos.asString(QStringLiteral("NOME")).trimmed().toLower(), m_tipoPadrao);
    }
    tipos.close();
}

Importador::~Importador() = default;

namespace {

bool existe(db::Query& q, const QString& param, const QVariant& valor) {
    q.bind(param, valor);
    q.open();
    const bool achou = q.next();
    q.close();
    return achou;
}

} // namespace

bool Importador::importaLinha(const QString& nome, const QString& email, const Celula& celula, int linha,
                              const Opcoes& o) {
    if (nome.isEmpty()) return false;
    int codigo = -1;
    QString salvo = nome;
    const bool atualizar = o.nome == ModoNome::AtualizarAdicionar || o.nome == ModoNome::AtualizarSubstituir;
    if (atualizar) {
        m_porNome->bind(QStringLiteral("nome"), nome);
        m_porNome->open();
        codigo = m_porNome->next() ? int(m_porNome->value(0).toInt()) : 0;
        m_porNome->close();
    } else if (o.nome == ModoNome::Numero) {
        int n = 0;
        for (;;) {
            m_contaNome->bind(QStringLiteral("nome"), salvo);
            m_contaNome->open();
            m_contaNome->next();
            const int k = m_contaNome->value(0).toInt();
            m_contaNome->close();
            if (k == 0) break;
            n += k;
            salvo = nome + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        }
    }
    // An empty e-mail is no address: a file without e-mails imports every row.
    const bool testaNome = o.nome == ModoNome::NaoImportar;
    const bool testaEmail = o.email == ModoEmail::NaoImportar && !email.isEmpty();
    if (testaNome && testaEmail) {
        m_existeNomeEmail->bind(QStringLiteral("nome"), nome);
        m_existeNomeEmail->bind(QStringLiteral("email"), email);
        m_existeNomeEmail->open();
        const bool repetido = m_existeNomeEmail->next() &&
                              (!m_existeNomeEmail->value(0).isNull() || !m_existeNomeEmail->value(1).isNull());
        m_existeNomeEmail->close();
        if (repetido) return false;
    } else if (testaNome) {
        if (existe(*m_existeNome, QStringLiteral("nome"), nome)) return false;
    } else if (testaEmail) {
        if (existe(*m_existeEmail, QStringLiteral("email"), email)) return false;
    }

    if (codigo > 0) return atualizaContato(codigo, email, celula, linha, o);

    std::array<QString, Num_Campos> valores;
    for (int c = 0; c < Num_Campos; ++c)
        if (o.mapa[c] >= 0) valores[c] = celula(linha, o.mapa[c]);
    valores[Nome] = salvo;
    if (o.mapa[Email] >= 0) valores[Email] = email;
    const QDate nascimento = aniversarioDoCartao(celula, linha, o);
    const int chave = m_contatos.Insere_Altera(
        false, false, false, -1, nascimento.isValid() ? QDateTime(nascimento, QTime(0, 0)) : QDateTime(),
        valores[Bairro], valores[Cargo], valores[Cep], valores[Cidade], valores[CnpjCpf], valores[Contato],
        valores[DadosBancarios], valores[Email], valores[Empresa], valores[Endereco], valores[Uf], QString(),
        valores[Inscricao], valores[Nome], valores[Obs], valores[Pais], valores[Site]);
    if (chave <= 0) return false;
    if (o.mapa[BaseLegal] >= 0 || o.mapa[DataConsentimento] >= 0 || o.mapa[OrigemConsentimento] >= 0 ||
        o.mapa[TextoConsentimento] >= 0)
        consentimento::grava(m_t, chave,
                             {valores[BaseLegal].trimmed(), consentimento::dataDoTexto(valores[DataConsentimento]),
                              valores[OrigemConsentimento], valores[TextoConsentimento]});

    if (o.telefones >= 0) importaTelefones(chave, celula(linha, o.telefones));

    for (int categoria : o.categorias) {
        // A link that cannot be made is skipped; the contact still counts as imported. The
        // database undoes a failed statement by itself, so the row's other work stays.
        try {
            m_liga->bind(QStringLiteral("contato"), chave);
            m_liga->bind(QStringLiteral("categoria"), categoria);
            m_liga->exec();
        } catch (const db::Error&) {
        }
    }
    return true;
}

QDate Importador::aniversarioDoCartao(const Celula& celula, int linha, const Opcoes& o) const {
    if (o.aniversario < 0) return {};
    return QDate::fromString(celula(linha, o.aniversario).trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// An existing contact takes the file's fields over its own (the fields the file does not bring keep
// theirs, and so do its form of address and, unless a card brings one, its birthday), the
// telephones of a card it does not have yet (a main one only when it has none) and the checked
// categories, added to its own or in their place. Through the contact-saving service, on the run's
// transaction: the row locked and read just now is what the row's values go over.
bool Importador::atualizaContato(int codigo, const QString& email, const Celula& celula, int linha,
                                 const Opcoes& o) {
    const std::optional<contacts::Contato> carregado = m_gravador->le(codigo, true);
    if (!carregado) return false;
    contacts::Contato c = *carregado;
    for (int k = 0; k < Num_Campos; ++k) {
        if (o.mapa[k] < 0 || k == Nome) continue;
        const QString valor = k == Email ? email : celula(linha, o.mapa[k]);
        if (k == BaseLegal)
            c.consentimento.base = valor.trimmed();
        else if (k == DataConsentimento)
            c.consentimento.data = consentimento::dataDoTexto(valor);
        else
            contacts::defineColuna(c, QString::fromLatin1(Campos[k].coluna), valor);
    }
    const QDate nascimento = aniversarioDoCartao(celula, linha, o);
    if (nascimento.isValid()) c.aniversario = nascimento;
    if (o.telefones >= 0 && m_tipoPadrao > 0) {
        bool temPrincipal = c.principal() != nullptr;
        for (const TelefoneCartao& t : telefonesDaCelula(celula(linha, o.telefones))) {
            const QString ddd = t.ddd.isNull() ? QStringLiteral("") : t.ddd;
            const bool tem =
                std::any_of(c.telefones.begin(), c.telefones.end(), [&](const contacts::Telefone& x) {
                    return x.numero == t.numero && x.ddd == ddd;
                });
            if (tem) continue;
            c.telefones << contacts::Telefone{
                0, ddd, t.numero, m_tipos.value(t.tipo.toLower(), m_tipoPadrao), QString(), !temPrincipal};
            temPrincipal = true;
        }
    }
    if (o.nome == ModoNome::AtualizarSubstituir) c.categorias.clear();
    for (int categoria : o.categorias)
        if (!c.temCategoria(categoria)) c.categorias << contacts::Categoria{categoria, QString()};
    return m_gravador->gravaTravado(*carregado, c).salvo();
}

// A new contact receives every telephone (each number once), the first one main. A kind the
// database does not know (or a telephone without one) takes the first kind. A telephone the
// database refuses (too long) throws, and the whole row is refused with it.
void Importador::importaTelefones(int contato, const QString& texto) {
    if (m_tipoPadrao <= 0) return; // no telephone type at all: a telephone cannot be stored without one
    const QList<TelefoneCartao> telefones = telefonesDaCelula(texto);
    if (telefones.isEmpty()) return;
    const QString pContato = QStringLiteral("contato");
    bool falta = true;
    for (const TelefoneCartao& t : telefones) {
        // A card may list the same number twice.
        m_temTelefone->bind(pContato, contato);
        m_temTelefone->bind(QStringLiteral("ddd"), t.ddd.isNull() ? QStringLiteral("") : t.ddd);
        if (existe(*m_temTelefone, QStringLiteral("telefone"), t.numero)) continue;
        m_insTelefone->bind(pContato, contato);
        m_insTelefone->bind(QStringLiteral("telefone"), t.numero);
        m_insTelefone->bind(QStringLiteral("ddd"), t.ddd.isNull() ? QStringLiteral("") : t.ddd);
        m_insTelefone->bind(QStringLiteral("tipo"), m_tipos.value(t.tipo.toLower(), m_tipoPadrao));
        m_insTelefone->bind(QStringLiteral("principal"), falta ? QStringLiteral("P") : QStringLiteral(""));
        m_insTelefone->exec();
        falta = false;
    }
}

Resultado Importador::executa(int linhas, const Celula& celula, const Opcoes& opcoes,
                              const Progresso& progresso) {
    Resultado r;
    db::Query marca(m_t, QStringLiteral("SAVEPOINT ") + Ponto);
    db::Query desfaz(m_t, QStringLiteral("ROLLBACK TO SAVEPOINT ") + Ponto);
    // Each category once, whatever the list held.
    Opcoes o = opcoes;
    QList<int> categorias;
    for (int c : o.categorias)
        if (!categorias.contains(c)) categorias << c;
    o.categorias = categorias;
    // An update writes the contact, its telephones and links: undone together when one fails.
    const bool comPonto =
        o.telefones >= 0 || o.nome == ModoNome::AtualizarAdicionar || o.nome == ModoNome::AtualizarSubstituir;
    try {
        for (int linha = 0; linha < linhas; ++linha) {
            const QString nomeLido = o.mapa[Nome] >= 0 ? celula(linha, o.mapa[Nome]) : QString();
            const QString nome = nomeLido.trimmed();
            const QString email =
                o.mapa[Email] >= 0 ? celula(linha, o.mapa[Email]).trimmed().toLower() : QString();
            bool importado = false;
            // A row whose only fallible write is the contact itself needs no savepoint: a failed
            // statement leaves nothing behind. Telephones and replaced links come after it.
            if (comPonto) marca.exec();
            try {
                importado = importaLinha(nome, email, celula, linha, o);
            } catch (const db::Error&) {
                importado = false;
            }
            // A kept row's savepoint is not released: the next row's savepoint of the same name
            // replaces it, one statement less per row.
            if (importado) {
                ++r.importados;
            } else {
                if (comPonto) desfaz.exec();
                ++r.recusados;
                r.recusas << (nome + QStringLiteral(" - ") + email).trimmed();
            }
            if (progresso) progresso(linha, r);
        }
        m_t.commit();
        r.confirmado = true;
    } catch (const db::Error& e) {
        m_t.rollbackQuietly();
        r.importados = 0;
        r.confirmado = false;
        r.erro = e.text();
    }
    return r;
}

} // namespace importacao
