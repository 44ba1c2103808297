#pragma once
// Telephone numbers as people write them in lists, split the Brazilian way into the DDD and the
// number (the two columns a contact's telephone has), with libphonenumber (region BR) deciding
// what is a Brazilian number: "(11) 98765-4321", "11 98765-4321", "+55 11 98765-4321",
// "011 3222-1234" and "1132221234" all give DDD "11" and the number as written without its
// prefix ("98765-4321", "3222-1234", "32221234"). An old mobile without the ninth digit
// ("(11) 8765-4321") splits too.
//
// What cannot be split this way is kept, never dropped: a number abroad, a toll-free or shared
// number (0800, 4004) and one without a DDD stay whole in the number; a DDD written in
// parentheses that is no Brazilian DDD ("(+1 212) 555-0100", as the export writes a stored one)
// is taken as written. An extension ("ramal 21", "r. 21", "ext. 21", "x21") stays in the number's
// text after the digits.
//
// A cell may hold several numbers: ";", "|", a line break and Google's ":::" always separate
// them; "/", ",", " e " and " ou " do when what follows is a number of its own (eight digits or
// more), else it belongs to the number before ("3222-1234 / 35"). A number without a DDD written
// after one with a DDD, those separating them, takes that DDD ("(11) 3222-1234 / 98765-4321"); one
// after ";" or a line break is a telephone of its own, as written. A label before
// a colon ("Celular: 9876-5432", as the vCard reader writes kinds) is the number's label. A part
// without a digit is no number.

#include <QList>
#include <QString>

namespace telefone {

struct Numero {
    QString rotulo; // the label written before it ("Celular"), as written; empty when none
    QString ddd;    // DDD_DDI: two digits, or what the parentheses held; empty when none
    QString numero; // TELEFONE: as written, without the prefix, its extension after it
    bool operator==(const Numero& o) const { return rotulo == o.rotulo && ddd == o.ddd && numero == o.numero; }
};

// One number as written (no separators, no label).
Numero separa(const QString& texto);

// Every number of a cell, in its order.
QList<Numero> daCelula(const QString& celula);

// The kind a label or a file's kind column names, as the program's telephone kinds are called:
// "Celular" (mobile, cell, WhatsApp), "Fax", "Recado" (pager, message), "Comercial" (work,
// business, office), "Residencial" (home); empty when it names none of them. Case, accents and
// a leading "* " (Google's mark of the preferred one) do not count.
QString tipoDoRotulo(const QString& rotulo);

} // namespace telefone
