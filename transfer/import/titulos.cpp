/*
 * Recognises a title row and works out from it which column feeds which contact field. Each title
 * is reduced to a normalised key and resolved to one target: a field, a part of the name, a
 * telephone or a telephone's kind. mapeiaPorTitulos() gathers these targets over the whole row,
 * settles columns that compete for one field, and describes a composed column where several must
 * be joined. valorComposto() later applies such a description to a row, so both must agree on the
 * order of the columns inside it.
 */
#include "transfer/import/titulos.h"

#include "contacts/consentimento_dados.h"
#include "contacts/numero_telefone.h"
#include "transfer/import/ajustes.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace importacao {

namespace {

// ---- The shape of a cell -----------------------------------------------------------------------

enum class Forma { Vazia, Endereco, Numero, Data, Texto };

// The order of the tests matters: a date written in digits would pass as a number, so dates are
// tried before digits are counted.
Forma forma(const QString& celula) {
    const QString t = celula.trimmed();
    if (t.isEmpty()) return Forma::Vazia;
    if (t.contains(QLatin1Char('@')) && !t.contains(QLatin1Char(' '))) return Forma::Endereco;
    if (consentimento::dataDoTexto(t).isValid()) return Forma::Data;
    int digitos = 0, outros = 0;
    for (QChar c : t) {
        if (c.isDigit())
            ++digitos;
        else if (!c.isSpace())
            ++outros;
    }
    // Digits must be at least as many as the other characters, blanks aside. "3222-1234" has 8
    // against 1 and is a number; "Telefone 1" has 1 against 8 and is text.
    return digitos > 0 && digitos >= outros ? Forma::Numero : Forma::Texto;
}

// ---- What a title names --------------------------------------------------------------------------

enum class Tipo { Nada, Campo, Completo, Primeiro, Meio, Ultimo, Telefone, TipoTelefone };

struct Alvo {
    Tipo tipo = Tipo::Nada;
    // Set only when `tipo` is Campo; the other kinds leave it at -1.
    int campo = -1;
    QString tipoTelefone; // a telephone's kind, as the program names it
    int ordem = 99;       // which telephones come first
    // Ties a numbered telephone column to the column of its kind; -1 for telephones that are not
    // numbered.
    int grupo = -1;       // Google's "Phone N": N
};

// Built once, on the first call. The keys pass through chaveDeTexto() just as the file's titles
// do, so the lists can be written with their accents and capitals. insert() replaces, so a title
// put under two fields would go to the later one.
const QHash<QString, int>& camposPorTitulo() {
    static const QHash<QString, int> h = [] {
        QHash<QString, int> m;
        const auto poe = [&m](int campo, std::initializer_list<const char*> titulos) {
            for (const char* t : titulos)
                m.insert(chaveDeTexto(QString::fromUtf8(t)), campo);
        };
        poe(Email, {"E-mail", "Email", "Endereço de e-mail", "Endereço de email", "E-mail Address", "Email Address",
                    "Correio eletrônico", "E-mail principal", "Primary Email", "E-mail 1", "Endereço eletrônico"});
        poe(Empresa, {"Empresa", "Company", "Organization", "Organização", "Organization Name", "Razão social",
                      "Companhia", "Nome da empresa", "Company Name"});
        poe(Cargo, {"Cargo", "Job Title", "Organization Title", "Função", "Posição", "Position"});
        poe(Endereco, {"Endereço", "Address", "Rua", "Logradouro", "Street", "Street Address", "Business Street",
                       "Rua do endereço comercial", "Endereço comercial", "Home Street", "Rua do endereço residencial",
                       "Endereço residencial", "Other Street"});
        poe(Bairro, {"Bairro", "District", "Neighborhood", "Neighbourhood"});
        poe(Cidade, {"Cidade", "City", "Município", "Localidade", "Town", "Business City", "Cidade do endereço comercial",
                     "Home City", "Cidade do endereço residencial", "Other City"});
        poe(Uf, {"UF", "Estado", "State", "Region", "Province", "Business State", "Estado do endereço comercial",
                 "Home State", "Estado do endereço residencial", "Estado ou província", "Other State"});
        poe(Cep, {"CEP", "Postal Code", "Zip", "Zip Code", "Código postal", "Postcode", "Business Postal Code",
                  "CEP do endereço comercial", "Home Postal Code", "CEP do endereço residencial", "Other Postal Code"});
        poe(Pais, {"País", "Country", "Country/Region", "País/Região", "Business Country/Region",
                   "País/Região do endereço comercial", "Home Country/Region", "País/Região do endereço residencial"});
        poe(CnpjCpf, {"CPF/CNPJ", "CNPJ/CPF", "CPF", "CNPJ", "CPF ou CNPJ", "CNPJ ou CPF", "Documento"});
        poe(Inscricao, {"Inscrição estadual", "Insc. Est.", "Insc. Estadual", "Inscr. Estadual", "IE",
                        "State Registration"});
        poe(Site, {"Site", "Website", "Web Site", "Web Page", "Página da Web", "Home Page", "Homepage", "URL",
                   "Business Web Page"});
        poe(Obs, {"Obs", "Obs.", "Observação", "Observações", "Notes", "Note", "Notas", "Anotações", "Comentários",
                  "Comments"});
        poe(DadosBancarios, {"Dados bancários", "D. Banc.", "Bank Details", "Banco", "Conta bancária"});
        poe(Contato, {"Contato", "Contact Person", "Pessoa de contato", "Responsável"});
        poe(Aniversario, {"Aniversário", "Birthday", "Data de nascimento", "Nascimento", "Data Nasc.", "Birth Date",
                          "Birthdate", "Date of Birth", "Dt. Nascimento"});
        poe(BaseLegal, {"Base legal", "Legal Basis", "Base legal do consentimento"});
        poe(DataConsentimento, {"Data consent.", "Data do consentimento", "Data de consentimento", "Consent Date"});
        poe(OrigemConsentimento, {"Origem consent.", "Origem do consentimento", "Consent Source"});
        poe(TextoConsentimento, {"Texto consent.", "Texto do consentimento", "Consent Text"});
        return m;
    }();
    return h;
}

// Compares whole keys exactly: `chave` must already be normalised, and the texts listed must be
// written in that same form, in lower case and without accents.
bool um(const QString& chave, std::initializer_list<const char*> titulos) {
    for (const char* t : titulos)
        if (chave == QLatin1String(t)) return true;
    return false;
}

// A telephone column's title: which kind and how early it comes.
Alvo telefone(const QString& chave) {
    // Whole words only: "cel 2" is a telephone, while the "tel" inside "hotel" does not count.
    static const QRegularExpression palavras(
        QStringLiteral("\\b(telefones?|fone|tel|phone|telephone|celular|cel|mobile|cell|whatsapp|pager|recado|"
                       "callback|isdn|telex|radiofone|fax|retorno de chamada)\\b"));
    Alvo a;
    if (!palavras.match(chave).hasMatch()) return a;
    a.tipo = Tipo::Telefone;
    a.tipoTelefone = telefone::tipoDoRotulo(chave);
    static const QRegularExpression segundo(QStringLiteral(" [2-9]$"));
    const bool outro = segundo.match(chave).hasMatch();
    // A smaller `ordem` comes earlier. The primary and company-main tests stand before those by
    // kind, since such a title would otherwise be ranked by its kind alone.
    if (chave.contains(QLatin1String("primary")) || chave == QLatin1String("telefone principal"))
        a.ordem = 0;
    else if (chave.contains(QLatin1String("company main")) || chave.contains(QLatin1String("principal da empresa")))
        a.ordem = 4;
    else if (a.tipoTelefone == QLatin1String("Fax"))
        a.ordem = 20;
    else if (a.tipoTelefone == QLatin1String("Recado"))
        a.ordem = 21;
    else if (a.tipoTelefone == QLatin1String("Celular"))
        a.ordem = 2;
    else if (a.tipoTelefone == QLatin1String("Residencial"))
        a.ordem = 3;
    else if (a.tipoTelefone == QLatin1String("Comercial"))
        a.ordem = 1;
    else if (um(chave, {"telefone", "telefones", "fone", "tel", "phone", "telephone", "phone number",
                        "numero de telefone", "telefone 1", "fone 1", "tel 1", "phone 1"}))
        a.ordem = 1;
    else
        a.ordem = 15; // other, car, assistant, callback, radio, ISDN, telex, TTY
    // A second column of a kind goes behind the first columns of the main kinds: a Comercial title
    // ending in " 2" gets 1 + 10 = 11, after the 0 to 4 of those and before the 15 of the unlisted
    // ones.
    if (outro) a.ordem += 10;
    return a;
}

// Tries the most exact reading first: numbered columns, then the names of persons, then the table
// of fields. telefone() comes last because it accepts a telephone word anywhere in the title. A
// title that nothing matches keeps Tipo::Nada.
Alvo alvoDoTitulo(const QString& titulo) {
    Alvo a;
    const QString k = chaveDeTexto(titulo);
    if (k.isEmpty()) return a;
    // Google's numbered columns: "Phone 2 - Value", "Address 1 - City", "E-mail 1 - Value".
    static const QRegularExpression numerada(
        QStringLiteral("^(e mail|email|phone|telefone|address|endereco|organization|organizacao|website|site) "
                       "(\\d+) (.+)$"));
    if (const QRegularExpressionMatch m = numerada.match(k); m.hasMatch()) {
        const QString grupo = m.captured(1), resto = m.captured(3);
        const int n = m.captured(2).toInt();
        const bool primeiro = n == 1;
        auto campo = [&a](int c) {
            a.tipo = Tipo::Campo;
            a.campo = c;
        };
        if (grupo == QLatin1String("phone") || grupo == QLatin1String("telefone")) {
            // Telephones of every number are kept, and N serves both as their order and as the key
            // that later pairs a value column with its kind column.
            a.grupo = n;
            a.ordem = n;
            if (um(resto, {"value", "valor"})) a.tipo = Tipo::Telefone;
            if (um(resto, {"type", "label", "tipo", "rotulo"})) a.tipo = Tipo::TipoTelefone;
        } else if (!primeiro) {
            // Other groups have one place in a contact, so only their number 1 is taken; "Address
            // 2 - City" stays unknown.
            return a;
        } else if (grupo == QLatin1String("e mail") || grupo == QLatin1String("email")) {
            if (um(resto, {"value", "valor"})) campo(Email);
        } else if (grupo == QLatin1String("address") || grupo == QLatin1String("endereco")) {
            if (um(resto, {"street", "rua"})) campo(Endereco);
            if (um(resto, {"city", "cidade"})) campo(Cidade);
            if (um(resto, {"region", "estado", "regiao"})) campo(Uf);
            if (um(resto, {"postal code", "cep", "codigo postal"})) campo(Cep);
            if (um(resto, {"country", "pais"})) campo(Pais);
        } else if (grupo == QLatin1String("organization") || grupo == QLatin1String("organizacao")) {
            if (um(resto, {"name", "nome"})) campo(Empresa);
            if (um(resto, {"title", "cargo"})) campo(Cargo);
        } else if (um(resto, {"value", "valor"})) {
            campo(Site);
        }
        // Returns even when the last part was not recognised; going on would let telefone() take
        // such a column for a telephone because of its word "phone".
        return a;
    }
    if (um(k, {"nome", "name", "nome completo", "full name", "display name", "nome de exibicao", "nome do contato",
               "contact name", "cliente"})) {
        a.tipo = Tipo::Completo;
    } else if (um(k, {"first name", "given name", "primeiro nome", "prenome"})) {
        a.tipo = Tipo::Primeiro;
    } else if (um(k, {"middle name", "additional name", "segundo nome", "nome do meio"})) {
        a.tipo = Tipo::Meio;
    } else if (um(k, {"last name", "family name", "surname", "sobrenome", "ultimo nome"})) {
        a.tipo = Tipo::Ultimo;
    } else if (const auto it = camposPorTitulo().constFind(k); it != camposPorTitulo().constEnd()) {
        a.tipo = Tipo::Campo;
        a.campo = *it;
    } else {
        a = telefone(k);
    }
    return a;
}

// A kind as a label before a number: no digit, colon or separator in it.
QString rotuloDoTipo(QString tipo) {
    static const QRegularExpression fora(QStringLiteral("[\\d:;|/,]+"));
    // Digits go before the trimming, so "Celular 2" becomes "Celular" with no blank left at its
    // end.
    tipo.remove(fora);
    tipo = tipo.trimmed();
    // "* Mobile" gives "Mobile".
    if (tipo.startsWith(QLatin1Char('*'))) tipo = tipo.mid(1).trimmed();
    return tipo;
}

} // namespace

