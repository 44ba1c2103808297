/*
 * Connects the contacts page with sending mail. registerEditor hooks into the creation of the
 * page, and an EnvioContatos then adds two submenus to its e-mail menu: one fills the recipient
 * list of the program's own editor and opens it, the other passes the addresses to the system's
 * mail program as a mailto link. Both take the marked rows, the current row when nothing is
 * marked, or the whole list. The handlers show a waiting text while the list is read and put the
 * page back as it was afterwards, also when reading fails.
 */
#include "compose/editor/editor.h"

#include "compose/editor/campos.h"
#include "compose/editor/editor_mail.h"
#include "compose/editor/enderecos.h"
#include "compose/editor/envio_contatos.h"
#include "contacts/descadastros_pagina.h"
#include "contacts/fr_contatos.h"
#include "data/db.h"
#include "data/grid/db_grid.h"
#include "data/grid/entrada_suspensa.h"
#include "data/grid/list_query.h"
#include "data/grid/list_stream.h"
#include "platform/platform.h"
#include "returns/janela_retornos.h"
#include "shell/messages.h"
#include "shell/shared.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace compose {

namespace {
const QString TextoEspera = QStringLiteral(" Carregando os e-mail's... Aguarde um momento...");
const QString Email = QStringLiteral("EMAIL");
} // namespace

// The page is the QObject parent, so this object and its connections end with it.
EnvioContatos::EnvioContatos(TFrContatos* page) : QObject(page), m_page(page) {
    setObjectName(QStringLiteral("EnvioContatos"));
    QMenu* menu = page->Popup_Email;
    QMenu* viaListavo = menu->addMenu(QStringLiteral("Via Listavo"));
    viaListavo->menuAction()->setObjectName(QStringLiteral("ViaListavo1"));
    QAction* a = viaListavo->addAction(QStringLiteral("Enviar e-mail para contato(s) selecionado(s)"));
    a->setObjectName(QStringLiteral("listavo_selecionados"));
    connect(a, &QAction::triggered, this, &EnvioContatos::listavo_selecionadosClick);
    a = viaListavo->addAction(QStringLiteral("Enviar e-mail para todos contatos listados"));
    a->setObjectName(QStringLiteral("Listavo_todos"));
    connect(a, &QAction::triggered, this, &EnvioContatos::Listavo_todosClick);
    QMenu* padrao = menu->addMenu(QStringLiteral("Via Correio Padrão"));
    padrao->menuAction()->setObjectName(QStringLiteral("ViaCorreioPadro1"));
    a = padrao->addAction(QStringLiteral("Enviar e-mail para contato(s) selecionado(s)"));
    a->setObjectName(QStringLiteral("Mail_padrao_selecionados"));
    connect(a, &QAction::triggered, this, &EnvioContatos::Mail_padrao_selecionadosClick);
    a = padrao->addAction(QStringLiteral("Enviar e-mail para todos contatos listados"));
    a->setObjectName(QStringLiteral("Mail_padrao_todos"));
    connect(a, &QAction::triggered, this, &EnvioContatos::Mail_padrao_todosClick);
}

// The handlers ask this first; the code after it uses Qy and the current row without testing
// again.
bool EnvioContatos::temContatos() const {
    return m_page->Qy && m_page->Qy->isOpen() && !m_page->Qy->isEmpty();
}

// Needs an open query, so call it after temContatos.
QString EnvioContatos::enderecoAtual() const {
    return m_page->Qy->value(m_page->Grid->currentRowNumber(), Email).toString();
}

namespace {

// Whether rows are marked, Ctrl+T's unread ones without reading them.
bool temMarcas(DbGrid* grid) {
    return grid->wholeListMarked() || !grid->markedRows().isEmpty();
}

// The addresses of the grid's rows (`todos`) or of its marked ones, in list order.
QStringList enderecosDaGrade(DbGrid* grid, bool todos) {
    QStringList out;
    listrows::forEach(grid, todos, [&out](const ListQuery& q, int r) {
        out << q.value(r, Email).toString();
        return true;
    });
    return out;
}

} // namespace

QStringList EnvioContatos::enderecosListados() const {
    return nonEmpty(enderecosDaGrade(m_page->Grid, true));
}

QStringList EnvioContatos::enderecosMarcados() const {
    // Without marks the answer is an empty list, and the grid is not walked.
    if (!temMarcas(m_page->Grid)) return {};
    return nonEmpty(enderecosDaGrade(m_page->Grid, false));
}

