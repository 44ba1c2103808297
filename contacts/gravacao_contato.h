#pragma once
// The one way a contact is written: the editor, "Duplicar", the import's update of an existing
// contact, the duplicates' merge and the person's anonymisation all save through here, without a
// window.
//
// A caller hands over the contact as it loaded it and the contact as it wants it. In the writing
// transaction the stored contact's row is locked (another station's open change of it fails at
// once: no transaction here waits) and read with its telephones and categories; the changes of
// both sides are merged (contacts::mescla) and only the difference to what is stored is written.
// Nothing is written over a change the caller did not see: when both changed the same item the
// answer is a conflict, and a contact deleted meanwhile is reported as such.

#include "contacts/contato.h"
#include "data/db.h"

#include <memory>
#include <optional>

namespace contacts {

enum class Situacao {
    Gravado,                // saved: the database holds what the caller wanted
    Mesclado,               // saved, another station's changes kept beside the caller's
    Conflito,               // both changed the same item: nothing written (see the merge)
    ExcluidoEmOutraEstacao, // the contact no longer exists: nothing written
    Falhou                  // the database refused: nothing written, its reason in `erro`
};

struct ResultadoGravacao {
    Situacao situacao = Situacao::Falhou;
    Contato gravado; // once saved: the contact as stored now, with its keys
    Mescla mescla;   // for a conflict: its items, and in mescla.gravado_ the contact as stored now
    QString erro;
    bool salvo() const { return situacao == Situacao::Gravado || situacao == Situacao::Mesclado; }
};

class GravadorContatos {
public:
    // Works on `t`, with statements of its own prepared once and kept for every later call.
    explicit GravadorContatos(db::Transaction& t);
    ~GravadorContatos();
    GravadorContatos(const GravadorContatos&) = delete;
    GravadorContatos& operator=(const GravadorContatos&) = delete;

    // The stored contact, its telephones by key (with their kinds' names) and its categories (each
    // once, with their names); none when it does not exist. `trava` locks the row for `t` as well.
    std::optional<Contato> le(int codigo, bool trava = false);

    // Saves `desejado` on `t`; the caller commits, or rolls back when a db::Error (passed on)
    // comes. A contact with key 0 is inserted with its telephones and categories. For a stored one,
    // `carregado` is the contact as the caller loaded it (null: as stored now, which the caller has
    // just read on `t`); the stored row is locked and the two stations' changes are merged. On a
    // conflict or a contact gone nothing is written. Texts are written exactly as given; a
    // birthday up to 01/01/1900 is none; a category deleted meanwhile by another station is not
    // linked.
    ResultadoGravacao grava(const Contato* carregado, const Contato& desejado);
    // The same when `travado` was read by le(…, true) on `t` just now, so that it is what is stored
    // and stays so: it is not read again (the import's update, one row after another).
    ResultadoGravacao gravaTravado(const Contato& travado, const Contato& desejado);

    // Deletes the contact (its row locked first) with its telephones and category links, on `t`.
    // With `carregado`, only while it is still as loaded: else Conflito and nothing is deleted.
    // Apagamento::Sobrescreve first overwrites every text of the row and of its telephones with
    // the empty text (the dates with none). The engine still keeps the former versions' bytes in
    // the file's free space until they are reused or the database is rebuilt (a backup restored):
    // the overwrite alone does not clear the file.
    enum class Apagamento { Simples, Sobrescreve };
    Situacao exclui(int codigo, const Contato* carregado = nullptr,
                    Apagamento apagamento = Apagamento::Simples);

    // grava() on a transaction of its own, committed. Every failure (the commit's too) rolls all of
    // it back and comes as Falhou with the engine's reason: the database stays as it was. Another
    // station's save holding the contact for its short transaction is waited for, within a bound.
    static ResultadoGravacao grava(db::Database& base, const Contato* carregado, const Contato& desejado);

private:
    struct Comandos;
    void escreve(const Contato& antes, Contato& depois);
    ResultadoGravacao gravaSobre(const Contato& original, const Contato& agora, const Contato& desejado);
    db::Transaction& m_t;
    std::unique_ptr<Comandos> m_c;
};

// True for an error that says another transaction holds the row (which a short wait may end).
bool ehConflitoDeTrava(const db::Error& e);

} // namespace contacts