bool pareceTitulos(const QList<QStringList>& linhas) {
    // A lone row is taken as data: with nothing below it there would be no contact left to import.
    if (linhas.size() < 2) return false;
    const QStringList& primeira = linhas.first();
    bool algum = false, conhecido = false, diferente = false;
    for (qsizetype c = 0; c < primeira.size(); ++c) {
        const Forma f = forma(primeira[c]);
        if (f == Forma::Vazia) continue;
        if (f != Forma::Texto) return false; // an address, a number or a date is data
        algum = true;
        if (alvoDoTitulo(primeira[c]).tipo != Tipo::Nada) conhecido = true;
        // The column below: mostly addresses, numbers or dates under a word.
        int cheias = 0, outras = 0;
        for (qsizetype l = 1; l < linhas.size() && l <= 50; ++l) {
            // value() gives an empty text where a row is shorter than the first, and an empty cell
            // counts neither for nor against.
            const Forma g = forma(linhas[l].value(c));
            if (g == Forma::Vazia) continue;
            ++cheias;
            if (g != Forma::Texto) ++outras;
        }
        // At least 60% of the filled cells must not be text: 6 of 10 passes (60 >= 60), 5 of 10
        // does not (50 < 60). A column with no filled cell says nothing.
        if (cheias > 0 && outras * 10 >= cheias * 6) diferente = true;
    }
    return algum && (conhecido || diferente);
}