// Fills the editor's list from the current row, the marked rows or the whole list. It returns true
// only with a complete list; otherwise it empties the list, tells the user and returns false, so
// callers must not open the editor then.
bool EnvioContatos::carregaDestinatarios(TFEditor_Mail* ed, bool todos) {
    ed->LsLista.clear();
    // Declared outside the inner block because the message is shown after `suspensa` has gone: the
    // user needs input back to close it.
    QString erro;
    {
        // The windows paint while the list is walked, but take no input: a page pressed meanwhile
        // would pull the list from under the walk.
        EntradaSuspensa suspensa;
        try {
            if (!todos && !temMarcas(m_page->Grid)) // the current row, even without an address: the runner then says so
                ed->LsLista.append(enderecoAtual(), valoresDaLinha(*m_page->Qy, m_page->Grid->currentRowNumber()));
            else
                destinatariosDaGrade(m_page->Grid, todos, ed->LsLista);
        } catch (const db::Error& e) {
            // An empty `erro` means success further down, so a database error with a blank text
            // gets a general wording here. Without it a failed read would pass for a good one.
            erro = e.text().trimmed().isEmpty() ? QStringLiteral("erro do banco de dados") : e.text().trimmed();
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    }
    // Besides exceptions, the list can report an error of its own; it is asked when nothing was
    // thrown.
    if (erro.isEmpty()) erro = ed->LsLista.erro();
    if (erro.isEmpty()) return true;
    // A list cut short must not pass for the whole.
    ed->LsLista.clear();
    shell::Avisa_Se(true, QStringLiteral("Não foi possível carregar os destinatários.\r%1").arg(erro),
                    nullptr, shell::MessageKind::Erro);
    return false;
}

// Unlike the handler for the whole list, this one leaves the grid attached, since detaching it
// would lose the marks that are about to be read.
void EnvioContatos::listavo_selecionadosClick() {
    if (!temContatos()) return;
    grid::Abre_Fecha_Texto(true, m_page->EdTexto, TextoEspera);
    TFEditor_Mail* ed = Editor_Mail();
    if (carregaDestinatarios(ed, false)) {
        ed->mostraDestinatarios();
        ed->exec();
    }
    // Stands outside the test, so the waiting text goes away whether the editor was opened or
    // loading failed.
    grid::Abre_Fecha_Texto(false, m_page->EdTexto);
}

void EnvioContatos::Listavo_todosClick() {
    if (!temContatos()) return;
    // The row is noted before the grid is detached and set again after it is attached, so the user
    // returns to the same contact.
    const int linha = m_page->Grid->currentRowNumber();
    shell::Lista()->Abre_Fecha_Grid(false, m_page->Grid);
    grid::Abre_Fecha_Texto(true, m_page->EdTexto, TextoEspera);
    TFEditor_Mail* ed = Editor_Mail();
    if (carregaDestinatarios(ed, true)) {
        ed->mostraDestinatarios();
        ed->exec();
    }
    shell::Lista()->Abre_Fecha_Grid(true, m_page->Grid);
    m_page->Grid->goToRow(linha);
    grid::Abre_Fecha_Texto(false, m_page->EdTexto);
}

// Collects the addresses, restores the page, and only then reports an error or opens the mail
// program, so that neither happens over a detached grid.
void EnvioContatos::Envia_Email_Padrao(bool selecionados) {
    if (!temContatos()) return;
    const int linha = m_page->Grid->currentRowNumber();
    QStringList enderecos;
    QString erro;
    // Worked out while the grid is still attached; asked later, the marks would be gone and the
    // choice would fall to the current row.
    const bool marcas = selecionados && temMarcas(m_page->Grid);
    // Runs exactly once per call, before or after detaching. The single-row case reads the query
    // with the saved `linha` instead of asking the grid, which is detached by then.
    const auto junta = [&] {
        try {
            if (!selecionados)
                enderecos = enderecosListados();
            else if (marcas)
                enderecos = enderecosMarcados();
            else
                enderecos << m_page->Qy->value(linha, Email).toString();
        } catch (const db::Error& e) {
            erro = e.text();
        }
    };
    // The marks go when the grid is detached: the marked rows are taken before.
    if (marcas) junta();
    shell::Lista()->Abre_Fecha_Grid(false, m_page->Grid);
    grid::Abre_Fecha_Texto(true, m_page->EdTexto, TextoEspera);
    if (!marcas) junta();
    shell::Lista()->Abre_Fecha_Grid(true, m_page->Grid);
    m_page->Grid->goToRow(linha);
    grid::Abre_Fecha_Texto(false, m_page->EdTexto);
    if (!erro.isEmpty()) {
        shell::Avisa_Se(true, QStringLiteral("Não foi possível carregar os destinatários.\r%1").arg(erro),
                        nullptr, shell::MessageKind::Erro);
        return;
    }
    // When no usable address was found, the current row's value is tried instead.
    if (nonEmpty(enderecos).isEmpty()) enderecos = {m_page->Qy->value(linha, Email).toString()};
    // The result follows the convention of Windows ShellExecute: values up to 32 are errors, above
    // 32 means the link was handed over.
    const int r = platform::shellOpen(mailtoLink(nonEmpty(enderecos)));
    shell::Avisa_Se(r <= 32, QStringLiteral("Erro ao criar e-mail."), nullptr, shell::MessageKind::Erro);
}

void registerEditor() {
    // The bare `new` does not leak: the constructor hands the object to the page.
    contacts::addContactsPageExtension([](TFrContatos* page) { new EnvioContatos(page); });
    // After the ways of sending, in the same menu.
    contacts::registerDescadastros();
    contacts::addContactsPageExtension([](TFrContatos* page) {
        QAction* a = page->Popup_Email->addAction(QStringLiteral("Verificar retornos"));
        a->setObjectName(QStringLiteral("MiVerificar_Retornos"));
        // With `page` as the context, the connection ends when the page is destroyed. The spool
        // path is asked for at the click, so it is the one in force at that moment.
        QObject::connect(a, &QAction::triggered, page, [page] {
            const QString spool = Editor_Mail()->spoolPath();
            retornos::Verificar_Retornos(spool, pastaDosDados(spool), page->Grid);
        });
    });
}

} // namespace compose
