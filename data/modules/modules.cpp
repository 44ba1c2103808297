#include "data/modules/modules.h"

#include "data/grid/lista_util.h"
#include "data/modules/combos.h"
#include "data/sql_util.h"

#include <QAction>
#include <QHash>
#include <QThread>
#include <algorithm>

void ModulosContexto::atualizaPagina() const {
    if (atualizarListas && atualizarListas->isEnabled()) atualizarListas->trigger();
}

namespace {

const QDate Limite_Aniversario(1900, 1, 1);

ListField campo(const char* name, const char* label, int width, int tag = 0, int printWidth = 0) {
    ListField f;
    f.name = QString::fromLatin1(name).toUpper();
    f.label = QString::fromUtf8(label);
    f.width = width;
    f.printWidth = printWidth;
    f.tag = tag;
    f.visible = tag != -1;
    return f;
}

// The contacts list's text fields with no search key that a reader orders as words.
const QStringList TextoEmPortugues{QStringLiteral("FORMA_TRATAMENTO"),
                                   QStringLiteral("PAIS"),
                                   QStringLiteral("CARGO"),
                                   QStringLiteral("SITE"),
                                   QStringLiteral("BASE_LEGAL"),
                                   QStringLiteral("ORIGEM_CONSENTIMENTO")};

// The rows of one contact, all read, through the list runner (no grid, label or note).
void abreLista(ListaUtil& lista, ListQuery& q, const QString& chave, int origem) {
    lista.SQL_Open_Qy_Lista(chave, {QStringLiteral(" and cod_contato=") + QString::number(origem)}, QString(),
                            q, {3}, 4);
    q.fetchAll();
}

// The key the insert itself produced (its "returning" column): reading the table's maximum
// instead could pick up another station's row committed in between.
int novaChave(const db::Query& q) {
    const QVariant chave = q.value(0);
    if (chave.isNull()) throw db::Error(QStringLiteral("A inclusão não devolveu a chave do registro."));
    return chave.toInt();
}

// Another station saving the same record holds it until its own short transaction ends, and the
// writers' transactions do not wait on locks: when the writer commits its own statement at once,
// the statement (undone by the engine) runs again after a short pause instead of reaching the
// user as an error. Bounded, so a record held for long still reports.
constexpr long Gds_Deadlock = 335544336;      // "deadlock / update conflicts with concurrent update"
constexpr long Gds_Lock_Conflict = 335544345; // "lock conflict on no wait transaction"
constexpr int Tentativas_Conflito = 40;

void executaAguardandoConflito(db::Query& q, bool transacaoPropria) {
    for (int tentativa = 1;; ++tentativa) {
        try {
            q.exec();
            return;
        } catch (const db::Error& e) {
            const bool conflito = e.gdsCode() == Gds_Deadlock || e.gdsCode() == Gds_Lock_Conflict;
            if (!transacaoPropria || !conflito || tentativa >= Tentativas_Conflito) throw;
            QThread::msleep(5 * std::min(tentativa, 10));
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString TDmContatos::Ordem_Por_Ordenacao() {
    return QStringLiteral("order by c.nome_busca || '', ") + ListQuery::registro(QStringLiteral("c."));
}

QStringList TDmContatos::linhasDaLista() {
    return {QStringLiteral("select c.cod_contato,c.nome, c.Bairro, c.email, c.endereco, c.cep, c.CARGO, "
                           "c.CNPJ_CPF, c.DATA_ANIVERSARIO, c.EMPRESA, c.SITE, case when ct.ddd_ddi<>'' "
                           "then ('('||ct.ddd_ddi||') '||ct.telefone) else ct.telefone end as telefone, "
                           "c.estado, c.cidade, c.pais, c.forma_tratamento, "
                           "c.base_legal, c.data_consentimento, c.origem_consentimento, "
                           // An empty consent text is kept as null: no text of its own to read.
                           "c.texto_consentimento, "
                           "c.nome_busca"),
            QStringLiteral("from contatos c"),
            QStringLiteral("left join contatos_telefones ct on ct.cod_contato=c.cod_contato and "
                           "ct.principal='P'"),
            QStringLiteral("where c.cod_contato>0"),
            QString(),
            Ordem_Padrao};
}

QVector<ListField> TDmContatos::camposDaLista() {
    // Screen width, then print width (the printed list is narrower for Bairro and Cargo).
    QVector<ListField> campos{
        campo("cod_contato", "Cod_Contato", 0, -1), campo("forma_tratamento", "F. Trat.", 15, 0, 15),
        campo("nome", "Nome", 40, 1, 40), campo("email", "E-mail", 50, 1, 50),
        campo("cnpj_cpf", "Cpf/Cnpj", 15, 0, 15), campo("endereco", "Endereço", 50, 0, 50),
        campo("cep", "CEP", 9, 0, 9), campo("bairro", "Bairro", 30, 0, 20),
        campo("cidade", "Cidade", 30, 0, 30), campo("estado", "Estado", 5, 0, 5),
        campo("pais", "País", 20, 0, 20), campo("cargo", "Cargo", 50, 0, 30),
        campo("empresa", "Empresa", 30, 0, 30), campo("site", "Site", 50, 0, 50),
        campo("telefone", "Telefone", 20, 0, 20), campo("data_aniversario", "Aniversário", 12, 0, 12),
        // The consent record, for the column choice and the export.
        campo("base_legal", "Base Legal", 25, 0, 25),
        campo("data_consentimento", "Data do Consentimento", 12, 0, 12),
        campo("origem_consentimento", "Origem do Consentimento", 30, 0, 30),
        campo("texto_consentimento", "Texto Apresentado", 50, 0, 50),
        // The name's search key, which the list is ordered by; never shown.
        campo("nome_busca", "Nome_Busca", 0, -1)};
    // A title click orders text as a reader expects: by its search key where the table keeps one,
    // else by the same key made as it sorts (a plain text only put in lower case, without calling
    // the function). Codes, dates and the telephone order as they are. (An ICU collation would have
    // spared the key, but the server's ICU collator has crashed the whole server under load.)
    static const QHash<QString, QString> ordens{
        {QStringLiteral("NOME"), QStringLiteral("c.nome_busca")},
        {QStringLiteral("EMAIL"), QStringLiteral("c.email_busca")},
        {QStringLiteral("EMPRESA"), QStringLiteral("c.empresa_busca")},
        {QStringLiteral("ENDERECO"), QStringLiteral("c.endereco_busca")},
        {QStringLiteral("BAIRRO"), QStringLiteral("c.bairro_busca")},
        {QStringLiteral("CIDADE"), QStringLiteral("c.cidade_busca")}};
    for (ListField& f : campos) {
        const QString coluna = QStringLiteral("c.") + f.name.toLower();
        if (f.name == QLatin1String("TEXTO_CONSENTIMENTO"))
            // By its beginning: the key of a long text is made of its first 254 characters.
            f.ordem = QStringLiteral("texto_busca(cast(substring(c.texto_consentimento from 1 for 254) as "
                                     "varchar(254)))");
        else if (ordens.contains(f.name))
            f.ordem = ordens.value(f.name);
        else if (TextoEmPortugues.contains(f.name))
            f.ordem = QStringLiteral("iif(octet_length(%1) = char_length(%1), lower(%1), texto_busca(%1))")
                          .arg(coluna);
    }
    return campos;
}

TDmContatos::TDmContatos(db::Transaction& trans, db::Transaction& transUp, ModulosContexto& ctx,
                         QObject* parent)
    : QObject(parent), Qy_Lista(trans), Qy_Ins(transUp), Qy_Up(transUp), m_ctx(ctx) {
    Qy_Lista.setLines(linhasDaLista());
    Qy_Lista.setFields(camposDaLista());
    static const char* const Colunas =
        "nome, endereco, cep, bairro, cidade, estado, cnpj_cpf, inscricao_estadual, "
        "email, obs, cargo, empresa, site, forma_tratamento, data_aniversario, pais, "
        "dados_bancarios, contato";
    QStringList nomes = QString::fromLatin1(Colunas).split(QStringLiteral(", "));
    QStringList params, sets;
    for (const QString& n : nomes) {
        params << QLatin1Char(':') + n;
        sets << n + QStringLiteral(" = :") + n;
    }
    Qy_Ins.setSql(QStringLiteral("insert into contatos (") + nomes.join(QStringLiteral(", ")) +
                  QStringLiteral(")\nvalues (") + params.join(QStringLiteral(", ")) +
                  QStringLiteral(")\nreturning cod_contato"));
    Qy_Up.setSql(QStringLiteral("update contatos\nset ") + sets.join(QStringLiteral(",\n    ")) +
                 QStringLiteral("\nwhere (cod_contato = :cod_contato)"));
}

int TDmContatos::Insere_Altera(bool atualiza, bool commit, bool alterar, int codigo,
                               const QDateTime& aniversario, const QString& BAIRRO, const QString& CARGO,
                               const QString& CEP, const QString& CIDADE, const QString& CNPJ_CPF,
                               const QString& CONTATO, const QString& DADOS_BANCARIOS, const QString& EMAIL,
                               const QString& EMPRESA, const QString& ENDERECO, const QString& ESTADO,
                               const QString& FORMA_TRATAMENTO, const QString& INSCRICAO_ESTADUAL,
                               const QString& NOME, const QString& OBS, const QString& PAIS,
                               const QString& SITE) {
    if (alterar && codigo < 1) return -2;
    db::Query& q = alterar ? Qy_Up : Qy_Ins;
    if (alterar) q.bind(QStringLiteral("cod_contato"), codigo);
    q.bind(QStringLiteral("data_aniversario"),
           !aniversario.isValid() || aniversario.date() <= Limite_Aniversario ? QVariant()
                                                                              : QVariant(aniversario.date()));
    const std::pair<const char*, const QString*> textos[] = {{"bairro", &BAIRRO},
                                                             {"cargo", &CARGO},
                                                             {"cep", &CEP},
                                                             {"cidade", &CIDADE},
                                                             {"cnpj_cpf", &CNPJ_CPF},
                                                             {"contato", &CONTATO},
                                                             {"dados_bancarios", &DADOS_BANCARIOS},
                                                             {"email", &EMAIL},
                                                             {"empresa", &EMPRESA},
                                                             {"endereco", &ENDERECO},
                                                             {"estado", &ESTADO},
                                                             {"forma_tratamento", &FORMA_TRATAMENTO},
                                                             {"inscricao_estadual", &INSCRICAO_ESTADUAL},
                                                             {"nome", &NOME},
                                                             {"obs", &OBS},
                                                             {"pais", &PAIS},
                                                             {"site", &SITE}};
    // Texts are stored exactly as given; absent text is the empty string, never null.
    for (const auto& [nome, valor] : textos)
        q.bind(QString::fromLatin1(nome), valor->isNull() ? QString("") : *valor);
    executaAguardandoConflito(q, commit);
    const int chave = alterar ? codigo : novaChave(q);
    if (commit) q.transaction().commit();
    if (atualiza) m_ctx.atualizaPagina();
    return chave;
}

// ---------------------------------------------------------------------------------------------

QStringList TDmCategorias::linhasDaLista() {
    return {QStringLiteral("select cod_categoria,nome"), QStringLiteral("from categorias"),
            QStringLiteral("where cod_categoria>0"), QString(), Ordem_Padrao};
}

TDmCategorias::TDmCategorias(db::Transaction& trans, db::Transaction& transUp, ModulosContexto& ctx,
                             QObject* parent)
    : QObject(parent), Qy_Lista(trans), Qy_Combos(trans), Qy_Ins(transUp), Qy_Up(transUp), m_ctx(ctx) {
    Qy_Lista.setLines(linhasDaLista());
    Qy_Combos.setLines(linhasDaLista());
    QVector<ListField> campos{campo("cod_categoria", "Código", 0, -1), campo("nome", "Nome", 70)};
    campos[1].ordem = QStringLiteral("nome_busca");
    Qy_Lista.setFields(campos);
    Qy_Combos.setFields(campos);
    Qy_Ins.setSql(QStringLiteral("insert into categorias (nome)\nvalues (:nome)\nreturning cod_categoria"));
    Qy_Up.setSql(
        QStringLiteral("update categorias\nset nome = :nome\nwhere (cod_categoria = :cod_categoria)"));
    if (ctx.registro) ctx.registro->SQL_Add_Combo(QStringLiteral("Categorias"), &Qy_Combos);
}

int TDmCategorias::Insere_Altera(bool atualiza, bool commit, bool alterar, int codigo, const QString& nome) {
    if (alterar && codigo < 1) return -2;
    db::Query& q = alterar ? Qy_Up : Qy_Ins;
    if (alterar) q.bind(QStringLiteral("cod_categoria"), codigo);
    q.bind(QStringLiteral("nome"), nome.isNull() ? QString("") : nome);
    q.exec();
    const int chave = alterar ? codigo : novaChave(q);
    if (commit) q.transaction().commit();
    if (atualiza) m_ctx.atualizaPagina();
    if (m_ctx.registro) m_ctx.registro->SQL_Open_Combos(QStringLiteral("CATEGORIAS"));
    return chave;
}

// ---------------------------------------------------------------------------------------------

TDmTipos_Telefones::TDmTipos_Telefones(db::Transaction& trans, ModulosContexto& ctx, QObject* parent)
    : QObject(parent), Qy_Combos(trans) {
    Qy_Combos.setLines({QStringLiteral("select cod_tipo,nome"), QStringLiteral("from tipos_telefones"),
                        QStringLiteral("where cod_tipo>0"), QString(), QString()});
    Qy_Combos.setFields({campo("cod_tipo", "Código", 0, -1), campo("nome", "Tipo", 70)});
    if (ctx.registro) ctx.registro->SQL_Add_Combo(QStringLiteral("TIPOS_TELEFONES"), &Qy_Combos);
}

// ---------------------------------------------------------------------------------------------

TDmContatos_Categorias::TDmContatos_Categorias(db::Database& database, ModulosContexto& ctx, QObject* parent)
    : QObject(parent), Trans_Categorias(database), Qy_Lista(Trans_Categorias), Qy_Ins(Trans_Categorias),
      Qy_Up(Trans_Categorias), m_ctx(ctx) {
    // "+ 0": the contact's few links lead, rather than each category with all of its links.
    Qy_Lista.setLines({QStringLiteral("select cc.cod, cc.cod_categoria, c.nome"),
                       QStringLiteral("from contatos_categorias cc"),
                       QStringLiteral("join categorias c on (cc.cod_categoria + 0 = c.cod_categoria)"), QString(),
                       QStringLiteral("order by c.nome")});
    QVector<ListField> campos{campo("cod", "Cod", 0, -1), campo("cod_categoria", "Cod_Categoria", 0, -1),
                              campo("nome", "Categoria", 40)};
    campos[2].ordem = QStringLiteral("c.nome_busca");
    Qy_Lista.setFields(campos);
    Qy_Ins.setSql(
        QStringLiteral("insert into contatos_categorias (cod, cod_contato, cod_categoria)\nvalues (:cod, "
                       ":cod_contato, :cod_categoria)\nreturning cod"));
    Qy_Up.setSql(
        QStringLiteral("update contatos_categorias\nset cod_contato = :cod_contato,\ncod_categoria = "
                       ":cod_categoria\nwhere (cod = :cod)"));
}

int TDmContatos_Categorias::Insere_Altera(bool commit, bool alterar, int codigo, int codCategoria,
                                          int codContato) {
    if (alterar && codigo < 1) return -2;
    db::Query& q = alterar ? Qy_Up : Qy_Ins;
    q.bind(QStringLiteral("cod"), alterar ? QVariant(codigo) : QVariant());
    q.bind(QStringLiteral("cod_contato"), codContato);
    q.bind(QStringLiteral("cod_categoria"), codCategoria);
    q.exec();
    const int chave = alterar ? codigo : novaChave(q);
    if (commit) Trans_Categorias.commit();
    return chave;
}

void TDmContatos_Categorias::Copia(int origem, int destino) {
    abreLista(*m_ctx.lista, Qy_Lista, QStringLiteral("cod"), origem);
    // Read every row first: the inserts below run on the list's own transaction.
    QList<int> categorias;
    for (int r = 0; r < Qy_Lista.fetchedCount(); ++r)
        categorias << Qy_Lista.value(r, QStringLiteral("cod_categoria")).toInt();
    for (int c : categorias)
        Insere_Altera(false, false, -1, c, destino);
}

// ---------------------------------------------------------------------------------------------

TDmContatos_Telefones::TDmContatos_Telefones(db::Database& database, ModulosContexto& ctx, QObject* parent)
    : QObject(parent), Trans_Telefones(database), Qy_Lista(Trans_Telefones), Qy_Ins(Trans_Telefones),
      Qy_Up(Trans_Telefones), Qy_Zera_Principal(Trans_Telefones), m_ctx(ctx) {
    Qy_Lista.setLines(
        {QStringLiteral("select ct.cod_telefone, ct.telefone, ct.ddd_ddi, ct.principal, tt.nome, "
                        "ct.cod_tipo"),
         QStringLiteral("from contatos_telefones ct"),
         QStringLiteral("join tipos_telefones tt on (ct.cod_tipo = tt.cod_tipo)"), QString(),
         QStringLiteral("order by ct.cod_telefone")});
    Qy_Lista.setFields({campo("cod_telefone", "Cod", 0, -1), campo("telefone", "Telefone", 20),
                        campo("ddd_ddi", "DDD/DDI", 8), campo("principal", "P", 2), campo("nome", "Tipo", 20),
                        campo("cod_tipo", "Cod_Tipo", 0, -1)});
    Qy_Ins.setSql(
        QStringLiteral("insert into contatos_telefones (cod_telefone, cod_contato, telefone, ddd_ddi, "
                       "cod_tipo, principal)\nvalues (:cod_telefone, :cod_contato, :telefone, :ddd_ddi, "
                       ":cod_tipo, :principal)\nreturning cod_telefone"));
    Qy_Up.setSql(
        QStringLiteral("update contatos_telefones\nset cod_contato = :cod_contato,\ntelefone = :telefone,\n"
                       "ddd_ddi = :ddd_ddi,\ncod_tipo = :cod_tipo,\nprincipal = :principal\nwhere "
                       "(cod_telefone = :cod_telefone)"));
    Qy_Zera_Principal.setSql(
        QStringLiteral("update contatos_telefones\nset principal= ''\nwhere (cod_contato = :cod_contato)"));
}

int TDmContatos_Telefones::Insere_Altera(bool commit, bool alterar, int codigo, int codContato, int codTipo,
                                         const QString& DDD_DDI, const QString& PRINCIPAL,
                                         const QString& TELEFONE) {
    if (alterar && codigo < 1) return -2;
    db::Query& q = alterar ? Qy_Up : Qy_Ins;
    q.bind(QStringLiteral("cod_telefone"), alterar ? QVariant(codigo) : QVariant());
    q.bind(QStringLiteral("cod_contato"), codContato);
    q.bind(QStringLiteral("cod_tipo"), codTipo);
    q.bind(QStringLiteral("ddd_ddi"), DDD_DDI.isNull() ? QString("") : DDD_DDI);
    q.bind(QStringLiteral("principal"), PRINCIPAL.isNull() ? QString("") : PRINCIPAL);
    q.bind(QStringLiteral("telefone"), TELEFONE.isNull() ? QString("") : TELEFONE);
    executaAguardandoConflito(q, commit);
    const int chave = alterar ? codigo : novaChave(q);
    if (commit) Trans_Telefones.commit();
    return chave;
}

void TDmContatos_Telefones::Copia(int origem, int destino) {
    abreLista(*m_ctx.lista, Qy_Lista, QStringLiteral("cod_telefone"), origem);
    struct Tel {
        int tipo;
        QString ddd, principal, telefone;
    };
    QList<Tel> tels;
    for (int r = 0; r < Qy_Lista.fetchedCount(); ++r)
        tels << Tel{Qy_Lista.value(r, QStringLiteral("cod_tipo")).toInt(),
                    Qy_Lista.value(r, QStringLiteral("ddd_ddi")).toString(),
                    Qy_Lista.value(r, QStringLiteral("principal")).toString(),
                    Qy_Lista.value(r, QStringLiteral("telefone")).toString()};
    for (const Tel& t : tels)
        Insere_Altera(false, false, -1, destino, t.tipo, t.ddd, t.principal, t.telefone);
}

void TDmContatos_Telefones::Zera_Principal(bool commit, int codContato) {
    Qy_Zera_Principal.bind(QStringLiteral("cod_contato"), codContato);
    Qy_Zera_Principal.exec();
    if (commit) Trans_Telefones.commit();
}

// ---------------------------------------------------------------------------------------------

TDmEtiquetas::TDmEtiquetas(db::Transaction& trans, QObject* parent) : QObject(parent), Qy_Lista(trans) {
    Qy_Lista.setLines({QStringLiteral("select nome, endereco, cidade, estado, cep, empresa, pais, bairro, "
                                      "forma_tratamento"),
                       QStringLiteral("from etiquetas"), QStringLiteral("where cod>50"),
                       QStringLiteral("order by nome")});
}

// ---------------------------------------------------------------------------------------------

Modulos::Modulos(db::Database& database, db::Transaction& trans, db::Transaction& transUp,
                 ModulosContexto ctx)
    : contexto(ctx), DmCategorias(trans, transUp, contexto), DmContatos(trans, transUp, contexto),
      DmContatos_Categorias(database, contexto), DmContatos_Telefones(database, contexto), DmEtiquetas(trans),
      DmTipos_Telefones(trans, contexto) {}
