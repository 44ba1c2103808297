/*
 * Reads vCard text into the preview's table, one row of fixed columns per card. Folded lines are
 * first joined into logical ones; each is then split into name, parameters and raw value, its
 * transfer encoding is undone, and the property's own branch removes the escapes. leVCard() keeps
 * the state of the open card between BEGIN and END and adds the row only at END. A card left open
 * or one card too many discards the whole table and leaves only the reason.
 */
#include "transfer/import/vcard.h"

#include "transfer/import/texto.h"

#include <QDate>
#include <QFile>
#include <QStringDecoder>
#include <QUrl>
#include <cctype>

namespace importacao {

// VcTelefones and VcAniversario have no case here, so they give -1 just as an unknown number does;
// callers must test for -1 before using the result as a field.
int campoDaColunaVCard(int coluna) {
    switch (coluna) {
    case VcNome:
        return Nome;
    case VcEmail:
        return Email;
    case VcEmpresa:
        return Empresa;
    case VcCargo:
        return Cargo;
    case VcEndereco:
        return Endereco;
    case VcBairro:
        return Bairro;
    case VcCidade:
        return Cidade;
    case VcUf:
        return Uf;
    case VcCep:
        return Cep;
    case VcPais:
        return Pais;
    case VcSite:
        return Site;
    case VcObs:
        return Obs;
    case VcCnpjCpf:
        return CnpjCpf;
    case VcInscricao:
        return Inscricao;
    case VcDadosBancarios:
        return DadosBancarios;
    case VcContato:
        return Contato;
    default:
        return -1;
    }
}

QString tipoTelefone(const QStringList& tipos) {
    const auto tem = [&](const char* t) {
        return tipos.contains(QString::fromLatin1(t), Qt::CaseInsensitive);
    };
    // The program's own kind names, as a card written by another station may carry them.
    for (const char* proprio : {"Celular", "Residencial", "Comercial", "Fax", "Recado"})
        if (tem(proprio)) return QString::fromLatin1(proprio);
    // The order settles cards with several types: "work" with "fax" is a Fax, and "home" with
    // "cell" is a Celular. Place of use counts only when no kind of device is named.
    if (tem("fax")) return QStringLiteral("Fax");
    if (tem("cell")) return QStringLiteral("Celular");
    if (tem("msg") || tem("pager")) return QStringLiteral("Recado");
    if (tem("work")) return QStringLiteral("Comercial");
    if (tem("home")) return QStringLiteral("Residencial");
    return QString();
}

namespace {

struct Propriedade {
    QString nome;        // upper case, group removed
    QStringList tipos;   // TYPE values and bare 2.1 parameters, lower case
    QString codificacao; // ENCODING, upper case
    QString charset;
    QString tipoValor; // VALUE, lower case
    QString valor;     // raw, still escaped
};

// Splits at `sep` outside double quotes.
QStringList divideForaDeAspas(const QString& s, QChar sep) {
    QStringList partes;
    QString atual;
    bool aspas = false;
    for (QChar c : s) {
        // The quotes stay in the parts; analisa() takes them off each value.
        if (c == QLatin1Char('"')) aspas = !aspas;
        if (c == sep && !aspas) {
            partes << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    partes << atual;
    return partes;
}

// Cuts a logical line at its first colon outside quotes, so a colon inside a quoted parameter does
// not end the header. False when there is no such colon, and leVCard() then skips the line.
bool analisa(const QString& linha, Propriedade& p) {
    bool aspas = false;
    qsizetype dois = -1;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        if (linha[i] == QLatin1Char('"'))
            aspas = !aspas;
        else if (linha[i] == QLatin1Char(':') && !aspas) {
            dois = i;
            break;
        }
    }
    if (dois < 0) return false;
    p.valor = linha.mid(dois + 1);
    QStringList partes = divideForaDeAspas(linha.left(dois), QLatin1Char(';'));
    QString nome = partes.takeFirst().trimmed();
    // A group prefix goes: "item1.TEL" is handled as "TEL".
    if (const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.')); ponto >= 0) nome = nome.mid(ponto + 1);
    p.nome = nome.toUpper();
    for (const QString& par : partes) {
        const qsizetype igual = par.indexOf(QLatin1Char('='));
        const QString chave = (igual < 0 ? par : par.left(igual)).trimmed().toUpper();
        QString v = igual < 0 ? QString() : par.mid(igual + 1).trimmed();
        // Unquoted before TYPE is split at commas, so TYPE="work,cell" gives the two types work
        // and cell.
        if (v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')) && v.size() >= 2)
            v = v.mid(1, v.size() - 2);
        // A parameter without "=" is the 2.1 style, as in "TEL;WORK;FAX:". It is either an
        // encoding or a type.
        if (igual < 0) {
            if (chave == QLatin1String("QUOTED-PRINTABLE") || chave == QLatin1String("BASE64"))
                p.codificacao = chave;
            else
                p.tipos << chave.toLower();
        } else if (chave == QLatin1String("TYPE")) {
            for (const QString& t : v.split(QLatin1Char(',')))
                p.tipos << t.trimmed().toLower();
        } else if (chave == QLatin1String("ENCODING")) {
            p.codificacao = v.toUpper();
        } else if (chave == QLatin1String("VALUE")) {
            p.tipoValor = v.toLower();
        } else if (chave == QLatin1String("CHARSET")) {
            p.charset = v;
        } else if (chave == QLatin1String("PREF")) {
            // Any PREF parameter marks the property as preferred, whatever rank it gives.
            p.tipos << QStringLiteral("pref");
        }
    }
    return true;
}

QByteArray deQuotedPrintable(const QString& s) {
    QByteArray out;
    const QByteArray in = s.toLatin1();
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Only "=" and two hex digits is an escape; "=-1", "=+F" or "= 9" stay the text they are.
        if (in[i] == '=' && i + 2 < in.size() && std::isxdigit(static_cast<unsigned char>(in[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(in[i + 2]))) {
            // Yields bytes, not characters: "=C3=A9" becomes the two bytes that decodifica() then
            // reads together as one "é" in UTF-8.
            out.append(char(QByteArray::fromRawData(in.constData() + i + 1, 2).toInt(nullptr, 16)));
            i += 2;
            continue;
        }
        out.append(in[i]);
    }
    return out;
}

// The value as text, with the 2.1 encodings undone (escapes are undone per component).
QString decodifica(const Propriedade& p) {
    // Values in other encodings, BASE64 among them, are returned as they stand.
    if (p.codificacao == QLatin1String("QUOTED-PRINTABLE") || p.codificacao == QLatin1String("Q")) {
        const QByteArray bytes = deQuotedPrintable(p.valor);
        if (!p.charset.isEmpty() && p.charset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0) {
            QStringDecoder d(p.charset.toLatin1().constData());
            // A charset Qt has no decoder for falls through to the detection used for text files.
            if (d.isValid()) return d.decode(bytes);
        }
        return decodificaTexto(bytes);
    }
    return p.valor;
}

// "\n" and "\N" become a line break and any other escaped character stands for itself. A backslash
// at the very end has nothing to escape and is kept.
QString desescapa(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar c = s[++i];
            out += (c == QLatin1Char('n') || c == QLatin1Char('N')) ? QChar(QLatin1Char('\n')) : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Components of a structured value (N, ADR, ORG), split at unescaped semicolons.
QStringList componentes(const QString& s) {
    QStringList partes;
    QString atual;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            // The pair is copied whole so that an escaped semicolon does not split, and is undone
            // only once the component is complete: "Silva\;Filho;Ana" gives "Silva;Filho" and
            // "Ana".
            atual += s[i];
            atual += s[++i];
        } else if (s[i] == QLatin1Char(';')) {
            partes << desescapa(atual).trimmed();
            atual.clear();
        } else {
            atual += s[i];
        }
    }
    partes << desescapa(atual).trimmed();
    return partes;
}

// Gives dd/MM/yyyy, or dd/MM without a year: "1990-05-17T00:00:00Z" becomes "17/05/1990" and
// "--0517" becomes "17/05". A value it cannot read is returned unchanged, so the user still sees
// it.
QString aniversario(const QString& v) {
    QString s = v.trimmed();
    if (const qsizetype t = s.indexOf(QLatin1Char('T')); t > 0) s = s.left(t);
    if (s.startsWith(QLatin1String("--"))) { // no year: --MMDD or --MM-DD
        const QString d = s.mid(2).remove(QLatin1Char('-'));
        if (d.size() == 4) return d.mid(2, 2) + QLatin1Char('/') + d.left(2);
        return v;
    }
    // Without hyphens, "1990-05-17" and "19900517" are read by the same format.
    const QString digitos = QString(s).remove(QLatin1Char('-'));
    const QDate d = QDate::fromString(digitos, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v;
}

// A tel: URI (RFC 3966) as the number is written: its parameters dropped, an extension kept after
// the digits as the office writes it ("tel:+55-11-3222-1234;ext=21" -> "+55-11-3222-1234 ramal 21").
QString numeroDaUri(const QString& uri) {
    // The caller has already checked the four characters of "tel:". Splitting comes before
    // percent-decoding, so an encoded semicolon does not start a parameter.
    const QStringList partes = uri.mid(4).split(QLatin1Char(';'));
    QString numero = QUrl::fromPercentEncoding(partes.value(0).toUtf8()).trimmed();
    for (qsizetype i = 1; i < partes.size(); ++i)
        if (partes[i].startsWith(QLatin1String("ext="), Qt::CaseInsensitive)) {
            const QString ramal = QUrl::fromPercentEncoding(partes[i].mid(4).toUtf8()).trimmed();
            if (!ramal.isEmpty()) numero += QStringLiteral(" ramal ") + ramal;
        }
    return numero;
}

QStringList linhasDesdobradas(const QString& texto) {
    QStringList fisicas = divideLinhas(texto), logicas;
    for (int i = 0; i < fisicas.size(); ++i) {
        const QString& l = fisicas[i];
        if (!logicas.isEmpty() && !l.isEmpty() && (l[0] == QLatin1Char(' ') || l[0] == QLatin1Char('\t'))) {
            // Only the one blank that marks the fold is removed; further blanks belong to the
            // value.
            logicas.last() += l.mid(1);
            continue;
        }
        logicas << l;
        // 2.1 quoted-printable: a line ending in "=" goes on in the next line.
        const QString cabeca = l.left(l.indexOf(QLatin1Char(':'))).toUpper();
        // Looks only before the colon, so a note that merely mentions the encoding is not joined
        // to the next line.
        if (cabeca.contains(QLatin1String("QUOTED-PRINTABLE")))
            while (logicas.last().endsWith(QLatin1Char('=')) && i + 1 < fisicas.size()) {
                logicas.last().chop(1);
                // Advancing `i` here uses up the next line, so the outer loop does not take it as
                // a property. It is joined whole, with any blank at its start.
                logicas.last() += fisicas[++i];
            }
    }
    return logicas;
}

} // namespace

Leitura leVCard(const QString& texto) {
    Leitura r;
    const QStringList linhas = linhasDesdobradas(texto);
    bool dentro = false;
    int cartoes = 0;
    QStringList linha;
    QString fn, n;
    bool temEmail = false, temEndereco = false, temPreferido = false;
    QStringList telefones;
    for (const QString& bruta : linhas) {
        if (bruta.trimmed().isEmpty()) continue;
        Propriedade p;
        if (!analisa(bruta, p)) continue;
        if (p.nome == QLatin1String("BEGIN") &&
            p.valor.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            // A BEGIN inside an open card means that the previous END is lacking, and going on
            // would mix two contacts.
            if (dentro) {
                r.erro = QStringLiteral("O cartão %1 não termina com END:VCARD.").arg(cartoes);
                r.tabela = Tabela();
                return r;
            }
            dentro = true;
            ++cartoes;
            linha = QStringList();
            // Every column exists from the start, so the branches below can assign by index in
            // whatever order the properties come.
            linha.resize(Num_Colunas_VCard);
            fn.clear();
            n.clear();
            temEmail = temEndereco = temPreferido = false;
            telefones.clear();
            continue;
        }
        if (!dentro) continue;
        const QString valor = decodifica(p);
        if (p.nome == QLatin1String("END")) {
            // The name is chosen at END because FN and N may come in either order; FN wins when it
            // is not empty.
            linha[VcNome] = !fn.isEmpty() ? fn : n;
            linha[VcTelefones] = telefones.join(QStringLiteral("; "));
            // Tested before adding, so exactly Max_Linhas cards are still accepted.
            if (r.tabela.linhas.size() >= Max_Linhas) {
                r.erro = QStringLiteral("O arquivo tem mais de %1 cartões.").arg(Max_Linhas);
                r.tabela = Tabela();
                return r;
            }
            r.tabela.acrescenta(linha);
            dentro = false;
        } else if (p.nome == QLatin1String("FN")) {
            fn = desescapa(valor).trimmed();
        } else if (p.nome == QLatin1String("N")) {
            const QStringList c = componentes(valor); // family;given;additional;prefix;suffix
            QStringList partes;
            // Given, additional, then family name: "Silva;Ana;Maria" gives "Ana Maria Silva".
            // Prefix and suffix are left out.
            for (int i : {1, 2, 0})
                if (i < c.size() && !c[i].isEmpty()) partes << c[i];
            n = partes.join(QLatin1Char(' '));
        } else if (p.nome == QLatin1String("EMAIL")) {
            // The first address stands until one marked preferred replaces it; of several
            // preferred, the last stays.
            if (!temEmail || p.tipos.contains(QLatin1String("pref")))
                linha[VcEmail] = desescapa(valor).trimmed();
            temEmail = true;
        } else if (p.nome == QLatin1String("ORG")) {
            linha[VcEmpresa] = componentes(valor).value(0);
        } else if (p.nome == QLatin1String("TITLE")) {
            linha[VcCargo] = desescapa(valor).trimmed();
        } else if (p.nome == QLatin1String("ADR")) {
            // A preferred ADR overwrites every address column at once, so parts of two addresses
            // are not mixed.
            if (temEndereco && !p.tipos.contains(QLatin1String("pref"))) continue;
            temEndereco = true;
            const QStringList c = componentes(valor); // pobox;extended;street;locality;region;code;country
            QStringList rua;
            // Street first, then the post office box; the extended part goes to the district
            // column below.
            for (int i : {2, 0})
                if (i < c.size() && !c[i].isEmpty()) rua << c[i];
            linha[VcEndereco] = rua.join(QStringLiteral(", "));
            linha[VcBairro] = c.value(1);
            linha[VcCidade] = c.value(3);
            linha[VcUf] = c.value(4);
            linha[VcCep] = c.value(5);
            linha[VcPais] = c.value(6);
        } else if (p.nome == QLatin1String("URL")) {
            if (linha[VcSite].isEmpty()) linha[VcSite] = desescapa(valor).trimmed();
        } else if (p.nome == QLatin1String("NOTE")) {
            linha[VcObs] = desescapa(valor);
        } else if (p.nome == QLatin1String("BDAY")) {
            linha[VcAniversario] = aniversario(valor);
        } else if (p.nome == QLatin1String("X-CNPJ-CPF")) {
            linha[VcCnpjCpf] = desescapa(valor).trimmed();
        } else if (p.nome == QLatin1String("X-INSCRICAO-ESTADUAL")) {
            linha[VcInscricao] = desescapa(valor).trimmed();
        } else if (p.nome == QLatin1String("X-DADOS-BANCARIOS")) {
            linha[VcDadosBancarios] = desescapa(valor);
        } else if (p.nome == QLatin1String("RELATED") && p.tipos.contains(QLatin1String("contact"))) {
            // Only a name given as text; a URI points at another card.
            const bool texto = p.tipoValor == QLatin1String("text") ||
                               (p.tipoValor.isEmpty() && !valor.contains(QLatin1Char(':')));
            if (texto && linha[VcContato].isEmpty()) linha[VcContato] = desescapa(valor).trimmed();
        } else if (p.nome == QLatin1String("TEL")) {
            QString numero = desescapa(valor).trimmed();
            if (numero.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) numero = numeroDaUri(numero);
            if (numero.isEmpty()) continue;
            const QString tipo = tipoTelefone(p.tipos);
            const QString texto = tipo.isEmpty() ? numero : tipo + QStringLiteral(": ") + numero;
            // The preferred telephone goes first: the import makes the first one the main one.
            if (p.tipos.contains(QLatin1String("pref")) && !temPreferido) {
                telefones.prepend(texto);
                temPreferido = true;
            } else {
                telefones << texto;
            }
        }
    }
    // The text ended inside a card, so its row was not added.
    if (dentro) {
        r.erro = QStringLiteral("O cartão %1 não termina com END:VCARD.").arg(cartoes);
        r.tabela = Tabela();
        return r;
    }
    if (cartoes == 0) r.erro = QStringLiteral("O arquivo não contém nenhum cartão vCard (BEGIN:VCARD).");
    return r;
}

Leitura carregaVCard(const QString& arquivo) {
    Leitura r;
    QString texto;
    if (!leArquivoDeTexto(arquivo, texto, r.erro)) return r;
    return leVCard(texto);
}

} // namespace importacao
