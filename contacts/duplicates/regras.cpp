#include "contacts/duplicates/regras.h"

#include "contacts/sem_acentos.h"

#include <QRegularExpression>
#include <algorithm>

namespace duplicados {

namespace {

QString digitos(const QString& s) {
    QString d;
    d.reserve(s.size());
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) d += c;
    return d;
}

bool umSoDigito(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [&](QChar c) { return c == s.front(); });
}

// Drops the ninth digit of a mobile number of nine digits (the part after the DDD).
QString semNonoDigito(const QString& numero) {
    if (numero.size() == 9 && numero[0] == QLatin1Char('9') && numero[1] >= QLatin1Char('6')) return numero.mid(1);
    return numero;
}

} // namespace

QString chaveDocumento(const QString& documento) {
    QString k;
    for (QChar c : documento)
        if (c.isDigit() || (c.unicode() < 128 && c.isLetter())) k += c.toUpper();
    if (k.size() < 11 || umSoDigito(k)) return {};
    return k;
}

QStringList chavesEmail(const QString& email) {
    static const QRegularExpression separador(QStringLiteral("[;,\\s]+"));
    QStringList r;
    for (const QString& parte : email.split(separador, Qt::SkipEmptyParts)) {
        const QString e = parte.trimmed().toLower();
        if (e.indexOf(QLatin1Char('@')) > 0 && !r.contains(e)) r << e;
    }
    return r;
}

namespace {

// The telephone as DDD (empty when it has none) and number, digits only; false for no number.
bool partesTelefone(const QString& ddd, const QString& numero, QString* area, QString* linha) {
    QString n = digitos(numero);
    // A number typed with its own DDD ignores the DDD field.
    if (n.size() < 10) n = digitos(ddd) + n;
    if (n.size() >= 12 && n.startsWith(QLatin1String("55"))) n = n.mid(2);
    if ((n.size() == 11 || n.size() == 12) && n.startsWith(QLatin1Char('0'))) n = n.mid(1);
    if (n.size() == 10 || n.size() == 11) {
        if (n[0] == QLatin1Char('0')) return false;
        *area = n.left(2);
        *linha = n.mid(2);
        return true;
    }
    if (n.size() == 8 || n.size() == 9) {
        area->clear();
        *linha = n;
        return true;
    }
    return false;
}

} // namespace

QString chaveTelefone(const QString& ddd, const QString& numero) {
    QString area, linha;
    if (!partesTelefone(ddd, numero, &area, &linha)) return {};
    return area + semNonoDigito(linha);
}

bool temNonoDigito(const QString& ddd, const QString& numero) {
    QString area, linha;
    return partesTelefone(ddd, numero, &area, &linha) && semNonoDigito(linha) != linha;
}

QString chaveNome(const QString& nome) {
    static const QSet<QString> particulas{QStringLiteral("de"), QStringLiteral("da"), QStringLiteral("do"),
                                          QStringLiteral("das"), QStringLiteral("dos"), QStringLiteral("e")};
    static const QSet<QString> tratamentos{QStringLiteral("sr"), QStringLiteral("sra"), QStringLiteral("srta"),
                                           QStringLiteral("dr"), QStringLiteral("dra"), QStringLiteral("prof"),
                                           QStringLiteral("profa")};
    static const QSet<QString> formas{QStringLiteral("ltda"), QStringLiteral("me"), QStringLiteral("epp"),
                                      QStringLiteral("eireli"), QStringLiteral("sa")};
    QString limpo = texto::semAcentos(nome).toLower();
    // "S/A" and "S.A." are one word before punctuation goes.
    static const QRegularExpression sa(QStringLiteral("\\bs\\s*[/.]\\s*a\\b\\.?"));
    limpo.replace(sa, QStringLiteral(" sa "));
    for (QChar& c : limpo)
        if (!c.isLetterOrNumber()) c = QLatin1Char(' ');
    QStringList palavras = limpo.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    while (!palavras.isEmpty() && tratamentos.contains(palavras.front()))
        palavras.removeFirst();
    while (palavras.size() > 1 && formas.contains(palavras.back()))
        palavras.removeLast();
    QStringList r;
    for (const QString& p : palavras) {
        if (particulas.contains(p)) continue;
        r << (p == QLatin1String("jr") ? QStringLiteral("junior") : p);
    }
    if (r.size() < 2) return {};
    return r.join(QLatin1Char(' '));
}

