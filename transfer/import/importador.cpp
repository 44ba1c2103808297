#include "transfer/import/importador.h"

#include "contacts/consentimento_dados.h"
#include "contacts/doc_edit.h"
#include "contacts/duplicates/regras.h"
#include "contacts/gravacao_contato.h"
#include "contacts/numero_telefone.h"
#include "data/modules/modules.h"
#include "transfer/import/ajustes.h"

#include <QRegularExpression>
#include <QSet>
#include <future>
#include <thread>

namespace importacao {

QString textoRecusas(const QStringList& recusas, int maximo) {
    QString t = recusas.mid(0, maximo).join(QLatin1Char('\r'));
    if (recusas.size() > maximo)
        t += QStringLiteral("\r… e mais ") + QString::number(recusas.size() - maximo);
    return t;
}

namespace {

const QString Ponto = QStringLiteral("LISTAVO_IMPORTA_LINHA");
const QString Sem_Base_Legal = QStringLiteral("Você deve informar a base legal do consentimento.");

ModulosContexto semAtualizar(ModulosContexto ctx) {
    ctx.atualizarListas = nullptr;
    ctx.registro = nullptr;
    return ctx;
}

QString nomeDoCampo(int campo) {
    return QString::fromUtf8(Campos[campo].nome);
}

// The same number however its DDD and number are written, by the duplicates' own rule ("55 21"
// and "21", with or without the ninth digit); a number that rule does not know, by its digits.
QString chaveDoTelefone(const QString& ddd, const QString& numero) {
    const QString chave = duplicados::chaveTelefone(ddd, numero);
    if (!chave.isEmpty()) return chave;
    QString d = QStringLiteral("#");
    for (const QString& s : {ddd, numero})
        for (QChar c : s)
            if (c.isDigit()) d += c;
    return d;
}

bool existe(db::Query& q, const QString& param, const QVariant& valor) {
    q.bind(param, valor);
    q.open();
    const bool achou = q.next();
    q.close();
    return achou;
}

} // namespace

// A row's telephone cells, split into numbers (the costly part of a row: libphonenumber reads each
// number), apart from the rest so that they can be split on other threads ahead of the writing.
struct Importador::Telefones {
    std::array<QString, Num_Telefones> celulas;
    std::array<QList<telefone::Numero>, Num_Telefones> numeros;
};

// A row as it will be written: each value fitted to its column, the telephones split, and what
// was moved or changed to that end.
struct Importador::Linha {
    int linha = 0;
    QString nomeLido, nome, email;
    std::array<QString, Num_Campos> valores;
    QStringList paraObs; // "Campo: valor" lines that go into Obs
    QDate aniversario;
    bool comConsentimento = false;
    consentimento::Registro consentimento;
    QList<contacts::Telefone> telefones; // DDD, number and kind; the first one the main one
    QList<Ocorrencia> ajustes;
    QString recusa; // refused before anything is written

