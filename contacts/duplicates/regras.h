#pragma once
// The rules by which two contacts may be the same person or company, without a database or a
// window. Each rule turns a value into a key; two contacts whose keys meet are a candidate pair,
// and only the user merges them.
//
// - CPF/CNPJ: its digits and letters (the alphanumeric CNPJ has letters), upper case; masks,
//   blanks and dots do not count. Fewer than 11 left, or one digit repeated, is no number.
// - E-mail: each address of the field (separated by ";", "," or blanks), trimmed, lower case.
// - Telephone: the digits of DDD and number. A leading 55 (country) or 0 (trunk) before a DDD is
//   dropped. A mobile number with the ninth digit counts as the same number without it: the 9
//   before a number that begins with 6, 7, 8 or 9 (the old mobile range) is dropped, so
//   (11) 98765-4321 and (11) 8765-4321 meet, but (11) 93456-7890 never meets the landline
//   (11) 3456-7890. A number without DDD meets only numbers without DDD (the same eight digits
//   are a different line in every area). Fewer than 8 digits is no number.
// - Name: accents, case, punctuation and extra blanks ignored; the particles de, da, do, das,
//   dos, e and a leading Sr./Sra./Dr./Dra./Prof./Profa. dropped; a trailing company form (Ltda,
//   ME, EPP, Eireli, S/A) dropped; "Jr" read as "Junior". Every other word counts, in its order,
//   so "João Silva" never meets "João Silva Filho" or "João Silva Neto". A name of one word is
//   too common to pair anyone. Two contacts that meet by name alone are no pair when both have
//   a CPF/CNPJ and the numbers differ.
// - A key shared by more than kGrupoMaximo contacts (an office's switchboard, a shared mailbox,
//   a very common name) pairs none of them: such a key says nothing about two people.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace duplicados {

enum Motivo { PorDocumento = 1, PorEmail = 2, PorTelefone = 4, PorNome = 8 };

constexpr int kGrupoMaximo = 25;

QString chaveDocumento(const QString& documento);
QStringList chavesEmail(const QString& email);
QString chaveTelefone(const QString& ddd, const QString& numero);
// True for a mobile number written with the ninth digit that chaveTelefone() drops.
bool temNonoDigito(const QString& ddd, const QString& numero);
QString chaveNome(const QString& nome);

// "Mesmo CPF/CNPJ, mesmo e-mail, mesmo telefone, nome semelhante" for the reasons set in `motivos`.
QString textoMotivos(int motivos);

// A pair's identity: the lower key in the high half.
inline quint64 idPar(int a, int b) {
    const quint32 menor = quint32(qMin(a, b)), maior = quint32(qMax(a, b));
    return (quint64(menor) << 32) | maior;
}

struct Par {
    int contato1 = 0, contato2 = 0; // contato1 < contato2
    int motivos = 0;
};

// Collects the contacts' keys and gives the candidate pairs.
class Localizador {
public:
    void adicionaContato(int codigo, const QString& nome, const QString& email, const QString& documento);
    void adicionaTelefone(int codigo, const QString& ddd, const QString& numero);
    // Every candidate pair not in `ignorados` (pair identities), the ones with more reasons first,
    // then by key. `progresso`, when given, is called now and then with the share done (0..1).
    QVector<Par> pares(const QSet<quint64>& ignorados, const std::function<void(double)>& progresso = {}) const;

private:
    QHash<QString, QVector<int>> m_porDocumento, m_porEmail, m_porTelefone, m_porNome;
    QHash<int, QString> m_documento; // contact -> its CPF/CNPJ key, for the name rule
};

} // namespace duplicados
