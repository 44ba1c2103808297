#include "contacts/contato.h"

#include <algorithm>
#include <tuple>

namespace contacts {

namespace {

QString Contato::*membro(Campo c) {
    return definicao(c).texto;
}

QString data(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Which telephone carries the main mark: "c<key>" for a stored one, "n<DDD>|<number>" for a new
// one, empty for none.
QString idPrincipal(const Contato& c) {
    const Telefone* p = c.principal();
    if (!p) return {};
    return p->codigo > 0 ? QStringLiteral("c") + QString::number(p->codigo)
                         : QStringLiteral("n") + p->ddd + QLatin1Char('|') + p->numero;
}

Telefone* telefoneDoId(QList<Telefone>& l, const QString& id) {
    if (id.startsWith(QLatin1Char('c'))) {
        const int k = id.mid(1).toInt();
        for (Telefone& t : l)
            if (t.codigo == k) return &t;
        return nullptr;
    }
    if (!id.startsWith(QLatin1Char('n'))) return nullptr;
    const QString chave = id.mid(1);
    Telefone* qualquer = nullptr;
    for (Telefone& t : l)
        if (t.ddd + QLatin1Char('|') + t.numero == chave) {
            if (t.codigo == 0) return &t;
            if (!qualquer) qualquer = &t;
        }
    return qualquer;
}

bool existe(const Contato& c, const QString& id) {
    QList<Telefone> l = c.telefones;
    return telefoneDoId(l, id) != nullptr;
}

QString textoDoId(const Contato& c, const QString& id) {
    QList<Telefone> l = c.telefones;
    const Telefone* t = id.isEmpty() ? nullptr : telefoneDoId(l, id);
    return t ? t->texto() : QStringLiteral("(nenhum)");
}

void aplicaPrincipal(Contato& c, const QString& id) {
    for (Telefone& t : c.telefones)
        t.principal = false;
    if (Telefone* t = id.isEmpty() ? nullptr : telefoneDoId(c.telefones, id)) t->principal = true;
}

const QString kExcluido = QStringLiteral("(excluído)");

// The merged contact with the choices made so far: each conflict's chosen side, the main mark last
// (it names a telephone the other choices may bring or take away).
void recompoe(Mescla& m, const Contato& base, const Contato& gravado, const QList<int>& escolhas,
              const QString& principalPadrao) {
    m.resultado = base;
    QString principal = principalPadrao;
    for (int i = 0; i < m.conflitos.size(); ++i) {
        const Conflito& c = m.conflitos[i];
        const bool seu = escolhas.value(i) == 1;
        if (c.tipo == Conflito::Tipo::Campo) {
            copiaCampo(m.resultado, seu ? m.meu : gravado, c.campo);
        } else if (c.tipo == Conflito::Tipo::Principal) {
            if (seu) principal = idPrincipal(m.meu);
        } else if (seu) {
            const Telefone* meu = m.meu.telefone(c.telefone);
            QList<Telefone>& l = m.resultado.telefones;
            auto it =
                std::find_if(l.begin(), l.end(), [&](const Telefone& t) { return t.codigo == c.telefone; });
            if (!meu) {
                // Removed here, changed there: it goes.
                if (it != l.end()) l.erase(it);
            } else if (it != l.end()) {
                const bool p = it->principal;
                *it = *meu;
                it->principal = p;
            } else {
                // Changed here, removed there: it comes back as a new telephone.
                Telefone novo = *meu;
                novo.codigo = 0;
                novo.principal = false;
                l.append(novo);
            }
        }
    }
    aplicaPrincipal(m.resultado, principal);
}

} // namespace

QString Telefone::texto() const {
    QString s = ddd.trimmed().isEmpty()
                    ? numero.trimmed()
                    : QStringLiteral("(") + ddd.trimmed() + QStringLiteral(") ") + numero.trimmed();
    if (!nomeTipo.trimmed().isEmpty()) s += QLatin1Char(' ') + nomeTipo.trimmed();
    return s;
}

bool Contato::mesmosValores(const Contato& o) const {
    if (codigo != o.codigo) return false;
    for (const DefinicaoCampo& d : camposContato())
        if (!mesmoCampo(*this, o, d.campo)) return false;
    if (telefones.size() != o.telefones.size() || categorias.size() != o.categorias.size()) return false;
    auto ordena = [](QList<Telefone> l) {
        std::stable_sort(l.begin(), l.end(), [](const Telefone& a, const Telefone& b) {
            return std::tie(a.codigo, a.ddd, a.numero, a.tipo) < std::tie(b.codigo, b.ddd, b.numero, b.tipo);
        });
        return l;
    };
    const QList<Telefone> a = ordena(telefones), b = ordena(o.telefones);
    for (int i = 0; i < a.size(); ++i)
        if (a[i].codigo != b[i].codigo || !a[i].mesmoValor(b[i]) || a[i].principal != b[i].principal)
            return false;
    for (const Categoria& c : categorias)
        if (!o.temCategoria(c.codigo)) return false;
    return true;
}

const Telefone* Contato::principal() const {
    for (const Telefone& t : telefones)
        if (t.principal) return &t;
    return nullptr;
}

const Telefone* Contato::telefone(int codigo) const {
    if (codigo <= 0) return nullptr;
    for (const Telefone& t : telefones)
        if (t.codigo == codigo) return &t;
    return nullptr;
}

bool Contato::temCategoria(int codigo) const {
    return std::any_of(categorias.begin(), categorias.end(),
                       [&](const Categoria& c) { return c.codigo == codigo; });
}

Contato Contato::comoNovo() const {
    Contato c = *this;
    c.codigo = 0;
    for (Telefone& t : c.telefones)
        t.codigo = 0;
    return c;
}

const std::array<DefinicaoCampo, size_t(Campo::Num_Campos)>& camposContato() {
    static const std::array<DefinicaoCampo, size_t(Campo::Num_Campos)> campos{{
        {Campo::FormaTratamento, "F. Tratamento", {"FORMA_TRATAMENTO"}, &Contato::formaTratamento},
        {Campo::Nome, "Nome", {"NOME"}, &Contato::nome},
        {Campo::Email, "E-mail", {"EMAIL"}, &Contato::email},
        {Campo::Aniversario, "Data Nasc.", {"DATA_ANIVERSARIO"}, nullptr},
        {Campo::Empresa, "Empresa", {"EMPRESA"}, &Contato::empresa},
        {Campo::Contato, "Contato", {"CONTATO"}, &Contato::contato},
        {Campo::Cargo, "Cargo", {"CARGO"}, &Contato::cargo},
        {Campo::Site, "Site", {"SITE"}, &Contato::site},
        {Campo::Endereco, "Endereço", {"ENDERECO"}, &Contato::endereco},
        {Campo::Cep, "CEP", {"CEP"}, &Contato::cep},
        {Campo::Bairro, "Bairro", {"BAIRRO"}, &Contato::bairro},
        {Campo::Cidade, "Cidade", {"CIDADE"}, &Contato::cidade},
        {Campo::Estado, "UF", {"ESTADO"}, &Contato::estado},
        {Campo::Pais, "País", {"PAIS"}, &Contato::pais},
        {Campo::CnpjCpf, "CNPJ/CPF", {"CNPJ_CPF"}, &Contato::cnpjCpf},
        {Campo::InscricaoEstadual, "Insc. Estadual", {"INSCRICAO_ESTADUAL"}, &Contato::inscricaoEstadual},
        {Campo::DadosBancarios, "Dados Bancários", {"DADOS_BANCARIOS"}, &Contato::dadosBancarios},
        {Campo::Obs, "Obs", {"OBS"}, &Contato::obs},
        {Campo::Consentimento,
         "Consentimento",
         {"BASE_LEGAL", "DATA_CONSENTIMENTO", "ORIGEM_CONSENTIMENTO", "TEXTO_CONSENTIMENTO"},
         nullptr},
    }};
    return campos;
}

const DefinicaoCampo& definicao(Campo c) {
    return camposContato()[size_t(c)];
}

bool mesmoCampo(const Contato& a, const Contato& b, Campo c) {
    if (c == Campo::Aniversario) return a.aniversario == b.aniversario;
    if (c == Campo::Consentimento) return a.consentimento == b.consentimento;
    QString Contato::*m = membro(c);
    return m && a.*m == b.*m;
}

void copiaCampo(Contato& destino, const Contato& origem, Campo c) {
    if (c == Campo::Aniversario) {
        destino.aniversario = origem.aniversario;
    } else if (c == Campo::Consentimento) {
        destino.consentimento = origem.consentimento;
    } else if (QString Contato::*m = membro(c)) {
        destino.*m = origem.*m;
    }
}

QString textoDoCampo(const Contato& c, Campo campo) {
    if (campo == Campo::Aniversario) return data(c.aniversario);
    if (campo == Campo::Consentimento) {
        QStringList partes;
        for (const QString& s : {c.consentimento.base.trimmed(), data(c.consentimento.data),
                                 c.consentimento.origem.trimmed(), c.consentimento.texto.trimmed()})
            if (!s.isEmpty()) partes << s;
        return partes.join(QStringLiteral(" — "));
    }
    QString Contato::*m = membro(campo);
    return m ? c.*m : QString();
}

bool defineColuna(Contato& c, const QString& coluna, const QVariant& valor) {
    const QString col = coluna.toUpper();
    const QString texto = valor.isNull() ? QString("") : valor.toString();
    if (col == QLatin1String("DATA_ANIVERSARIO")) {
        c.aniversario = valor.toDate();
        return true;
    }
    if (col == QLatin1String("BASE_LEGAL")) {
        c.consentimento.base = texto;
    } else if (col == QLatin1String("DATA_CONSENTIMENTO")) {
        c.consentimento.data = valor.toDate();
    } else if (col == QLatin1String("ORIGEM_CONSENTIMENTO")) {
        c.consentimento.origem = texto;
    } else if (col == QLatin1String("TEXTO_CONSENTIMENTO")) {
        c.consentimento.texto = texto;
    } else {
        for (const DefinicaoCampo& d : camposContato())
            if (QString Contato::*m = membro(d.campo); m && col == QLatin1String(d.colunas.front())) {
                c.*m = texto;
                return true;
            }
        return false;
    }
    return true;
}

Mescla mescla(const Contato& original, const Contato& meu, const Contato& gravado) {
    Mescla m;
    m.meu = meu;
    m.outraMudou = !original.mesmosValores(gravado);
    Contato base = gravado;

    // Fields.
    for (const DefinicaoCampo& d : camposContato()) {
        const bool mudouAqui = !mesmoCampo(meu, original, d.campo);
        const bool mudouLa = !mesmoCampo(gravado, original, d.campo);
        if (!mudouAqui) continue;
        if (!mudouLa || mesmoCampo(meu, gravado, d.campo)) {
            copiaCampo(base, meu, d.campo);
            continue;
        }
        Conflito c;
        c.tipo = Conflito::Tipo::Campo;
        c.campo = d.campo;
        c.rotulo = QString::fromUtf8(d.rotulo);
        c.seu = textoDoCampo(meu, d.campo);
        c.outro = textoDoCampo(gravado, d.campo);
        c.original = textoDoCampo(original, d.campo);
        m.conflitos << c;
    }

    // Telephones, by their keys. Those stored now come in the database's order.
    auto conflitoTelefone = [&](int codigo, const QString& seu, const QString& outro, const QString& orig) {
        Conflito c;
        c.tipo = Conflito::Tipo::Telefone;
        c.telefone = codigo;
        c.rotulo = QStringLiteral("Telefone");
        c.seu = seu;
        c.outro = outro;
        c.original = orig;
        m.conflitos << c;
    };
    QList<Telefone> telefones;
    for (const Telefone& g : gravado.telefones) {
        const Telefone* o = original.telefone(g.codigo);
        if (!o) {
            telefones << g; // added by the other station
            continue;
        }
        const Telefone* mt = meu.telefone(g.codigo);
        const bool mudouLa = !g.mesmoValor(*o);
        if (!mt) {
            if (mudouLa) {
                conflitoTelefone(g.codigo, kExcluido, g.texto(), o->texto());
                telefones << g;
            }
            continue; // removed here
        }
        Telefone t = g;
        if (!mt->mesmoValor(*o) && !mt->mesmoValor(g)) {
            if (mudouLa)
                conflitoTelefone(g.codigo, mt->texto(), g.texto(), o->texto());
            else
                t = *mt;
        }
        t.principal = g.principal;
        telefones << t;
    }
    for (const Telefone& o : original.telefones) {
        if (gravado.telefone(o.codigo)) continue;
        // Removed by the other station: a conflict only when this one changed it.
        const Telefone* mt = meu.telefone(o.codigo);
        if (mt && !mt->mesmoValor(o)) conflitoTelefone(o.codigo, mt->texto(), kExcluido, o.texto());
    }
    for (const Telefone& t : meu.telefones) {
        if (t.codigo > 0 && original.telefone(t.codigo)) continue;
        // Added here; the other station may have added the very same number meanwhile.
        const bool jaHa = std::any_of(telefones.begin(), telefones.end(), [&](const Telefone& x) {
            return x.ddd.trimmed() == t.ddd.trimmed() && x.numero.trimmed() == t.numero.trimmed();
        });
        if (jaHa) continue;
        Telefone novo = t;
        novo.codigo = 0;
        telefones << novo;
    }
    base.telefones = telefones;

    // The main mark. A mark lost because its telephone was removed is no choice of that side.
    const QString pO = idPrincipal(original), pM = idPrincipal(meu), pG = idPrincipal(gravado);
    const bool principalAqui = pM != pO && !(pM.isEmpty() && !existe(meu, pO));
    const bool principalLa = pG != pO && !(pG.isEmpty() && !existe(gravado, pO));
    QString principal = pG;
    if (principalAqui && (!principalLa || pM == pG)) {
        principal = pM;
    } else if (principalAqui) {
        Conflito c;
        c.tipo = Conflito::Tipo::Principal;
        c.rotulo = QStringLiteral("Telefone principal");
        c.seu = textoDoId(meu, pM);
        c.outro = textoDoId(gravado, pG);
        c.original = textoDoId(original, pO);
        m.conflitos << c;
    }

    // Categories, as a set: what one side added stays, what one side removed goes.
    QList<Categoria> categorias;
    for (const Categoria& g : gravado.categorias) {
        const bool removidaAqui = original.temCategoria(g.codigo) && !meu.temCategoria(g.codigo);
        if (!removidaAqui) categorias << g;
    }
    for (const Categoria& c : meu.categorias)
        if (!original.temCategoria(c.codigo) && !gravado.temCategoria(c.codigo)) categorias << c;
    base.categorias = categorias;

    // Kept, so that the choices can be made and made again in any order.
    m.base_ = base;
    m.gravado_ = gravado;
    m.principal_ = principal;
    recompoe(m, base, gravado, {}, principal);
    return m;
}

void escolhe(Mescla& m, int i, bool seu) {
    if (i < 0 || i >= m.conflitos.size()) return;
    while (m.escolhas_.size() < m.conflitos.size())
        m.escolhas_ << 0;
    m.escolhas_[i] = seu ? 1 : 0;
    recompoe(m, m.base_, m.gravado_, m.escolhas_, m.principal_);
}

} // namespace contacts