QString valorComposto(const Composta& c, const std::function<QString(int coluna)>& celula) {
    // An absent column (-1) reads as empty, so `celula` is asked only for columns that exist.
    const auto valor = [&](int coluna) { return coluna >= 0 ? celula(coluna).trimmed() : QString(); };
    if (c.regra == Composta::Regra::Nome) {
        if (const QString completo = valor(c.colunas.value(0, -1)); !completo.isEmpty()) return completo;
        QStringList partes;
        // Positions 1 to 3 are first, middle and last name, as mapeiaPorTitulos() stores them.
        // Empty parts are skipped, so "Ana", "" and "Lima" give "Ana Lima" with a single blank.
        for (int i = 1; i < 4 && i < c.colunas.size(); ++i)
            if (const QString p = valor(c.colunas[i]); !p.isEmpty()) partes << p;
        // A company kept without a person's name (as Outlook keeps one) is named by the company.
        return partes.isEmpty() ? valor(c.colunas.value(4, -1)) : partes.join(QLatin1Char(' '));
    }
    QStringList numeros;
    for (int i = 0; i < c.colunas.size(); ++i) {
        const QString v = valor(c.colunas[i]);
        if (v.isEmpty()) continue;
        const int colunaDoTipo = c.colunasDoTipo.value(i, -1);
        // A kind column, when there is one, decides alone: if its cell is empty the number goes
        // without a label, and the kind from the title is not used.
        const QString tipo = rotuloDoTipo(colunaDoTipo >= 0 ? valor(colunaDoTipo) : c.tipos.value(i));
        // Google puts several numbers of one kind in one cell, ":::" between them.
        for (const QString& n : v.split(QStringLiteral(":::"), Qt::SkipEmptyParts)) {
            // Each number repeats the kind of its cell: "3222-1234 ::: 3222-5678" under
            // "Comercial" gives "Comercial: 3222-1234; Comercial: 3222-5678".
            const QString numero = n.trimmed();
            if (!numero.isEmpty()) numeros << (tipo.isEmpty() ? numero : tipo + QStringLiteral(": ") + numero);
        }
    }
    return numeros.join(QStringLiteral("; "));
}