    void ajuste(int campo, const QString& texto) {
        ajustes << Ocorrencia{linha, nome, email, true, nomeDoCampo(campo), texto};
    }
    void paraAObs(int campo, const QString& valor, const QString& motivo) {
        paraObs << nomeDoCampo(campo) + QStringLiteral(": ") + valor;
        ajuste(campo, QStringLiteral("\"%1\" %2; guardado em Obs").arg(valor, motivo));
    }
};

Importador::Importador(Modulos& modulos)
    : m_ctx(semAtualizar(modulos.contexto)), m_t(modulos.DmContatos_Categorias.Trans_Categorias.database()),
      m_contatos(m_t, m_t, m_ctx), m_gravador(std::make_unique<contacts::GravadorContatos>(m_t)) {
    // Key 0 is the temporary owner of an unsaved contact's rows, never a contact; "+ 0" keeps that
    // test off the key's index so that the name or e-mail key's index is the one used. A name or an
    // e-mail is taken as the editors take it, through its search key: "joao araujo da silva" is
    // "João Araújo da Silva" (data/modules/existentes.h). Both fit their columns here, well within
    // what TEXTO_BUSCA takes.
    auto q = [&](const char* sql) { return std::make_unique<db::Query>(m_t, QString::fromLatin1(sql)); };
    m_porNome = q("select cod_contato from contatos where cod_contato = (select min(cod_contato + 0) from "
                  "contatos where nome_busca = texto_busca(:nome) and cod_contato + 0 > 0)");
    m_existeNome = q("select first 1 cod_contato from contatos where nome_busca = texto_busca(:nome) and "
                     "cod_contato + 0 > 0");
    m_contaNome =
        q("select count(*) from contatos where nome_busca = texto_busca(:nome) and cod_contato + 0 > 0");
    m_existeEmail = q("select first 1 cod_contato from contatos where email_busca = texto_busca(:email) and "
                      "cod_contato + 0 > 0");
    // Both tests of the default rules in one statement: one round trip per row instead of two.
    m_existeNomeEmail =
        q("select (select first 1 cod_contato from contatos where nome_busca = texto_busca(:nome) "
          "and cod_contato + 0 > 0), (select first 1 cod_contato from contatos where "
          "email_busca = texto_busca(:email) and cod_contato + 0 > 0) from rdb$database");
    // The link's own key is not needed, so the link is one prepared insert per category.
    m_liga = q("insert into contatos_categorias (cod_contato, cod_categoria) values (:contato, :categoria)");
    m_insTelefone = q("insert into contatos_telefones (cod_contato, telefone, ddd_ddi, cod_tipo, principal) "
                      "values (:contato, :telefone, :ddd, :tipo, :principal)");
    db::Query tipos(m_t, QStringLiteral("select cod_tipo, nome from tipos_telefones where cod_tipo > 0 "
                                        "order by cod_tipo desc"));
    tipos.open();
    int comercial = 0, menor = 0;
    while (tipos.next()) {
        menor = int(tipos.asInt(QStringLiteral("COD_TIPO")));
        const QString nome = chaveDeTexto(tipos.asString(QStringLiteral("NOME")));
        m_tipos.insert(nome, menor);
        if (nome == QLatin1String("comercial")) comercial = menor;
    }
    tipos.close();
    m_tipoPadrao = comercial > 0 ? comercial : menor;
    // What each column holds, as this database was made (or widened by `listavo-db upgrade`).
    db::Query colunas(m_t, QStringLiteral(
                               "select trim(rf.rdb$relation_name), trim(rf.rdb$field_name), f.rdb$field_type, "
                               "coalesce(f.rdb$character_length, 0) from rdb$relation_fields rf join rdb$fields f "
                               "on f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name in "
                               "('CONTATOS', 'CONTATOS_TELEFONES')"));
    colunas.open();
    while (colunas.next()) {
        const bool texto = colunas.value(2).toInt() == 37 || colunas.value(2).toInt() == 14; // VARCHAR, CHAR
        const int n = texto ? colunas.value(3).toInt() : 0;
        const QString tabela = colunas.value(0).toString(), coluna = colunas.value(1).toString();
        if (tabela == QLatin1String("CONTATOS"))
            m_larguras.insert(coluna, n);
        else if (coluna == QLatin1String("TELEFONE"))
            m_larguraTelefone = n;
        else if (coluna == QLatin1String("DDD_DDI"))
            m_larguraDdd = n;
    }
    colunas.close();
}

Importador::~Importador() = default;

int Importador::largura(const char* coluna) const {
    return coluna ? m_larguras.value(QString::fromLatin1(coluna), 0) : 0;
}

int Importador::tipoDoTelefone(const QString& rotulo, int padrao) const {
    if (!rotulo.isEmpty()) {
        if (const int k = m_tipos.value(chaveDeTexto(rotulo)); k > 0) return k;
        const QString tipo = telefone::tipoDoRotulo(rotulo);
        if (const int k = m_tipos.value(chaveDeTexto(tipo)); !tipo.isEmpty() && k > 0) return k;
    }
    return padrao > 0 ? padrao : m_tipoPadrao;
}

Importador::Linha Importador::prepara(const Celula& celula, int linha, const Opcoes& o,
                                      const Telefones& telefones) const {
    Linha l;
    l.linha = linha;
    l.nomeLido = o.mapa[Nome] >= 0 ? celula(linha, o.mapa[Nome]) : QString();
    l.nome = l.nomeLido.trimmed();
    l.email = o.mapa[Email] >= 0 ? celula(linha, o.mapa[Email]).trimmed().toLower() : QString();
    if (l.nome.isEmpty()) {
        l.recusa = QStringLiteral("sem nome");
        return l;
    }
    for (int c = 0; c < Num_Campos; ++c)
        if (o.mapa[c] >= 0 && c != Nome && c != Email) l.valores[c] = celula(linha, o.mapa[c]);
    l.valores[Nome] = l.nome;
    l.valores[Email] = l.email;

    // CPF/CNPJ as the editor keeps it: a valid number with its mask; wrong check digits refuse.
    if (o.mapa[CnpjCpf] >= 0 && !l.valores[CnpjCpf].trimmed().isEmpty()) {
        const doc::Resultado d = doc::Avalia(l.valores[CnpjCpf]);
        const QString digitos = doc::Sem_Mascara(l.valores[CnpjCpf]);
        bool soDigitos = !digitos.isEmpty();
        for (QChar c : digitos)
            soDigitos = soDigitos && c.isDigit();
        if (d.tipo == doc::Tipo::Cpf || d.tipo == doc::Tipo::Cnpj) {
            l.valores[CnpjCpf] = d.texto;
        } else if (d.tipo == doc::Tipo::CnpjInvalido || (soDigitos && digitos.size() == 11)) {
            l.recusa = QStringLiteral("CPF/CNPJ inválido");
            return l;
        }
    }

    // A state written out becomes its UF.
    if (const int w = largura("ESTADO"); w > 0 && l.valores[Uf].trimmed().size() > w) {
        const QString uf = ufDoEstado(l.valores[Uf]);
        if (!uf.isEmpty()) {
            l.ajuste(Uf, QStringLiteral("\"%1\" gravado como \"%2\"").arg(l.valores[Uf].trimmed(), uf));
            l.valores[Uf] = uf;
        }
    }
    // The name keeps what fits; anything else that does not fit goes into Obs, whole.
    for (int c = 0; c < Num_Campos; ++c) {
        if (c == Obs || c == Email || ehTelefone(c) || c == Aniversario || c == DataConsentimento) continue;
        if (c != Nome && o.mapa[c] < 0) continue;
        const int w = largura(Campos[c].coluna);
        QString& v = l.valores[c];
        if (w <= 0 || v.size() <= w) continue;
        const QString motivo = QStringLiteral("tem %1 caracteres e o campo, %2").arg(v.size()).arg(w);
        l.paraAObs(c, v, motivo);
        if (c == Nome) {
            v = v.left(w).trimmed();
            l.nome = v;
        } else {
            v.clear();
        }
    }
    if (const int w = largura("EMAIL"); w > 0 && l.email.size() > w) {
        l.paraAObs(Email, l.email, QStringLiteral("tem %1 caracteres e o campo, %2").arg(l.email.size()).arg(w));
        l.email.clear();
        l.valores[Email].clear();
    }

    if (o.mapa[Aniversario] >= 0) {
        const QString t = l.valores[Aniversario].trimmed();
        // Outlook writes "0/0/00" for no birthday.
        static const QRegularExpression nenhum(QStringLiteral("^0?0[/.-]0?0[/.-](00)?00$"));
        if (!t.isEmpty() && !nenhum.match(t).hasMatch()) {
            l.aniversario = consentimento::dataDoTexto(t);
            if (!l.aniversario.isValid()) l.paraAObs(Aniversario, t, QStringLiteral("não é uma data"));
        }
    }

    // The telephones of every telephone field, each number once.
    QSet<QString> vistos;
    for (int k = 0; k < Num_Telefones; ++k) {
        if (o.mapa[Telefone1 + k] < 0) continue;
        const QString& cel = telefones.celulas[k];
        const QList<telefone::Numero>& numeros = telefones.numeros[k];
        if (numeros.isEmpty()) {
            bool letra = false;
            for (QChar ch : cel)
                letra = letra || ch.isLetter();
            if (letra) l.paraAObs(Telefone1 + k, cel.trimmed(), QStringLiteral("não tem número"));
            continue;
        }
        for (const telefone::Numero& n : numeros) {
            const bool cabe = (m_larguraTelefone <= 0 || n.numero.size() <= m_larguraTelefone) &&
                              (m_larguraDdd <= 0 || n.ddd.size() <= m_larguraDdd);
            if (!cabe) {
                const QString escrito = n.ddd.isEmpty() ? n.numero : QStringLiteral("(%1) %2").arg(n.ddd, n.numero);
                l.paraAObs(Telefone1 + k, escrito,
                           QStringLiteral("não cabe no telefone (%1 caracteres)").arg(m_larguraTelefone));
                continue;
            }
            const QString chave = chaveDoTelefone(n.ddd, n.numero);
            if (vistos.contains(chave)) continue;
            vistos.insert(chave);
            l.telefones << contacts::Telefone{0, n.ddd, n.numero, tipoDoTelefone(n.rotulo, o.tiposTelefone[k]),
                                              QString(), false};
        }
    }

    // The consent record, as the editor takes it: none without its legal basis.
    l.comConsentimento = o.mapa[BaseLegal] >= 0 || o.mapa[DataConsentimento] >= 0 ||
                         o.mapa[OrigemConsentimento] >= 0 || o.mapa[TextoConsentimento] >= 0;
    if (l.comConsentimento) {
        l.consentimento.base = l.valores[BaseLegal].trimmed();
        const QString data = l.valores[DataConsentimento].trimmed();
        l.consentimento.data = consentimento::dataDoTexto(data);
        if (!data.isEmpty() && !l.consentimento.data.isValid())
            l.paraAObs(DataConsentimento, data, QStringLiteral("não é uma data"));
        l.consentimento.origem = l.valores[OrigemConsentimento];
        l.consentimento.texto = l.valores[TextoConsentimento];
    }

    // What goes into Obs after the file's own notes, whole; Obs itself is cut only at its own end.
    if (!l.paraObs.isEmpty() || o.mapa[Obs] >= 0) {
        QString obs = l.valores[Obs];
        for (const QString& linhaObs : l.paraObs)
            obs = obs.isEmpty() ? linhaObs : obs + QLatin1Char('\n') + linhaObs;
        const int w = largura("OBS");
        if (w > 0 && obs.size() > w) {
            l.ajuste(Obs, QStringLiteral("tem %1 caracteres; gravados os primeiros %2").arg(obs.size()).arg(w));
            obs = obs.left(w);
        }
        l.valores[Obs] = obs;
    }
    // The report names the row as it is saved.
    for (Ocorrencia& a : l.ajustes) {
        a.nome = l.nome;
        a.email = l.email;
    }
    return l;
}

QString Importador::importaLinha(Linha& l, const Opcoes& o) {
    if (!l.recusa.isEmpty()) return l.recusa;
    const QString& nome = l.nome;
    const QString& email = l.email;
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
    const QString nomeRepetido = QStringLiteral("Nome já existente"), emailRepetido = QStringLiteral("E-mail já existente");
    if (testaNome && testaEmail) {
        m_existeNomeEmail->bind(QStringLiteral("nome"), nome);
        m_existeNomeEmail->bind(QStringLiteral("email"), email);
        m_existeNomeEmail->open();
        QString repetido;
        if (m_existeNomeEmail->next()) {
            if (!m_existeNomeEmail->value(0).isNull())
                repetido = nomeRepetido;
            else if (!m_existeNomeEmail->value(1).isNull())
                repetido = emailRepetido;
        }
        m_existeNomeEmail->close();
        if (!repetido.isEmpty()) return repetido;
    } else if (testaNome) {
        if (existe(*m_existeNome, QStringLiteral("nome"), nome)) return nomeRepetido;
    } else if (testaEmail) {
        if (existe(*m_existeEmail, QStringLiteral("email"), email)) return emailRepetido;
    }

    if (codigo > 0) return atualizaContato(codigo, l, o);

    if (l.comConsentimento && !l.consentimento.vazio() && l.consentimento.base.isEmpty()) {
        l.ajuste(BaseLegal, QStringLiteral("consentimento não importado: ") + Sem_Base_Legal);
        l.consentimento = consentimento::Registro();
    }
    const std::array<QString, Num_Campos>& v = l.valores;
    const int chave = m_contatos.Insere_Altera(
        false, false, false, -1, l.aniversario.isValid() ? QDateTime(l.aniversario, QTime(0, 0)) : QDateTime(),
        v[Bairro], v[Cargo], v[Cep], v[Cidade], v[CnpjCpf], v[Contato], v[DadosBancarios], email, v[Empresa],
        v[Endereco], v[Uf], QString(), v[Inscricao], salvo, v[Obs], v[Pais], v[Site]);
    if (chave <= 0) return QStringLiteral("o contato não pôde ser gravado");
    if (l.comConsentimento && !l.consentimento.vazio()) consentimento::grava(m_t, chave, l.consentimento);

    // Each number once (prepara saw to that), the first the main one.
    const QString pContato = QStringLiteral("contato");
    bool principal = true;
    for (const contacts::Telefone& t : l.telefones) {
        if (t.tipo <= 0) break; // no telephone kind at all: a telephone cannot be stored without one
        m_insTelefone->bind(pContato, chave);
        m_insTelefone->bind(QStringLiteral("telefone"), t.numero);
        m_insTelefone->bind(QStringLiteral("ddd"), t.ddd.isNull() ? QStringLiteral("") : t.ddd);
        m_insTelefone->bind(QStringLiteral("tipo"), t.tipo);
        m_insTelefone->bind(QStringLiteral("principal"), principal ? QStringLiteral("P") : QStringLiteral(""));
        m_insTelefone->exec();
        principal = false;
    }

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
    return QString();
}

// An existing contact takes the file's fields over its own (the fields the file does not bring keep
// theirs, and so do its form of address and, unless the file brings one, its birthday), the
// telephones it does not have yet (a main one only when it has none), what did not fit added to
// its notes, and the checked categories, added to its own or in their place. Through the
// contact-saving service, on the run's transaction: the row locked and read just now is what the
// row's values go over.
QString Importador::atualizaContato(int codigo, Linha& l, const Opcoes& o) {
    const std::optional<contacts::Contato> carregado = m_gravador->le(codigo, true);
    if (!carregado) return QStringLiteral("o contato foi excluído em outra estação");
    contacts::Contato c = *carregado;
    for (int k = 0; k < Num_Campos; ++k) {
        if (o.mapa[k] < 0 || k == Nome || ehTelefone(k) || k == Aniversario || k == Obs || !Campos[k].coluna) continue;
        if (k == BaseLegal || k == DataConsentimento || k == OrigemConsentimento || k == TextoConsentimento) continue;
        contacts::defineColuna(c, QString::fromLatin1(Campos[k].coluna), k == Email ? l.email : l.valores[k]);
    }
    if (o.mapa[Obs] >= 0)
        c.obs = l.valores[Obs];
    else
        for (const QString& linhaObs : l.paraObs)
            c.obs = c.obs.isEmpty() ? linhaObs : c.obs + QLatin1Char('\n') + linhaObs;
    if (l.aniversario.isValid()) c.aniversario = l.aniversario;
    // The consent's parts the file brings over the stored ones, under the editor's rule.
    if (l.comConsentimento) {
        consentimento::Registro r = c.consentimento;
        if (o.mapa[BaseLegal] >= 0) r.base = l.consentimento.base;
        if (o.mapa[DataConsentimento] >= 0) r.data = l.consentimento.data;
        if (o.mapa[OrigemConsentimento] >= 0) r.origem = l.consentimento.origem;
        if (o.mapa[TextoConsentimento] >= 0) r.texto = l.consentimento.texto;
        if (!r.vazio() && r.base.isEmpty())
            l.ajuste(BaseLegal, QStringLiteral("consentimento não importado: ") + Sem_Base_Legal);
        else
            c.consentimento = r;
    }
    bool temPrincipal = c.principal() != nullptr;
    QSet<QString> tem;
    for (const contacts::Telefone& t : c.telefones)
        tem.insert(chaveDoTelefone(t.ddd, t.numero));
    for (const contacts::Telefone& t : l.telefones) {
        if (t.tipo <= 0) break;
        if (tem.contains(chaveDoTelefone(t.ddd, t.numero))) continue;
        contacts::Telefone novo = t;
        novo.ddd = t.ddd.isNull() ? QStringLiteral("") : t.ddd;
        novo.principal = !temPrincipal;
        temPrincipal = true;
        c.telefones << novo;
    }
    if (o.nome == ModoNome::AtualizarSubstituir) c.categorias.clear();
    for (int categoria : o.categorias)
        if (!c.temCategoria(categoria)) c.categorias << contacts::Categoria{categoria, QString()};
    const contacts::ResultadoGravacao r = m_gravador->gravaTravado(*carregado, c);
    switch (r.situacao) {
    case contacts::Situacao::Gravado:
    case contacts::Situacao::Mesclado:
        return QString();
    case contacts::Situacao::Conflito:
        return QStringLiteral("o contato foi alterado em outra estação ao mesmo tempo");
    case contacts::Situacao::ExcluidoEmOutraEstacao:
        return QStringLiteral("o contato foi excluído em outra estação");
    case contacts::Situacao::Falhou:
        break;
    }
    return r.erro.isEmpty() ? QStringLiteral("o contato não pôde ser gravado") : r.erro;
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
    // A row that writes more than its contact (telephones, its consent, an update of a stored one
    // with its telephones and links) stands or falls whole, under a savepoint.
    bool telefones = false;
    for (int k = 0; k < Num_Telefones; ++k)
        telefones = telefones || o.mapa[Telefone1 + k] >= 0;
    const bool consentimento = o.mapa[BaseLegal] >= 0 || o.mapa[DataConsentimento] >= 0 ||
                               o.mapa[OrigemConsentimento] >= 0 || o.mapa[TextoConsentimento] >= 0;
    const bool comPonto = telefones || consentimento || o.nome == ModoNome::AtualizarAdicionar ||
                          o.nome == ModoNome::AtualizarSubstituir;
    // The telephone cells of a block of rows are split on the other cores while the block before is
    // written: reading the numbers costs about as much as writing them.
    const auto divide = [&](int de, int ate) {
        std::vector<Telefones> t(size_t(std::max(0, ate - de)));
        if (!telefones) return t;
        const auto parte = [&](int primeira, int passo) {
            for (int linha = de + primeira; linha < ate; linha += passo) {
                Telefones& x = t[size_t(linha - de)];
                for (int k = 0; k < Num_Telefones; ++k)
                    if (const int coluna = o.mapa[Telefone1 + k]; coluna >= 0) {
                        x.celulas[k] = celula(linha, coluna);
                        x.numeros[k] = telefone::daCelula(x.celulas[k]);
                    }
            }
        };
        const int fios = std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 8);
        std::vector<std::future<void>> partes;
        for (int f = 1; f < fios; ++f)
            partes.push_back(std::async(std::launch::async, parte, f, fios));
        parte(0, fios);
        for (auto& p : partes)
            p.get();
        return t;
    };
    constexpr int Bloco = 1024;
    const bool adiante = telefones && std::thread::hardware_concurrency() > 1;
    std::vector<Telefones> bloco;
    std::future<std::vector<Telefones>> proximo;
    if (adiante) proximo = std::async(std::launch::async, divide, 0, std::min(Bloco, linhas));
    try {
        for (int linha = 0; linha < linhas; ++linha) {
            if (linha % Bloco == 0) {
                const int fim = std::min(linha + Bloco, linhas);
                if (adiante) {
                    bloco = proximo.get();
                    if (fim < linhas)
                        proximo = std::async(std::launch::async, divide, fim, std::min(fim + Bloco, linhas));
                } else {
                    bloco = divide(linha, fim);
                }
            }
            Linha l = prepara(celula, linha, o, bloco[size_t(linha % Bloco)]);
            QString recusa;
            // A row whose only fallible write is the contact itself needs no savepoint: a failed
            // statement leaves nothing behind.
            if (comPonto && l.recusa.isEmpty()) marca.exec();
            try {
                recusa = importaLinha(l, o);
            } catch (const db::Error& e) {
                recusa = e.text();
                if (recusa.isEmpty()) recusa = QStringLiteral("o contato não pôde ser gravado");
            }
            // A kept row's savepoint is not released: the next row's savepoint of the same name
            // replaces it, one statement less per row.
            if (recusa.isEmpty()) {
                ++r.importados;
                r.ocorrencias << l.ajustes;
            } else {
                if (comPonto && l.recusa.isEmpty()) desfaz.exec();
                ++r.recusados;
                // The box lists the row as the file has it; the report says why.
                const QString nomeLido = l.nomeLido.trimmed();
                r.recusas << (nomeLido + QStringLiteral(" - ") + l.email).trimmed();
                r.ocorrencias << Ocorrencia{linha, nomeLido, l.email, false, QString(), recusa};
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
        r.ocorrencias.clear();
    }
    return r;
}

} // namespace importacao