QString textoMotivos(int motivos) {
    QStringList t;
    if (motivos & PorDocumento) t << QStringLiteral("mesmo CPF/CNPJ");
    if (motivos & PorEmail) t << QStringLiteral("mesmo e-mail");
    if (motivos & PorTelefone) t << QStringLiteral("mesmo telefone");
    if (motivos & PorNome) t << QStringLiteral("nome semelhante");
    QString s = t.join(QStringLiteral(", "));
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s;
}

void Localizador::adicionaContato(int codigo, const QString& nome, const QString& email,
                                  const QString& documento) {
    const QString d = chaveDocumento(documento);
    if (!d.isEmpty()) {
        m_porDocumento[d] << codigo;
        m_documento.insert(codigo, d);
    }
    for (const QString& e : chavesEmail(email))
        m_porEmail[e] << codigo;
    const QString n = chaveNome(nome);
    if (!n.isEmpty()) m_porNome[n] << codigo;
}

void Localizador::adicionaTelefone(int codigo, const QString& ddd, const QString& numero) {
    const QString t = chaveTelefone(ddd, numero);
    if (t.isEmpty()) return;
    QVector<int>& grupo = m_porTelefone[t];
    // A contact with the same number twice is one member of the group (pares() also counts each once).
    if (grupo.isEmpty() || grupo.back() != codigo) grupo << codigo;
}

QVector<Par> Localizador::pares(const QSet<quint64>& ignorados, const std::function<void(double)>& progresso) const {
    QHash<quint64, int> motivos;
    const std::pair<const QHash<QString, QVector<int>>*, Motivo> regras[] = {
        {&m_porDocumento, PorDocumento}, {&m_porEmail, PorEmail}, {&m_porTelefone, PorTelefone}, {&m_porNome, PorNome}};
    qint64 total = 0, feitos = 0;
    for (const auto& r : regras)
        total += r.first->size();
    for (const auto& [grupos, motivo] : regras) {
        for (auto g = grupos->cbegin(); g != grupos->cend(); ++g) {
            if (progresso && ++feitos % 4096 == 0) progresso(double(feitos) / double(total));
            QVector<int> membros = g.value();
            if (membros.size() < 2) continue;
            std::sort(membros.begin(), membros.end());
            membros.erase(std::unique(membros.begin(), membros.end()), membros.end());
            if (membros.size() < 2 || membros.size() > kGrupoMaximo) continue;
            for (int i = 0; i < membros.size(); ++i)
                for (int j = i + 1; j < membros.size(); ++j)
                    motivos[idPar(membros[i], membros[j])] |= motivo;
        }
    }
    QVector<Par> r;
    for (auto m = motivos.cbegin(); m != motivos.cend(); ++m) {
        if (ignorados.contains(m.key())) continue;
        Par p;
        p.contato1 = int(m.key() >> 32);
        p.contato2 = int(m.key() & 0xffffffffu);
        p.motivos = m.value();
        if (p.motivos == PorNome) {
            // Same name, different tax numbers: two people (or companies) of one name.
            const QString d1 = m_documento.value(p.contato1), d2 = m_documento.value(p.contato2);
            if (!d1.isEmpty() && !d2.isEmpty() && d1 != d2) continue;
        }
        r << p;
    }
    std::sort(r.begin(), r.end(), [](const Par& a, const Par& b) {
        const int na = qPopulationCount(quint32(a.motivos)), nb = qPopulationCount(quint32(b.motivos));
        if (na != nb) return na > nb;
        if (a.contato1 != b.contato1) return a.contato1 < b.contato1;
        return a.contato2 < b.contato2;
    });
    if (progresso) progresso(1.0);
    return r;
}

} // namespace duplicados