// Works in two passes: the loop over the titles only collects candidates, and the name and the
// telephones are settled after it, because both depend on which other columns the file has.
MapeamentoPorTitulos mapeiaPorTitulos(const QStringList& titulos, const std::function<bool(int coluna)>& temDados) {
    MapeamentoPorTitulos m;
    m.mapa.fill(-1);
    const int n = int(titulos.size());
    // For each field, whether the column now chosen holds values; a chosen column that is empty
    // may still give way.
    std::array<bool, Num_Campos> comDados{};
    int completo = -1, primeiro = -1, meio = -1, ultimo = -1;
    QString chaveDoCompleto;
    struct Fone {
        int coluna, ordem, grupo;
        QString tipo;
    };
    QList<Fone> fones;
    QHash<int, int> tiposDoGrupo; // Google's phone N -> its kind column
    for (int c = 0; c < n; ++c) {
        const Alvo a = alvoDoTitulo(titulos[c]);
        if (a.tipo == Tipo::Nada) continue;
        m.conhecido = true;
        const auto primeiraCom = [&](int& onde) {
            // The first column keeps its place unless it is empty and a later one holds values.
            if (onde < 0 || (!temDados(onde) && temDados(c))) onde = c;
        };
        switch (a.tipo) {
        case Tipo::Campo: {
            // Of two columns of one field (a business and a home city), the first that holds values.
            const bool dados = temDados(c);
            if (m.mapa[a.campo] < 0 || (!comDados[a.campo] && dados)) {
                m.mapa[a.campo] = c;
                comDados[a.campo] = dados;
            }
            break;
        }
        case Tipo::Completo:
            primeiraCom(completo);
            // The key has to follow the column chosen, since the test for "nome" beside a surname
            // looks at it after the loop.
            if (completo == c) chaveDoCompleto = chaveDeTexto(titulos[c]);
            break;
        case Tipo::Primeiro:
            primeiraCom(primeiro);
            break;
        case Tipo::Meio:
            primeiraCom(meio);
            break;
        case Tipo::Ultimo:
            primeiraCom(ultimo);
            break;
        case Tipo::Telefone:
            // Empty telephone columns are left out here, so they cannot use up one of the few
            // telephone places.
            if (temDados(c)) fones << Fone{c, a.ordem, a.grupo, a.tipoTelefone};
            break;
        case Tipo::TipoTelefone:
            tiposDoGrupo.insert(a.grupo, c);
            break;
        default:
            break;
        }
    }
    const auto acrescenta = [&](Composta c) {
        m.compostas << c;
        // With 10 file columns (0 to 9) the first composed column is number 10 and the next 11.
        return n + int(m.compostas.size()) - 1;
    };
    // The name: one column, or its parts joined. Outlook in Portuguese calls the first name "Nome"
    // beside "Sobrenome".
    if (primeiro < 0 && ultimo >= 0 && (chaveDoCompleto == QLatin1String("nome") || chaveDoCompleto == QLatin1String("name"))) {
        // Left as the full name, this column would be returned alone by valorComposto() and the
        // surname would be lost.
        primeiro = completo;
        completo = -1;
    }
    if (primeiro >= 0 || meio >= 0 || ultimo >= 0) {
        Composta nome;
        nome.regra = Composta::Regra::Nome;
        // The positions are fixed, with -1 for an absent part: valorComposto() reads 0 as the full
        // name, 1 to 3 as the parts and 4 as the company.
        nome.colunas = {completo, primeiro, meio, ultimo, m.mapa[Empresa]};
        QStringList partes;
        // The first four only: the company is a fallback and does not appear in the title.
        for (int c : nome.colunas.mid(0, 4))
            if (c >= 0) partes << titulos[c].trimmed();
        nome.titulo = partes.join(QStringLiteral(" + "));
        m.mapa[Nome] = acrescenta(nome);
    } else if (completo >= 0) {
        m.mapa[Nome] = completo;
    } else if (m.mapa[Empresa] >= 0) {
        m.mapa[Nome] = m.mapa[Empresa]; // a list of companies: each named by its company
    }
    // The telephones that hold numbers, the main kinds first; past the third, the rest go with it.
    std::stable_sort(fones.begin(), fones.end(), [](const Fone& a, const Fone& b) { return a.ordem < b.ordem; });
    for (int k = 0; k < Num_Telefones && k < fones.size(); ++k) {
        // Only the last place can gather the rest. With three places and five telephones, k = 2
        // takes the sorted columns 2, 3 and 4 together; with exactly three it takes just its own.
        const bool resto = k == Num_Telefones - 1 && fones.size() > Num_Telefones;
        const int colunaDoTipo = tiposDoGrupo.value(fones[k].grupo, -1);
        // One column whose kind is known from its title needs no composing. With a kind column the
        // label may differ from row to row, so even a single telephone is composed.
        if (!resto && colunaDoTipo < 0) {
            m.mapa[Telefone1 + k] = fones[k].coluna;
            m.tiposTelefone[k] = fones[k].tipo;
            continue;
        }
        Composta c;
        c.regra = Composta::Regra::Telefones;
        QStringList nomes;
        for (qsizetype j = k; j < (resto ? fones.size() : k + 1); ++j) {
            c.colunas << fones[j].coluna;
            c.colunasDoTipo << tiposDoGrupo.value(fones[j].grupo, -1);
            c.tipos << fones[j].tipo;
            nomes << titulos[fones[j].coluna].trimmed();
        }
        c.titulo = nomes.join(QStringLiteral(" + "));
        m.mapa[Telefone1 + k] = acrescenta(c);
        // The gathered rest may mix kinds, so its place gets no kind of its own.
        if (!resto) m.tiposTelefone[k] = fones[k].tipo;
    }
    return m;
}

} // namespace importacao
