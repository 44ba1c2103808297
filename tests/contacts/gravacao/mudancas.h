#pragma once
// One station's changes to a contact as both stations loaded it, written as a few words separated
// by ";": "cidade=Natal", "email=…", "obs=…", "consent=Consentimento" (the legal basis),
// "+tel=21/3333" (a new telephone, DDD/number), "-tel=1" (the second telephone as loaded
// removed), "~tel=1:31/2222" (changed), "p=1" (the main mark moved to it; "p=novo" to the last
// telephone), "+cat=X" and "-cat=X" (a category, its name turned into a key by the caller).

#include "contacts/contato.h"

#include <functional>

namespace mudancas {

inline contacts::Contato aplica(contacts::Contato c, const QString& mudancas, int tipo,
                                const std::function<int(const QString&)>& categoria) {
    using contacts::Telefone;
    const QList<Telefone> carregados = c.telefones;
    auto doCarregado = [&](const QString& i) -> Telefone* {
        const int codigo = carregados.value(i.toInt()).codigo;
        for (Telefone& t : c.telefones)
            if (t.codigo == codigo) return &t;
        return nullptr;
    };
    auto numero = [](const QString& s) { return std::pair{s.section(QLatin1Char('/'), 0, 0), s.section(QLatin1Char('/'), 1)}; };
    for (const QString& m : mudancas.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString chave = m.section(QLatin1Char('='), 0, 0), valor = m.section(QLatin1Char('='), 1);
        if (chave == QLatin1String("cidade")) {
            c.cidade = valor;
        } else if (chave == QLatin1String("email")) {
            c.email = valor;
        } else if (chave == QLatin1String("obs")) {
            c.obs = valor;
        } else if (chave == QLatin1String("consent")) {
            c.consentimento.base = valor;
        } else if (chave == QLatin1String("+tel")) {
            const auto [ddd, n] = numero(valor);
            c.telefones << Telefone{0, ddd, n, tipo, QString(), false};
        } else if (chave == QLatin1String("-tel")) {
            const int codigo = carregados.value(valor.toInt()).codigo;
            c.telefones.removeIf([&](const Telefone& t) { return t.codigo == codigo; });
        } else if (chave == QLatin1String("~tel")) {
            Telefone* t = doCarregado(valor.section(QLatin1Char(':'), 0, 0));
            std::tie(t->ddd, t->numero) = numero(valor.section(QLatin1Char(':'), 1));
        } else if (chave == QLatin1String("p")) {
            for (Telefone& t : c.telefones)
                t.principal = false;
            (valor == QLatin1String("novo") ? &c.telefones.last() : doCarregado(valor))->principal = true;
        } else if (chave == QLatin1String("+cat")) {
            c.categorias << contacts::Categoria{categoria(valor), valor};
        } else if (chave == QLatin1String("-cat")) {
            const int k = categoria(valor);
            c.categorias.removeIf([&](const contacts::Categoria& x) { return x.codigo == k; });
        }
    }
    return c;
}

} // namespace mudancas
